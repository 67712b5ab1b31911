// The scene loader: the input is a scene file, built with every prefab and table it names from
// the game's assets (or from the input's own further files).

#include "engine/core/scene_loader.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::loadContent(data, size, "scenes/fuzz.json", [](rf::engine::WorldImpl& world) {
    rf::engine::SceneLoader::loadScene(world, "scenes/fuzz.json");
  });
  return 0;
}
