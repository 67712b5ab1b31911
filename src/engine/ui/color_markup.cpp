// Colour markup of text labels: <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>, nesting.

#include <string_view>

#include "platform/ui.h"

namespace rf {

namespace {

// One tag found in a label. `pos` and `len` span it from '<' through '>', so the text between two
// tags can be cut out by offsets alone; `color` matters only when `open` is true.
struct Tag {
  size_t pos, len;
  bool open;
  Color color;
  bool paired = false;
};

// Every well-formed tag in order; anything else is text.
std::vector<Tag> scanTags(std::string_view s) {
  constexpr std::string_view kOpen = "<color=", kClose = "</color>";
  std::vector<Tag> tags;
  // The search resumes one character after each '<', so a malformed tag cannot hide a well-formed
  // one that starts inside it.
  for (size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
    if (s.substr(i, kClose.size()) == kClose) {
      tags.push_back({i, kClose.size(), false, {}});
    } else if (s.substr(i, kOpen.size()) == kOpen) {
      const size_t end = s.find('>', i);
      Color c;
      if (end != std::string_view::npos &&
          parseHexColor(s.substr(i + kOpen.size(), end - i - kOpen.size()), c))
        tags.push_back({i, end + 1 - i, true, c});
    }
  }
  // Pair closes with the innermost open one; what stays unpaired is shown as written.
  std::vector<Tag*> open;
  // `open` holds pointers into `tags`, so nothing may be added or erased until this loop is done.
  for (Tag& t : tags) {
    if (t.open) {
      open.push_back(&t);
    } else if (!open.empty()) {
      open.back()->paired = t.paired = true;
      open.pop_back();
    }
  }
  // What remains is balanced, with each close after its open; parseColorMarkup relies on this to
  // never pop the base colour.
  std::erase_if(tags, [](const Tag& t) { return !t.paired; });
  return tags;
}

// Skips empty text and extends the last run when the colour is unchanged, so neighbouring runs
// always differ in colour.
void append(std::vector<TextRun>& runs, std::string_view text, const Color& c) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().color == c)
    runs.back().text += text;
  else
    runs.push_back({std::string(text), c});
}

}  // namespace

// The top of `colors` is the colour in force. In "a<color=#FF0000>b</color>c" the open tag has pos
// 1 and len 15, so "b" starts at 16, and "c" falls back to `base`.
std::vector<TextRun> parseColorMarkup(const std::string& text, const Color& base) {
  std::vector<TextRun> runs;
  std::vector<Color> colors{base};
  size_t at = 0;
  for (const Tag& t : scanTags(text)) {
    append(runs, std::string_view(text).substr(at, t.pos - at), colors.back());
    if (t.open)
      colors.push_back(t.color);
    else
      colors.pop_back();
    at = t.pos + t.len;
  }
  append(runs, std::string_view(text).substr(at), colors.back());
  return runs;
}

// The base colour is arbitrary since only the text is kept; unpaired tags stay in the result.
std::string stripColorMarkup(const std::string& text) {
  std::string out;
  for (const TextRun& r : parseColorMarkup(text, Color{})) out += r.text;
  return out;
}

std::vector<TextRun> Text::runs() const {
  if (richText) return parseColorMarkup(text, color);
  if (text.empty()) return {};
  return {{text, color}};
}

}  // namespace rf
