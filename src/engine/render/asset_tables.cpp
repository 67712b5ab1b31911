/*
 * Looks up named definitions in JSON content tables, reporting a malformed table by its place, and
 * vets relative paths lexically, without touching the disk.
 */
#include "engine/render/asset_tables.h"

#include <filesystem>

namespace rf::engine {

TableEntry findTableEntry(const std::string& file, const char* table, std::string_view name) {
  const Json& doc = readJsonAsset(file);
  const std::string tablePlace = std::string("/") + table;
  if (!doc.is_object())
    throw ContentError(ContentErrorKind::WrongType, file, "/", "expected an object");
  auto t = doc.find(table);
  if (t == doc.end() || !t->is_object())
    throw ContentError(ContentErrorKind::WrongType, file, tablePlace,
                       "expected an object of definitions by name");
  auto it = t->find(std::string(name));
  if (it == t->end()) return {};
  // Appending the name as a token escapes it: "a/b" in "sprites" gives "/sprites/a~1b".
  return {&*it, {file, (Json::json_pointer(tablePlace) / std::string(name)).to_string()}};
}

bool isSafeRelativePath(std::string_view path) {
  // On POSIX a backslash is an ordinary character, so "..\x" would pass below as one part.
  if (path.empty() || path.find('\\') != std::string_view::npos) return false;
  std::filesystem::path p(path);
  if (!p.is_relative() || p.has_root_name()) return false;
  // Whole parts are compared: "a..b" passes, "a/../b" does not.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace rf::engine
