// The desktop front end under a display (run by bench/render_bench.sh inside Xvfb at 1280x720):
// a frame of the demo scene against a bare frame (clear and swap of the same window), a page
// change from the click to the next drawn frame against the same scene's steady frame, and the
// time from nothing to the first frame on screen. Without a display each one is skipped.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_support.h"
#include "desktop_window.h"
#include "engine/app/app.h"
#include "engine/app/desktop/desktop_frontend.h"
#include "engine/ui/ui_system.h"
#include "frame_stats.h"
#include "game_components.h"
#include "platform/rendering.h"
#include "platform/static_state.h"
#include "playability/level_session.h"

namespace {

using rf::bench::ScratchDir;
constexpr const char* kScratchPrefix = "ragflip-render-bench";

// CPU time of every thread of the process (the software rasterizer's workers included), in ms:
// the frame's work, less sensitive than its wall time to how many cores are free.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// mode 0: the demo scene's whole frame (input, world, drawing, swap) at the quality preset
// state.range(0); mode 1: a bare frame. Counters: heap allocations per measured frame (the bare
// frame's are the GL driver's and the window system's own), and per drawing alone
// (Frontend::render: the renderer, the driver and the swap), counted after the timed loop; and
// over_bare, the ratio of the scene's frame to the bare frame from blocks of each in turn
// (interleaved_p50_ms, interleaved_bare_p50_ms), the figure the frame goals are set in.
void desktopFrame(benchmark::State& state, int mode, const std::string& scene = "demo") {
  auto frontend = rf::bench::benchWindow();
  if (!frontend) {
    state.SkipWithError("no display (run bench/render_bench.sh)");
    return;
  }
  ScratchDir data{kScratchPrefix};
  rf::engine::App app;
  // A fresh process's static game state, and a returning player's save (a level plays as a
  // level, not as the first run's tutorial).
  rf::resetStaticState();
  rf::play::writeSave(data.path(), {});
  app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, scene, rf::registerGameComponents},
            std::move(frontend));
  if (mode == 0) rf::setQualityLevel(static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) app.frame();  // sprites, meshes and glyphs made once
  const uint64_t before = rf::bench::allocations();
  const double cpuBefore = processCpuMs();
  int64_t frames = 0;
  for (auto _ : state) {
    if (mode == 0)
      app.frame();
    else
      rf::engine::presentBareFrame(app.frontend());
    ++frames;
  }
  state.counters["all_threads_cpu_ms"] =
      (processCpuMs() - cpuBefore) / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["allocs_per_frame"] =
      static_cast<double>(rf::bench::allocations() - before) / static_cast<double>(frames);
  if (mode == 0) {
    // The ratio the goals are set in, taken so that a machine whose speed drifts during the run
    // (other work, clocks) cannot skew it: blocks of the scene's frames and of bare frames in
    // turn, in this window, the first frames of each block left out.
    constexpr int kRounds = 24, kBlock = 25, kSettle = 3;
    std::vector<double> sceneMs, bareMs, settling;
    uint64_t ignored = 0;
    for (int r = 0; r < kRounds; ++r) {
      for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kBlock; ++i) {
          rf::bench::timeFrame(
              [&] {
                if (side == 0)
                  app.frame();
                else
                  rf::engine::presentBareFrame(app.frontend());
              },
              i < kSettle ? settling
              : side == 0 ? sceneMs
                          : bareMs,
              ignored);
        }
      }
    }
    std::sort(sceneMs.begin(), sceneMs.end());
    std::sort(bareMs.begin(), bareMs.end());
    const double scene = rf::bench::atQuantile(sceneMs, 0.5), bare = rf::bench::atQuantile(bareMs, 0.5);
    state.counters["interleaved_p50_ms"] = scene;
    state.counters["interleaved_bare_p50_ms"] = bare;
    state.counters["over_bare"] = bare > 0 ? scene / bare : 0;
    constexpr int kDraws = 100;
    const uint64_t drawBefore = rf::bench::allocations();
    for (int i = 0; i < kDraws; ++i) app.frontend().render(app.world());
    state.counters["allocs_per_draw"] =
        static_cast<double>(rf::bench::allocations() - drawBefore) / kDraws;
    const rf::engine::DrawnFrame drawn = rf::engine::lastDrawnFrame(app.frontend());
    state.counters["draw_calls"] = drawn.drawCalls;
    state.counters["triangles"] = static_cast<double>(drawn.triangles);
  }
  state.counters["peak_MB"] = peakMegabytes();
  app.shutdown();
  rf::resetStaticState();
}

