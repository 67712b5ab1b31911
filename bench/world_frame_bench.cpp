// The world's own frame, without physics, animation or drawing: what the scene graph costs per
// frame for the components a scene holds. Read every figure against BM_WorldFrame/empty, run in
// the same program: components that override no frame phase should cost nothing per frame, and
// a deep hierarchy no more than a flat one.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/core/runtime.h"
#include "engine/core/world_impl.h"

namespace {

using rf::Component;
using rf::Object;

// Wakes and starts, then takes no part in the frame.
class Idle : public Component {
  RF_COMPONENT(Idle)
 public:
  void awake() override { ++woken; }
  int woken = 0;
};

// Takes part in every update.
class Ticking : public Component {
  RF_COMPONENT(Ticking)
 public:
  void update() override { ++ticks; }
  int ticks = 0;
};

enum class Shape { Empty, Idle, Ticking, DeepTicking };

// `count` objects; DeepTicking nests them in chains ten deep.
void build(rf::engine::WorldImpl& w, Shape shape, int count) {
  Object* parent = nullptr;
  for (int i = 0; i < count; ++i) {
    if (shape == Shape::Empty) break;
    Object* o = w.createObject("o" + std::to_string(i), parent);
    if (shape == Shape::Idle)
      o->addComponent<Idle>();
    else
      o->addComponent<Ticking>();
    parent = shape == Shape::DeepTicking && i % 10 != 9 ? o : nullptr;
  }
}

void BM_WorldFrame(benchmark::State& state, Shape shape) {
  rf::engine::RuntimeScope runtime;  // a fresh one, outliving the world
  rf::engine::WorldImpl world;
  rf::engine::setActiveWorld(&world);
  build(world, shape, static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) world.runFrame(1.0f / 60.0f);
  const uint64_t before = rf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    world.runFrame(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(rf::bench::allocations() - before) / static_cast<double>(frames);
  world.clearScene();
  rf::engine::setActiveWorld(nullptr);
}

BENCHMARK_CAPTURE(BM_WorldFrame, empty, Shape::Empty)->Arg(0);
BENCHMARK_CAPTURE(BM_WorldFrame, idle, Shape::Idle)->Arg(1000);
BENCHMARK_CAPTURE(BM_WorldFrame, ticking, Shape::Ticking)->Arg(1000);
BENCHMARK_CAPTURE(BM_WorldFrame, deepTicking, Shape::DeepTicking)->Arg(1000);

}  // namespace
