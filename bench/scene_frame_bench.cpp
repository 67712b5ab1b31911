// Headless frames of each scene, the whole program as `--headless --frames N` runs it: the
// steady-state cost and heap allocations of one frame (after the scene has settled), and the
// distribution of the first two seconds after a load (a falling ragdoll's impact lies there).
// The menu scene is the reference every other figure is read against.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "alloc_counter.h"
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
        const uint64_t a = rf::bench::allocations();
        const auto t0 = std::chrono::steady_clock::now();
        run.app.frame();
        const auto t1 = std::chrono::steady_clock::now();
        allocs += rf::bench::allocations() - a;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      }
    }
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = ms.back();
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(ms.size());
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
