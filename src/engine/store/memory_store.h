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
  // `status` is what saveStatus() reports: memoryOnly when it stands in for a save file that
  // could not be used; tests that need a working store keep the default.
  explicit MemorySettingsStore(SaveStatus status = SaveStatus::saving) : status_(status) {}

  using SettingsStore::setInts;
  int getInt(std::string_view key, int defaultValue = 0) override;
  void setInt(std::string_view key, int value) override;
  void setInts(std::span<const IntSetting> values) override;
  bool hasKey(std::string_view key) override;
  SaveStatus saveStatus() const override { return status_; }

 private:
  std::unordered_map<std::string, int, KeyHash, std::equal_to<>> values_;
  SaveStatus status_;
};

}  // namespace rf::engine
