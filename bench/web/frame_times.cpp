// Headless frame times of one scene, built twice: natively and for node (the web build), so that
// the two are measured by the same code on the same machine in the same run
// (bench/web/frame_ratio.sh). Prints one JSON line: the scene, the frames timed, and the 50th and
// 99th percentile of a frame in microseconds.
//
//   ragflip_frame_times ASSETS DATA_DIR SCENE SETTLE_FRAMES TIMED_FRAMES

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "game_components.h"
#include "lab/register_lab.h"
#include "platform/static_state.h"

namespace {
void registerProgramComponents() {
  rf::registerGameComponents();
  rf::registerLabComponents();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: ragflip_frame_times ASSETS DATA_DIR SCENE SETTLE TIMED\n");
    return 2;
  }
  const int settle = std::atoi(argv[4]), timed = std::max(1, std::atoi(argv[5]));
  rf::engine::FrontendOptions fo;
  fo.realTime = false;
  rf::engine::App app;
  app.start({argv[1], argv[2], 1, argv[3], registerProgramComponents},
            rf::engine::createHeadlessFrontend(fo));
  for (int i = 0; i < settle; ++i) app.frame();
  std::vector<double> us(static_cast<size_t>(timed));
  for (double& t : us) {
    const auto a = std::chrono::steady_clock::now();
    app.frame();
    t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
  }
  app.shutdown();
  std::sort(us.begin(), us.end());
  auto at = [&](double q) {
    return us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))];
  };
  std::printf("{\"scene\": \"%s\", \"frames\": %d, \"p50_us\": %.1f, \"p99_us\": %.1f}\n", argv[3],
              timed, at(0.5), at(0.99));
  return 0;
}
