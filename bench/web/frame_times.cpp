// Headless frame times of one scene, built twice: natively and for node (the web build), so that
// the two are measured by the same code on the same machine in the same run
// (bench/web/frame_ratio.sh). Prints one JSON line: the scene, the frames timed, and the 50th and
// 99th percentile of a frame in microseconds.
//
//   ragflip_frame_times ASSETS DATA_DIR SCENE SETTLE_FRAMES TIMED_FRAMES [WARM_RUNS]
//
// WARM_RUNS (default 0): whole runs of the same scene and frames, each from a fresh start in its
// own save folder under DATA_DIR, played untimed before the timed one. Node compiles wasm first
// with a quick baseline compiler and recompiles a function optimized only once it has run hot
// for a while, in the background: a frame of a few microseconds timed from the start times the
// baseline code and the recompiling. After the warm runs the timed run plays its frames as a
// session does after its first minutes; natively they only warm the caches.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// One run from a fresh start: SETTLE untimed frames, then TIMED frames, each one's time into
// `us` when it is given.
void play(const char* assets, const std::filesystem::path& dataDir, const char* scene, int settle,
          int timed, std::vector<double>* us) {
  rf::resetStaticState();
  std::filesystem::create_directories(dataDir);
  rf::engine::FrontendOptions fo;
  fo.realTime = false;
  rf::engine::App app;
  app.start({assets, dataDir.string(), 1, scene, registerProgramComponents},
            rf::engine::createHeadlessFrontend(fo));
  for (int i = 0; i < settle; ++i) app.frame();
  for (int i = 0; i < timed; ++i) {
    const auto a = std::chrono::steady_clock::now();
    app.frame();
    const auto b = std::chrono::steady_clock::now();
    if (us)
      (*us)[static_cast<size_t>(i)] = std::chrono::duration<double, std::micro>(b - a).count();
  }
  app.shutdown();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr,
                 "usage: ragflip_frame_times ASSETS DATA_DIR SCENE SETTLE TIMED [WARM_RUNS]\n");
    return 2;
  }
  const int settle = std::atoi(argv[4]), timed = std::max(1, std::atoi(argv[5]));
  const int warm = argc == 7 ? std::max(0, std::atoi(argv[6])) : 0;
  const std::filesystem::path dataDir = argv[2];
  for (int r = 0; r < warm; ++r)
    play(argv[1], dataDir / ("warm-" + std::to_string(r)), argv[3], settle, timed, nullptr);
  std::vector<double> us(static_cast<size_t>(timed));
  play(argv[1], dataDir / "timed", argv[3], settle, timed, &us);
  std::sort(us.begin(), us.end());
  auto at = [&](double q) {
    return us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))];
  };
  std::printf(
      "{\"scene\": \"%s\", \"frames\": %d, \"warm_runs\": %d, \"p50_us\": %.1f, \"p99_us\": "
      "%.1f}\n",
      argv[3], timed, warm, at(0.5), at(0.99));
  return 0;
}
