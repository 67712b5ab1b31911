#pragma once
// A settings store that lives only as long as the process. Used when the save file cannot be
// opened at all (the game still runs, nothing is saved), and by tests that need a store without
// touching the disk.

#include <string>
#include <unordered_map>

#include "engine/store/key_hash.h"
#include "platform/settings_store.h"

namespace rf::engine {

class MemorySettingsStore final : public rf::SettingsStore {
 public:
  MemorySettingsStore() = default;

  int getInt(std::string_view key, int defaultValue = 0) override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) override;

 private:
  std::unordered_map<std::string, int, KeyHash, std::equal_to<>> values_;
};

}  // namespace rf::engine
