#include <stdlib.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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
    case ContentErrorKind::TooLarge:
      return "too large";
    case ContentErrorKind::Cycle:
      return "cycle";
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

namespace {

// Checks what the parser would otherwise meet unprepared, in one pass over the text: nesting
// deeper than the limit (values are copied and compared recursively), objects with more keys
// than the limit (each key is looked up among the ones before it) and numbers beyond double
// range (which the parser reports without a place). Malformed text is left to the parser.
void checkJsonText(const std::string& file, const std::string& text,
                   const engine::ContentLimits& limits) {
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  struct Level {
    bool object;
    size_t keys;
  };
  std::vector<Level> levels;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '[' || c == '{') {
      if (levels.size() >= static_cast<size_t>(limits.jsonDepth))
        throw ContentError(
            ContentErrorKind::TooLarge, file, lineColumn(text, i),
            "values nested deeper than " + std::to_string(limits.jsonDepth) + " levels");
      levels.push_back({c == '{', 1});
    } else if (c == ']' || c == '}') {
      if (!levels.empty()) levels.pop_back();
    } else if (c == ',') {
      if (!levels.empty() && levels.back().object && ++levels.back().keys > limits.objectKeys)
        throw ContentError(
            ContentErrorKind::TooLarge, file, lineColumn(text, i),
            "an object with more than " + std::to_string(limits.objectKeys) + " keys");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i + 1;
      bool exponent = false;
      while (end < n &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
              text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
        exponent = exponent || text[end] == 'e' || text[end] == 'E';
        ++end;
      }
      // Only an exponent or more than 300 digits can leave double range.
      if (exponent || end - i > 300) {
        const std::string token = text.substr(i, end - i);
        const double d = strtod_l(token.c_str(), nullptr, cLocale);
        if (std::isinf(d))
          throw ContentError(ContentErrorKind::OutOfRange, file, lineColumn(text, i),
                             "the number " +
                                 (token.size() > 40 ? token.substr(0, 40) + "..." : token) +
                                 " is too large");
      }
      i = end - 1;
    }
  }
}

}  // namespace

namespace {

// The text of a content file, refused when it is not a regular file inside the assets folder,
// cannot be read, or is larger than the limit.
std::string readAssetText(const std::string& relativePath, const engine::ContentLimits& limits) {
  if (relativePath.empty() || relativePath.find("..") != std::string::npos ||
      relativePath.front() == '/')
    throw ContentError(ContentErrorKind::MissingFile, relativePath, "file",
                       "not a file inside the assets folder");
  std::filesystem::path full = assetsDir() / relativePath;
  std::error_code ec;
  if (std::filesystem::exists(full, ec) && !std::filesystem::is_regular_file(full, ec))
    throw ContentError(ContentErrorKind::MissingFile, relativePath, "file", "not a regular file");
  std::ifstream in(full, std::ios::binary);
  if (!in)
    throw ContentError(ContentErrorKind::MissingFile, relativePath, "file",
                       "cannot be read (missing?)");
  // Read in pieces up to the limit, so that a file growing while it is read is refused too.
  std::string text;
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    text.append(piece, static_cast<size_t>(in.gcount()));
    if (text.size() > limits.fileBytes)
      throw ContentError(ContentErrorKind::TooLarge, relativePath, "file",
                         "larger than " + std::to_string(limits.fileBytes) + " bytes");
  }
  checkJsonText(relativePath, text, limits);
  return text;
}

nlohmann::ordered_json parseAssetText(const std::string& relativePath, const std::string& text) {
  try {
    return nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text repeats the position; keep the part after the "parse error ..." prefix.
    if (auto pos = what.find(": "); pos != std::string::npos) what = what.substr(pos + 2);
    throw ContentError(ContentErrorKind::Malformed, relativePath,
                       lineColumn(text, e.byte > 0 ? e.byte - 1 : 0),
                       "malformed JSON (" + what + ")");
  } catch (const nlohmann::ordered_json::exception& e) {
    // Anything else the parser refuses (checkJsonText finds what is known of these first).
    throw ContentError(ContentErrorKind::Malformed, relativePath, "file",
                       std::string("malformed JSON (") + e.what() + ")");
  }
}

}  // namespace

const nlohmann::ordered_json& readJsonAsset(const std::string& relativePath) {
  auto& cache = engine::runtime().contentCache;
  if (auto it = cache.find(relativePath); it != cache.end()) return it->second;
  const std::string text = readAssetText(relativePath, engine::runtime().contentLimits);
  return cache.emplace(relativePath, parseAssetText(relativePath, text)).first->second;
}

namespace engine {
void checkJsonAsset(const std::string& relativePath) {
  if (runtime().contentCache.count(relativePath)) return;
  const std::string text = readAssetText(relativePath, runtime().contentLimits);
  // Only a text the parser refuses is parsed into a tree, for the error's place and wording.
  if (!nlohmann::ordered_json::accept(text)) parseAssetText(relativePath, text);
}
}  // namespace engine

namespace engine {
void setAssetsDir(const std::filesystem::path& dir) {
  runtime().assetsDir = dir;
  runtime().contentCache.clear();
}
void clearContentCache() { runtime().contentCache.clear(); }
}  // namespace engine

}  // namespace rf
