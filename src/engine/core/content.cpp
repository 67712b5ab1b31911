#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/content_files.h"
#include "engine/core/runtime.h"

namespace rf {

namespace {

std::string describe(const std::string& file, const std::string& place, const std::string& reason) {
  return file + ": " + place + ": " + reason;
}

// Byte offset -> "line L, column C" for parse errors.
std::string lineColumn(const std::string& text, size_t offset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}
}  // namespace

const char* contentErrorKindName(ContentErrorKind kind) {
  switch (kind) {
    case ContentErrorKind::Invalid:
      return "invalid";
    case ContentErrorKind::MissingFile:
      return "missing file";
    case ContentErrorKind::Malformed:
      return "malformed";
    case ContentErrorKind::WrongType:
      return "wrong type";
    case ContentErrorKind::MissingKey:
      return "missing key";
    case ContentErrorKind::UnknownKey:
      return "unknown key";
    case ContentErrorKind::UnknownName:
      return "unknown name";
    case ContentErrorKind::Duplicate:
      return "duplicate";
    case ContentErrorKind::OutOfRange:
      return "out of range";
  }
  return "?";
}

ContentError::ContentError(ContentErrorKind k, std::string f, std::string p, std::string r)
    : std::runtime_error(describe(f, p, r)),
      kind(k),
      file(std::move(f)),
      place(std::move(p)),
      reason(std::move(r)) {}

bool isContentNote(std::string_view key) { return key == "$comment" || key == "$generated"; }

const std::filesystem::path& assetsDir() { return engine::runtime().assetsDir; }

const nlohmann::ordered_json& readJsonAsset(const std::string& relativePath) {
  auto& cache = engine::runtime().contentCache;
  if (auto it = cache.find(relativePath); it != cache.end()) return it->second;
  if (relativePath.empty() || relativePath.find("..") != std::string::npos ||
      relativePath.front() == '/')
    throw ContentError(ContentErrorKind::MissingFile, relativePath, "file",
                       "not a file inside the assets folder");
  std::filesystem::path full = assetsDir() / relativePath;
  std::ifstream in(full, std::ios::binary);
  if (!in)
    throw ContentError(ContentErrorKind::MissingFile, relativePath, "file",
                       "cannot be read (missing?)");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text repeats the position; keep the part after the "parse error ..." prefix.
    if (auto pos = what.find(": "); pos != std::string::npos) what = what.substr(pos + 2);
    throw ContentError(ContentErrorKind::Malformed, relativePath,
                       lineColumn(text, e.byte > 0 ? e.byte - 1 : 0),
                       "malformed JSON (" + what + ")");
  }
  return cache.emplace(relativePath, std::move(j)).first->second;
}

namespace engine {
void setAssetsDir(const std::filesystem::path& dir) {
  runtime().assetsDir = dir;
  runtime().contentCache.clear();
}
void clearContentCache() { runtime().contentCache.clear(); }
}  // namespace engine

}  // namespace rf
