// One headless frame of the menu scene: the whole program as `--headless --frames N` runs it
// (input, games service, the world's frame with every system, drawing nothing).

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "engine/app/app.h"
#include "game_components.h"
#include "platform/static_state.h"

namespace {

using rf::bench::ScratchDir;
constexpr const char* kScratchPrefix = "ragflip-frame-bench";

void BM_HeadlessMenuFrame(benchmark::State& state) {
  rf::resetStaticState();
  ScratchDir data{kScratchPrefix};
  rf::engine::FrontendOptions fo;
  fo.realTime = false;
  rf::engine::App app;
  app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, "", rf::registerGameComponents},
            rf::engine::createHeadlessFrontend(fo));
  // Past the first frames, whose starts and one-time work are not what a frame costs.
  for (int i = 0; i < 10; ++i) app.frame();
  for (auto _ : state) app.frame();
  state.counters["objects"] = static_cast<double>(app.world().allObjects().size());
  app.shutdown();
  rf::resetStaticState();
}
BENCHMARK(BM_HeadlessMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
