// The key bindings: the input is content/keys.json.

#include "engine/app/key_bindings.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::loadContent(data, size, "content/keys.json",
                        [](rf::engine::WorldImpl&) { rf::engine::keyBindings().load(); });
  return 0;
}
