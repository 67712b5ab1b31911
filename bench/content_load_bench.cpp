// Loading large content: the time from a scene file on disk to its objects built and awake.
// Loading must grow with the size of the content and no faster, so read each family against
// its own smaller sizes in the same run: twice the content should take about twice the time.
//
//   BM_LoadComponents/N:     N components in one object or spread 100 to an object, of a type
//                            that looks up a sibling when it wakes (as most game types do).
//   BM_LoadPrefabChildren/N: a prefab of N children, instanced once by the scene.
//   BM_LoadAndUnloadRoots/N: N objects at the scene's root, loaded and then unloaded, as a
//                            scene switch unloads them.
// Content beyond the loader's limits is refused; a refused load is timed as well (it must stay
// quick) and marked by the "refused" counter.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_support.h"
#include "engine/core/content_files.h"
#include "engine/core/runtime.h"
#include "engine/core/world_impl.h"

namespace {

using rf::Component;

class Partner : public Component {
  RF_COMPONENT(Partner)
};

// Wakes as game components do: by finding the sibling it works with.
class Seeker : public Component {
  RF_COMPONENT(Seeker)
 public:
  void awake() override { partner = object().getComponent<Partner>(); }
  rf::Ref<Partner> partner;
};

void writeText(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

std::string componentsScene(int total, int perObject) {
  std::string s = R"({"objects": [)";
  for (int made = 0, o = 0; made < total; ++o) {
    if (o) s += ',';
    s += R"({"name": "o)" + std::to_string(o) + R"(", "components": [)";
    for (int i = 0; i < perObject && made < total; ++i, ++made) {
      if (i) s += ',';
      s += R"({"type": "Seeker"})";
    }
    s += "]}";
  }
  return s + "]}";
}

std::string childrenPrefab(int children) {
  std::string s = R"({"name": "wide", "children": [)";
  for (int i = 0; i < children; ++i) {
    if (i) s += ',';
    s += R"({"name": "c)" + std::to_string(i) + R"("})";
  }
  return s + "]}";
}

// Loads scenes/big.json from `assets` once per iteration into a fresh world; `withUnload` times
// the unloading of the scene as well.
void loadRepeatedly(benchmark::State& state, const std::filesystem::path& assets,
                    bool withUnload = false) {
  rf::engine::RuntimeScope scope;
  rf::registerComponentType<Partner>();
  rf::registerComponentType<Seeker>();
  rf::engine::setAssetsDir(assets);
  bool refused = false;
  for (auto _ : state) {
    state.PauseTiming();
    rf::engine::clearContentCache();
    {
      rf::engine::WorldImpl world;
      rf::engine::setActiveWorld(&world);
      state.ResumeTiming();
      try {
        world.loadSceneFile("big", "scenes/big.json");
      } catch (const rf::ContentError&) {
        refused = true;
      }
      if (!withUnload) state.PauseTiming();
      world.clearScene();
      if (withUnload) state.PauseTiming();
      rf::engine::setActiveWorld(nullptr);
    }
    state.ResumeTiming();
  }
  state.counters["refused"] = refused ? 1 : 0;
}

void BM_LoadComponents(benchmark::State& state, int perObject) {
  rf::bench::ScratchDir dir{"ragflip-load-bench"};
  const int total = static_cast<int>(state.range(0));
  writeText(dir.path() / "scenes/big.json", componentsScene(total, perObject ? perObject : total));
  loadRepeatedly(state, dir.path());
  state.SetItemsProcessed(state.iterations() * total);
}

void BM_LoadPrefabChildren(benchmark::State& state) {
  rf::bench::ScratchDir dir{"ragflip-load-bench"};
  writeText(dir.path() / "prefabs/wide.json", childrenPrefab(static_cast<int>(state.range(0))));
  writeText(dir.path() / "scenes/big.json", R"({"objects": [{"prefab": "wide"}]})");
  loadRepeatedly(state, dir.path());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadAndUnloadRoots(benchmark::State& state) {
  rf::bench::ScratchDir dir{"ragflip-load-bench"};
  std::string scene = R"({"objects": [)";
  for (int64_t i = 0; i < state.range(0); ++i)
    scene += std::string(i ? "," : "") + R"({"name": "r)" + std::to_string(i) + R"("})";
  writeText(dir.path() / "scenes/big.json", scene + "]}");
  loadRepeatedly(state, dir.path(), true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_LoadComponents, oneObject, 0)
    ->Arg(6250)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadComponents, spread, 100)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_LoadPrefabChildren)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_LoadAndUnloadRoots)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
