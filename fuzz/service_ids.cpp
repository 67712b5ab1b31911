// The game's service identifiers: the input is content/services.json.

#include "harness.h"
#include "services/service_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::loadContent(data, size, "content/services.json",
                        [](rf::engine::WorldImpl&) { rf::ServiceIds::load(); });
  return 0;
}
