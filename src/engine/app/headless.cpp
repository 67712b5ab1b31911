/*
 * Runs the game without a window: events and drawing do nothing, while the screen merely records
 * what is asked of it. Script keys still reach the shared key bindings, so the interface can be
 * driven as on the desktop. The one piece with a mechanism is the frame wait, which always reports
 * the nominal frame length and sleeps only when real time is wanted.
 */
#include "engine/app/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/app/key_bindings.h"
#include "engine/app/url_open.h"

namespace rf::engine {

void HeadlessScreen::setResolution(int width, int height, bool fullScreen) {
  renderWidth_ = std::max(1, width);
  renderHeight_ = std::max(1, height);
  fullScreen_ = fullScreen;
}

bool HeadlessScreen::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    // The precision argument is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "open URL: refused '%.*s' (only http, https and mailto addresses)\n",
                 static_cast<int>(url.size()), url.data());
    return false;
  }
  std::fprintf(stderr, "open URL: %.*s\n", static_cast<int>(url.size()), url.data());
  opened_.emplace_back(url);
  return true;
}

namespace {

class HeadlessFrontend final : public Frontend {
 public:
  explicit HeadlessFrontend(const FrontendOptions& o)
      : screen_(o.screenWidth, o.screenHeight), realTime_(o.realTime) {}

  Screen& screen() override { return screen_; }
  bool pumpEvents(WorldImpl&) override { return true; }
  void render(WorldImpl&) override {}
  bool screenshot(WorldImpl&, const std::string& pngPath) override {
    std::fprintf(stderr, "screenshot %s: the headless front end draws no pixels; not written\n",
                 pngPath.c_str());
    return false;
  }
  double waitFrame() override {
    using Clock = std::chrono::steady_clock;
    const auto kFrame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame_));
    if (realTime_) {
      auto now = Clock::now();
      // A default time_point marks that no frame has been waited for yet. At 60 frames a second
      // the limit of four frames is about 67 ms behind schedule; a smaller delay is caught up by
      // shorter sleeps.
      if (next_ == Clock::time_point{} || now > next_ + 4 * kFrame) {
        // First frame, or the machine stalled: start the beat again rather than race to catch up.
        next_ = now;
      } else {
        std::this_thread::sleep_until(next_);
      }
      // Added to the planned time, not to the time of waking, so late wake-ups do not pile up into
      // drift.
      next_ += kFrame;
    }
    // The fixed length and not the measured time, which keeps game time identical from run to run.
    return frame_;
  }
  void setFrameRate(int fps) override {
    frame_ = 1.0 / fps;
    screen_.setTargetFrameRate(fps);
  }
  void scriptKey(WorldImpl& world, const std::string& key, bool down) override {
    keyBindings().scriptKey(world, key, down);
  }

 private:
  HeadlessScreen screen_;
  bool realTime_;
  double frame_ = 1.0 / 60;  // seconds of one frame
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace

std::unique_ptr<Frontend> createHeadlessFrontend(const FrontendOptions& options) {
  return std::make_unique<HeadlessFrontend>(options);
}

}  // namespace rf::engine
