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

// The bytes of a content file, refused when it is not a regular file inside the assets folder,
// cannot be read, or is larger than the limit.
std::string readAssetBytes(const std::string& relativePath, const engine::ContentLimits& limits) {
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
  // Read in pieces up to the limit, so that a file growing while it is read is refused too. The
  // text is made the file's size at once: grown piece by piece, a large file (the menu scene's)
  // passed through buffers of twice its size and fresh pages for each.
  std::string text;
  if (const auto size = std::filesystem::file_size(full, ec); !ec && size <= limits.fileBytes)
    text.reserve(static_cast<size_t>(size));
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    text.append(piece, static_cast<size_t>(in.gcount()));
    if (text.size() > limits.fileBytes)
      throw ContentError(ContentErrorKind::TooLarge, relativePath, "file",
                         "larger than " + std::to_string(limits.fileBytes) + " bytes");
  }
  return text;
}

// The text of a content file, refused as readAssetBytes does and when it crosses the limits of
// what it holds (checkJsonText).
std::string readAssetText(const std::string& relativePath, const engine::ContentLimits& limits) {
  std::string text = readAssetBytes(relativePath, limits);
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

namespace {

bool isJsonSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHex(unsigned char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One pass over the text with a stack of open containers, no tree and no copies of strings.
// With limits it also says false for a text that may cross them (nested as deep as the limit,
// an object with as many members, a number checkJsonText would look at), so that true means
// that checkJsonText would pass it too.
class WellFormed {
 public:
  explicit WellFormed(std::string_view t, const ContentLimits* limits = nullptr)
      : t_(t), limits_(limits) {}

  bool check() {
    // A byte order mark at the start is skipped, as the parser does.
    if (t_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    std::vector<char> open;  // the containers open around the next value: '{' or '['
    std::vector<size_t> commas;  // of each open container
    for (;;) {
      // A value: a container opens (and, unless it is empty, the next value is its first
      // member's), or a scalar.
      space();
      const char c = peek();
      if (c == '{' || c == '[') {
        if (limits_ && open.size() + 1 >= static_cast<size_t>(limits_->jsonDepth)) return false;
        ++i_;
        space();
        if (peek() == (c == '{' ? '}' : ']')) {
          ++i_;
        } else {
          open.push_back(c);
          commas.push_back(0);
          if (c == '{' && !key()) return false;
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // The value is whole: containers close, or a comma leads to the next member.
      for (;;) {
        space();
        // The parser takes a NUL byte between tokens for the end of the text.
        if (open.empty()) return i_ == t_.size() || t_[i_] == '\0';
        if (peek() == (open.back() == '{' ? '}' : ']')) {
          ++i_;
          open.pop_back();
          commas.pop_back();
          continue;
        }
        if (peek() != ',') return false;
        ++i_;
        if (limits_ && open.back() == '{' && ++commas.back() + 1 >= limits_->objectKeys)
          return false;
        if (open.back() == '{' && !key()) return false;
        break;
      }
    }
  }

 private:
  char peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  void space() {
    while (i_ < t_.size() && isJsonSpace(static_cast<unsigned char>(t_[i_]))) ++i_;
  }
  // `"name" :` of an object's member.
  bool key() {
    space();
    if (peek() != '"' || !string()) return false;
    space();
    if (peek() != ':') return false;
    ++i_;
    return true;
  }
  bool scalar() {
    const char c = peek();
    if (c == '"') return string();
    if (c == '-' || isDigit(static_cast<unsigned char>(c))) return number();
    for (std::string_view word : {"true", "false", "null"})
      if (t_.substr(i_, word.size()) == word) {
        i_ += word.size();
        return true;
      }
    return false;
  }
  bool number() {
    const size_t from = i_;
    if (peek() == '-') ++i_;
    if (peek() == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      if (limits_) return false;  // it may be beyond double range
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!digits()) return false;
    }
    return !limits_ || i_ - from <= 300;
  }
  bool digits() {
    const size_t from = i_;
    while (i_ < t_.size() && isDigit(static_cast<unsigned char>(t_[i_]))) ++i_;
    return i_ > from;
  }
  // Four hex digits after "\\u", as a code unit.
  bool unit(uint32_t& u) {
    if (i_ + 4 > t_.size()) return false;
    u = 0;
    for (size_t k = 0; k < 4; ++k) {
      const unsigned char h = static_cast<unsigned char>(t_[i_ + k]);
      if (!isHex(h)) return false;
      u = u * 16 + static_cast<uint32_t>(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    i_ += 4;
    return true;
  }
  // A string from its opening quote: no control character, known escapes, paired surrogates,
  // well-formed UTF-8.
  bool string() {
    ++i_;
    while (i_ < t_.size()) {
      const unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++i_;
        const char e = peek();
        ++i_;
        if (e == 'u') {
          uint32_t u = 0;
          if (!unit(u)) return false;
          if (u >= 0xDC00 && u <= 0xDFFF) return false;
          if (u >= 0xD800 && u <= 0xDBFF) {
            uint32_t low = 0;
            if (peek() != '\\' || i_ + 1 >= t_.size() || t_[i_ + 1] != 'u') return false;
            i_ += 2;
            if (!unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
          return false;
        }
        continue;
      }
      if (c < 0x80) {
        ++i_;
        continue;
      }
      // UTF-8: the lead byte decides how many follow and the range of the first of them.
      int more = 0;
      unsigned char lo = 0x80, hi = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
      } else {
        return false;
      }
      ++i_;
      for (int k = 0; k < more; ++k, ++i_) {
        if (i_ >= t_.size()) return false;
        const unsigned char d = static_cast<unsigned char>(t_[i_]);
        if (d < (k == 0 ? lo : 0x80) || d > (k == 0 ? hi : 0xBF)) return false;
      }
    }
    return false;
  }

  std::string_view t_;
  const ContentLimits* limits_;
  size_t i_ = 0;
};

}  // namespace

bool jsonTextIsWellFormed(std::string_view text) { return WellFormed(text).check(); }

void checkJsonAsset(const std::string& relativePath) {
  if (runtime().contentCache.count(relativePath)) return;
  const ContentLimits& limits = runtime().contentLimits;
  const std::string text = readAssetBytes(relativePath, limits);
  if (WellFormed(text, &limits).check()) return;
  // Only a text that may be refused goes through what readJsonAsset does, for its own error,
  // place and wording.
  checkJsonText(relativePath, text, limits);
  parseAssetText(relativePath, text);
}

}  // namespace engine

namespace engine {
void setAssetsDir(const std::filesystem::path& dir) {
  runtime().assetsDir = dir;
  runtime().contentCache.clear();
}
void clearContentCache() { runtime().contentCache.clear(); }
void forgetContentFile(const std::string& relativePath) {
  runtime().contentCache.erase(relativePath);
}
}  // namespace engine

}  // namespace rf
