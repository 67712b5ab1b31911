// The localization table: the input takes the place of the game's one localization file, so
// that it is read alone (further files of the input join it in name order).

#include "harness.h"
#include "services/json_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::loadContent(data, size, "localization/menu.json", [](rf::engine::WorldImpl&) {
    rf::JsonDataManager::Instance().reload();
  });
  return 0;
}
