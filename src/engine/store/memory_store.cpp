/*
 * Answers every call from one hash map in memory, so a write has no disk error to report.
 */
#include "engine/store/memory_store.h"

namespace rf::engine {

int MemorySettingsStore::getInt(std::string_view key, int defaultValue) {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void MemorySettingsStore::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    // Only a new key costs a std::string.
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
}

void MemorySettingsStore::setInts(std::span<const IntSetting> values) {
  // Applied in order, so a key given twice keeps its last value.
  for (const IntSetting& v : values) setInt(v.key, v.value);
}

bool MemorySettingsStore::hasKey(std::string_view key) {
  return values_.find(key) != values_.end();
}

}  // namespace rf::engine
