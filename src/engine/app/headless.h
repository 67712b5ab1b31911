#pragma once
// The headless front end: no window, no sound device, no pixels. The screen is the size given
// with --screen; opening a web address only says which one on stderr.

#include <string>
#include <vector>

#include "engine/app/frontend.h"

namespace rf::engine {

class HeadlessScreen final : public Screen {
 public:
  HeadlessScreen(int width, int height)
      : width_(width), height_(height), renderWidth_(width), renderHeight_(height) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  // Records the size the game would render at (at least 1 x 1); headless draws nothing.
  void setResolution(int width, int height, bool fullScreen) override;
  int renderWidth() const override { return renderWidth_; }
  int renderHeight() const override { return renderHeight_; }
  bool fullScreenRequested() const { return fullScreen_; }
  int targetFrameRate() const override { return targetFrameRate_; }
  // 0 or less asks for the platform's rate, which is 60 here.
  void setTargetFrameRate(int fps) override { targetFrameRate_ = fps > 0 ? fps : 60; }
  // Prints "open URL: <url>" on stderr instead of starting a browser; false for an address the
  // desktop would refuse too.
  bool openUrl(std::string_view url) override;
  const std::vector<std::string>& openedUrls() const { return opened_; }

 private:
  int width_, height_;
  int renderWidth_, renderHeight_;
  bool fullScreen_ = false;
  int targetFrameRate_ = 60;
  std::vector<std::string> opened_;
};

}  // namespace rf::engine
