// The animator controller loader: the input is the controller "fuzz".

#include "engine/core/assets.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::loadContent(data, size, "animations/fuzz.json", [](rf::engine::WorldImpl&) {
    rf::findAsset(rf::AssetKind::AnimatorController, "fuzz");
  });
  return 0;
}
