#pragma once
// Named definitions in content tables ({"sprites": {"NAME": {...}}}), read with the Fields
// reader so that every bad value is reported at its own place in the file.

#include <string>
#include <string_view>

#include "engine/core/json_fields.h"

namespace rf::engine {

struct TableEntry {
  const Json* node = nullptr;  // nullptr: no entry of that name
  JsonPlace place;
};

// The entry `name` of the object `table` in the content file `file`. Throws ContentError when the
// file is missing or malformed or has no such table.
TableEntry findTableEntry(const std::string& file, const char* table, std::string_view name);

// Loads `record` (a type with describe(Fields&)) from a definition; unknown keys and ill-typed
// values throw ContentError.
template <class R>
void readDefinition(const TableEntry& entry, R& record) {
  PathRefCodec noRefs;
  JsonFieldsReader reader(*entry.node, entry.place, noRefs);
  reader.readRecord(record);
}

// A file name from content: relative, and never climbing out of its folder.
bool isSafeRelativePath(std::string_view path);

}  // namespace rf::engine
