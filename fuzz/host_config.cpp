// The desktop host's answers: the input is content/host.json.

#include "engine/app/desktop_host.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::loadContent(data, size, "content/host.json",
                        [](rf::engine::WorldImpl&) { rf::engine::HostConfig::load(); });
  return 0;
}