void BM_DesktopDemoFrame(benchmark::State& state) { desktopFrame(state, 0); }
void BM_DesktopBareFrame(benchmark::State& state) { desktopFrame(state, 1); }
BENCHMARK(BM_DesktopDemoFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->ArgName("quality")
    ->DenseRange(0, 2);
BENCHMARK(BM_DesktopBareFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Each level as it opens, the hero waiting at the first position: quality 0 and 2.
void BM_DesktopLevelFrame(benchmark::State& state) {
  desktopFrame(state, 0, "level" + std::to_string(state.range(1)));
}
BENCHMARK(BM_DesktopLevelFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->ArgNames({"quality", "level"})
    ->ArgsProduct({{0, 2}, {0, 1, 2, 3, 4, 5}});

// A page change as a player makes it: a click on the button that shows another page, timed to
// the end of the next frame drawn and swapped (the frame that shows it), the two buttons taken in
// turn so that every click changes the page. Against it, the same scene's steady frame without a
// click, measured in the same run (mode 1). Counters: p50, p99 and the worst change (or frame) in
// ms and the heap allocations of each. A scene without the two buttons is skipped with a note.
struct PageSwitch {
  const char* name;
  const char* scene;
  const char* open;   // shows the other page
  const char* close;  // and back
};
constexpr PageSwitch kPageSwitches[] = {
    // The menu bar's second entry and back to the first (menuManager.changePage).
    {"menu", "menu", "menuBarButtons1", "menuBarButtons0"},
    // A level's game page to its pause page and back (levelManager.pauseOn, pauseOff).
    {"level_pause", "level0", "pauseButton", "resumeButton"},
};

void BM_DesktopPageChange(benchmark::State& state, const PageSwitch& sw, int mode) {
  auto frontend = rf::bench::benchWindow();
  if (!frontend) {
    state.SkipWithError("no display (run bench/render_bench.sh)");
    return;
  }
  ScratchDir data{kScratchPrefix};
  rf::engine::App app;
  rf::resetStaticState();
  rf::play::writeSave(data.path(), {});
  app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, sw.scene, rf::registerGameComponents},
            std::move(frontend));
  rf::Object* open = app.world().findIncludingInactive(sw.open);
  rf::Object* close = app.world().findIncludingInactive(sw.close);
  if (!open || !close) {
    state.SkipWithError(
        (std::string("the scene ") + sw.scene + " has no " + sw.open + " and " + sw.close + " yet")
            .c_str());
    app.shutdown();
    rf::resetStaticState();
    return;
  }
  // Until the scene takes touches (the menu fades in from its cover), then each page seen once
  // before timing: the first showing makes its sprites and glyphs.
  bool taken = false;
  for (int i = 0; i < 600 && !taken; ++i) {
    app.frame();
    taken = app.ui().click(*open);
  }
  for (int i = 0; i < 3; ++i) app.frame();
  if (!taken || !app.ui().click(*close)) {
    state.SkipWithError("the scene took no click in 10 s");
    app.shutdown();
    rf::resetStaticState();
    return;
  }
  for (int i = 0; i < 3; ++i) app.frame();
  std::vector<double> ms;
  uint64_t allocs = 0;
  bool shown = false;  // the other page
  for (auto _ : state) {
    if (mode == 0) {
      rf::Object* button = shown ? close : open;
      rf::bench::timeFrame(
          [&] {
            if (!app.ui().click(*button)) state.SkipWithError("the button did not take the click");
            app.frame();
          },
          ms, allocs);
      shown = !shown;
    } else {
      rf::bench::timeFrame([&] { app.frame(); }, ms, allocs);
    }
  }
  rf::bench::reportFrames(state, ms, allocs);
  app.shutdown();
  rf::resetStaticState();
}

const bool pageChangesRegistered = [] {
  for (const PageSwitch& sw : kPageSwitches) {
    benchmark::RegisterBenchmark((std::string("BM_DesktopPageChange/") + sw.name).c_str(),
                                 [&sw](benchmark::State& st) { BM_DesktopPageChange(st, sw, 0); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark(
        (std::string("BM_DesktopPageChange/") + sw.name + "/steady_frame").c_str(),
        [&sw](benchmark::State& st) { BM_DesktopPageChange(st, sw, 1); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
  }
  return true;
}();

// Window, GL context, shaders, sound device, save file, scene and the first frame swapped.
void BM_DesktopStartToFirstFrame(benchmark::State& state) {
  ScratchDir data{kScratchPrefix};
  for (auto _ : state) {
    // Each app makes a fresh runtime: no asset made yet, as in a fresh process.
    auto frontend = rf::bench::benchWindow();
    if (!frontend) {
      state.SkipWithError("no display (run bench/render_bench.sh)");
      return;
    }
    rf::engine::App app;
    app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, "demo", rf::registerGameComponents},
              std::move(frontend));
    app.frame();
    state.PauseTiming();
    app.shutdown();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DesktopStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
