// The prefab loader: the input is the prefab "fuzz", loaded into the world's store and then
// copied once, as a scene's instance of it is (not woken: the copy's code is not under test).

#include "engine/core/scene_loader.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::loadContent(data, size, "prefabs/fuzz.json", [](rf::engine::WorldImpl& world) {
    rf::Ref<rf::Object> prefab = world.prefab("fuzz");
    if (prefab) rf::engine::SceneLoader::copyTree(world, *prefab, nullptr);
  });
  return 0;
}
