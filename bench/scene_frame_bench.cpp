// Headless frames of each scene, the whole program as `--headless --frames N` runs it: the
// steady-state cost and heap allocations of one frame (after the scene has settled), and the
// distribution of the first two seconds after a load (a falling ragdoll's impact lies there).
// The menu scene is the reference every other figure is read against.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "alloc_counter.h"
#include "frame_stats.h"
#include "bench_support.h"
#include "engine/app/app.h"
#include "game_components.h"
#include "lab/register_lab.h"
#include "platform/static_state.h"

namespace {

using rf::bench::ScratchDir;
constexpr const char* kScratchPrefix = "ragflip-scene-bench";
// The lab scenes need their drivers as well as the game's types.
void registerProgramComponents() {
  rf::registerGameComponents();
  rf::registerLabComponents();
}

const char* const kScenes[] = {"menu", "demo", "lab_ragdoll_drop", "lab_animation", "lab_outfits"};

struct Run {
  ScratchDir data{kScratchPrefix};
  rf::engine::App app;
  explicit Run(const char* scene) {
    rf::resetStaticState();
    rf::engine::FrontendOptions fo;
    fo.realTime = false;
    app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, scene, registerProgramComponents},
              rf::engine::createHeadlessFrontend(fo));
  }
  ~Run() {
    app.shutdown();
    rf::resetStaticState();
  }
};

// After ten seconds of game time (a dropped ragdoll is at rest by four): one frame, and the heap
// allocations it makes.
void BM_HeadlessSceneSteadyFrame(benchmark::State& state, const char* scene) {
  Run run(scene);
  for (int i = 0; i < 600; ++i) run.app.frame();
  const uint64_t before = rf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    run.app.frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(rf::bench::allocations() - before) / static_cast<double>(frames);
}

// The first 120 frames (two seconds) after a fresh start, over several starts: median, p99 and
// the worst frame in milliseconds, and the allocations per frame in that stretch.
void BM_HeadlessSceneFirstSeconds(benchmark::State& state, const char* scene) {
  std::vector<double> ms;
  uint64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Run run(scene);
      run.app.frame();  // the load's own frame: starts and one-time work
      for (int i = 1; i < 120; ++i) {
        rf::bench::timeFrame([&] { run.app.frame(); }, ms, allocs);
      }
    }
    state.ResumeTiming();
  }
  rf::bench::reportFrames(state, ms, allocs);
}

const bool registered = [] {
  for (const char* s : kScenes) {
    benchmark::RegisterBenchmark((std::string("BM_HeadlessSceneSteadyFrame/") + s).c_str(),
                                 BM_HeadlessSceneSteadyFrame, s)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_HeadlessSceneFirstSeconds/") + s).c_str(),
                                 BM_HeadlessSceneFirstSeconds, s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
  return true;
}();

}  // namespace
