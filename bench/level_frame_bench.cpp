// Headless frames of each level as a player meets them: the hero in flight and spinning, and the
// ragdoll falling, after the level's first second. p50 and p99 of one frame in milliseconds and
// the heap allocations per frame; the menu's steady frame (scene_frame_bench.cpp) is the
// reference to read them against.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "frame_stats.h"
#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "playability/level_session.h"

namespace {

// A returning player with replays on, so that the recorder works every step; after the level's
// first second.
struct LevelRun {
  rf::play::LevelSession session;
  explicit LevelRun(int level)
      : session(level, progress(), 60, RAGFLIP_ASSETS_DIR) {
    session.frames(60);
  }
  static rf::play::Progress progress() {
    rf::play::Progress p;
    p.captureFlip = true;
    return p;
  }
};

enum class Phase { Flight, Fall };

// Frames of one phase in steady state, measured one by one: the hero leans 0.6 s, takes off, his
// feet turn solid and he spins on flip button 1 (Flight); or the ragdoll takes over during the
// lean, and its first 0.2 s (the bodies waking, the first contacts) pass (Fall). The heap
// allocations of those events themselves are counted apart (allocs_at_events, per jump).
void BM_LevelFrame(benchmark::State& state, int level, Phase phase) {
  std::vector<double> ms;
  uint64_t allocs = 0, eventAllocs = 0;
  int jumps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      LevelRun run(level);
      rf::levelManager& lm = run.session.driver();
      const uint64_t e0 = rf::bench::allocations();
      lm.setJump();
      for (int i = 0; i < 36; ++i) run.session.app().frame();
      rf::flipController* hero = lm.currentFlipController.get();
      if (phase == Phase::Fall) {
        if (hero) hero->ragdollOn();
        for (int i = 0; i < 12; ++i) run.session.app().frame();
      } else {
        lm.setJump();
        for (int i = 0; i < 60 && hero && hero->jumpState != "jumpFull"; ++i)
          run.session.app().frame();
        lm.touchFirstFlipButton(false);
        for (int i = 0; i < 2; ++i) run.session.app().frame();
      }
      eventAllocs += rf::bench::allocations() - e0;
      ++jumps;
      const int frames = phase == Phase::Fall ? 60 : 30;
      for (int i = 0; i < frames; ++i) {
        rf::bench::timeFrame([&] { run.session.app().frame(); }, ms, allocs);
      }
    }
    state.ResumeTiming();
  }
  rf::bench::reportFrames(state, ms, allocs);
  state.counters["allocs_at_events"] = static_cast<double>(eventAllocs) / jumps;
}

const bool registered = [] {
  for (int level = 0; level < 6; ++level) {
    const std::string n = std::to_string(level);
    benchmark::RegisterBenchmark(("BM_LevelFrame/flight/level" + n).c_str(), BM_LevelFrame, level,
                                 Phase::Flight)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark(("BM_LevelFrame/fall/level" + n).c_str(), BM_LevelFrame, level,
                                 Phase::Fall)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
  }
  return true;
}();

}  // namespace
