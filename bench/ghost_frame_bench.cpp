// What a ghost costs: level 0's frame with the ghost of position 0's best jump playing beside the
// hero, against the same frame without a ghost, measured in the same run, rounds of the two taken
// in turn so that a load that comes and goes falls on both alike.
//
//   BM_GhostLevelFrame/waiting   headless, the hero standing by while the ghost loops its jump
//   BM_GhostLevelFrame/jump      headless, from the press through the flight and the landing,
//                                the ghost jumping with the hero step for step
//   BM_DesktopGhostLevelFrame    the whole desktop frame with drawing (run by render_bench.sh
//                                under Xvfb), the hero standing by, quality 0 and 2
// Counters: p50 and p99 of one frame in ms and the heap allocations per frame, for each side
// (without_, with_), and the p50 ratio.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_support.h"
#include "desktop_window.h"
#include "engine/app/app.h"
#include "engine/app/desktop/desktop_frontend.h"
#include "frame_stats.h"
#include "game_components.h"
#include "ghost/ghost_file.h"
#include "ghost/ghost_keeper.h"
#include "platform/rendering.h"
#include "platform/static_state.h"
#include "playability/level_session.h"

namespace {

constexpr float kSixth = 1.0f / 6.0f;
// Level 0, position 0: a standing somersault that lands inside the zone.
const rf::play::JumpControl kClean{5 * kSixth, 0, 6 * kSixth, 2 * kSixth};

// The ghost file a clean landing at position 0 leaves, made once per program.
const std::vector<uint8_t>& ghostBytes() {
  static const std::vector<uint8_t> bytes = [] {
    rf::play::LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
    s.frames(10);
    s.playJump(0, kClean);
    s.frames(60);
    std::ifstream in(rf::ghostFile::pathFor(s.dataDir(), 0), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void plantGhost(const std::filesystem::path& dataDir) {
  const std::filesystem::path file = rf::ghostFile::pathFor(dataDir, 0);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(ghostBytes().data()),
            static_cast<std::streamsize>(ghostBytes().size()));
}

struct Side {
  std::vector<double> ms;
  uint64_t allocs = 0;
  bool shown = true;  // the ghost was on show in every measured frame (or, without, in none)
};

void report(benchmark::State& state, Side without, Side with) {
  auto put = [&](const char* prefix, Side& s) {
    std::sort(s.ms.begin(), s.ms.end());
    auto at = [&](double q) { return rf::bench::atQuantile(s.ms, q); };
    state.counters[std::string(prefix) + "p50_ms"] = at(0.5);
    state.counters[std::string(prefix) + "p99_ms"] = at(0.99);
    state.counters[std::string(prefix) + "allocs_per_frame"] =
        s.ms.empty() ? 0.0 : static_cast<double>(s.allocs) / static_cast<double>(s.ms.size());
    return at(0.5);
  };
  const double a = put("without_", without), b = put("with_", with);
  state.counters["with_over_without_p50"] = a > 0 ? b / a : 0;
  if (!with.shown || !without.shown) state.SkipWithError("the ghost was not shown as planned");
}

enum class Phase { Waiting, Jump };

void BM_GhostLevelFrame(benchmark::State& state, Phase phase) {
  ghostBytes();
  Side sides[2];
  for (auto _ : state) {
    state.PauseTiming();
    for (int withGhost = 0; withGhost < 2; ++withGhost) {
      rf::play::LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
      if (withGhost) plantGhost(s.dataDir());
      s.frames(30);
      Side& side = sides[withGhost];
      // Until the next position is set up (a new hero, where position 0's ghost is not shown).
      rf::flipController* hero = s.driver().currentFlipController.get();
      auto measure = [&](int frames) {
        for (int i = 0; i < frames && s.driver().currentFlipController.get() == hero; ++i) {
          rf::bench::timeFrame([&] { s.app().frame(); }, side.ms, side.allocs);
          const bool shown = rf::ghostKeeper::instance && rf::ghostKeeper::instance->showing;
          side.shown = side.shown && shown == (withGhost == 1);
        }
      };
      if (phase == Phase::Waiting) {
        measure(240);
      } else {
        rf::levelManager& lm = s.driver();
        lm.setJump();
        measure(s.framesOf(kClean.hold));
        lm.setJump();
        measure(s.framesOf(kClean.flipAt - kClean.hold));
        lm.touchFirstFlipButton(false);
        measure(s.framesOf(kClean.flipFor));
        lm.touchFirstFlipButton(true);
        measure(120);
      }
    }
    state.ResumeTiming();
  }
  report(state, sides[0], sides[1]);
}

BENCHMARK_CAPTURE(BM_GhostLevelFrame, waiting, Phase::Waiting)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_GhostLevelFrame, jump, Phase::Jump)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The desktop frame, drawing included: rounds of 120 frames without and with the ghost in turn,
// each on a fresh start of level 0 with the same save.
void BM_DesktopGhostLevelFrame(benchmark::State& state) {
  ghostBytes();
  Side sides[2];
  for (auto _ : state) {
    state.PauseTiming();
    for (int withGhost = 0; withGhost < 2; ++withGhost) {
      auto frontend = rf::bench::benchWindow();
      if (!frontend) {
        state.SkipWithError("no display (run bench/render_bench.sh)");
        return;
      }
      rf::bench::ScratchDir data{"ragflip-ghost-bench"};
      rf::resetStaticState();
      rf::play::writeSave(data.path(), {});
      if (withGhost) plantGhost(data.path());
      rf::engine::App app;
      app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, "level0", rf::registerGameComponents},
                std::move(frontend));
      rf::setQualityLevel(static_cast<int>(state.range(0)));
      for (int i = 0; i < 30; ++i) app.frame();  // sprites, meshes and glyphs made once
      Side& side = sides[withGhost];
      for (int i = 0; i < 120; ++i) {
        rf::bench::timeFrame([&] { app.frame(); }, side.ms, side.allocs);
        const bool shown = rf::ghostKeeper::instance && rf::ghostKeeper::instance->showing;
        side.shown = side.shown && shown == (withGhost == 1);
      }
      app.shutdown();
      rf::resetStaticState();
    }
    state.ResumeTiming();
  }
  report(state, sides[0], sides[1]);
}
BENCHMARK(BM_DesktopGhostLevelFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->ArgName("quality")
    ->Arg(0)
    ->Arg(2);

}  // namespace
