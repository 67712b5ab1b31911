/*
 * Turns UTF-8 text into textured quads, with FreeType drawing each glyph the first time it is
 * needed. layout() decodes the runs, measures and breaks lines through glyph(), then places the
 * quads; glyph() caches its results and asks place() for room on the atlas pages. Quads refer to
 * those pages by index, so they hold only until beginFrame() drops the pages and raises
 * generation_. iconImage() stays outside the atlas and returns its own pixels.
 */
#include "engine/render/gl/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "engine/render/render_module.h"

namespace rf::engine::gl {

namespace {

constexpr size_t kPageBudget = 4u << 20;  // bytes of pages kept between frames
constexpr int kPadding = 1;        // empty pixels around each glyph, so filtering never bleeds

// The icon font ships its names only in its style sheets; the scss map is the plainest of them.
constexpr const char* kIconNamesFile =
    "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Glyphs are drawn at whole pixel sizes: 10 units at 1.26 pixels per unit is 12.6, drawn at 13.
// layout() scales the result back by fontSize / 13, so the text still measures 10 units.
int pixelSizeFor(const TextStyle& s) {
  return std::clamp(static_cast<int>(std::lround(s.fontSize * s.pixelsPerUnit)), 1, 512);
}

}  // namespace

// The lead byte gives the length and each later byte adds six bits: E2 82 AC starts as 2, becomes
// 0x82, then 0x20AC. A bad or cut-off sequence yields U+FFFD and skips one byte only, so decoding
// picks up again at the next valid lead byte; a lone E2 82 gives two U+FFFD.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

// The names are read once, on the first call. An unknown name gives 0, which callers take as "no
// icon".
uint32_t iconCodepoint(std::string_view name) {
  static const std::unordered_map<std::string, uint32_t> names = [] {
    std::unordered_map<std::string, uint32_t> m;
    std::ifstream f(kIconNamesFile);
    std::string line;
    while (std::getline(f, line)) {
      // 	"home": e88a,
      const size_t q1 = line.find('"'), q2 = line.find('"', q1 + 1), colon = line.find(':', q2);
      // The three searches run before any is checked: if q1 is npos, q1 + 1 wraps to 0 and the
      // later results mean nothing. Use none of them above this test.
      if (q1 == std::string::npos || q2 == std::string::npos || colon == std::string::npos)
        continue;
      try {
        // stoul skips the leading space and stops at the comma, so " e88a," reads as 0xE88A. If a
        // name occurs twice, emplace keeps the first.
        m.emplace(line.substr(q1 + 1, q2 - q1 - 1),
                  static_cast<uint32_t>(std::stoul(line.substr(colon + 1), nullptr, 16)));
      } catch (const std::exception&) {
      }
    }
    if (m.empty()) std::fprintf(stderr, "render: no icon names in %s\n", kIconNamesFile);
    return m;
  }();
  auto it = names.find(std::string(name));
  return it == names.end() ? 0 : it->second;
}

TextEngine::TextEngine() {
  if (FT_Init_FreeType(&library_)) {
    library_ = nullptr;
    std::fprintf(stderr, "render: FreeType did not start; text is not drawn\n");
  }
}

TextEngine::~TextEngine() {
  for (auto& [file, f] : faces_)
    if (f) FT_Done_Face(f);
  if (library_) FT_Done_FreeType(library_);
}

// A path that cannot be opened is remembered as well, so it is tried and reported once rather than
// on every layout. The fallback goes one step at most, because the default font has no fallback of
// its own.
FT_Face TextEngine::face(const std::string& file) {
  const std::string& path = file.empty() ? std::string(kDefaultFontFile) : file;
  if (auto it = faces_.find(path); it != faces_.end()) return it->second;
  FT_Face f = nullptr;
  if (!library_ || FT_New_Face(library_, path.c_str(), 0, &f)) {
    f = nullptr;
    std::fprintf(stderr, "render: cannot open the font %s\n", path.c_str());
  }
  faces_[path] = f;
  if (!f && path != kDefaultFontFile) return faces_[path] = face(kDefaultFontFile);
  if (f && path == kIconFontFile) iconFace_ = f;
  return f;
}

bool TextEngine::isIconFont(FT_Face f) const { return f && f == iconFace_; }

// Packs glyphs left to right on shelves as high as their tallest glyph. Only the last page is
// tried; room left on earlier ones is not used again. A 10 x 12 glyph takes a 12 x 14 cell, and x
// and y point inside its padding. False means that the glyph is too big for the largest page.
bool TextEngine::place(int w, int h, int& page, int& x, int& y) {
  const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
  if (pw > AtlasPage::kMaxSize || ph > AtlasPage::kMaxSize) return false;
  // Twice the last page's side, and at least the glyph's.
  auto addPage = [&] {
    int side = pages_.empty() ? AtlasPage::kFirstSize
                              : std::min(AtlasPage::kMaxSize, 2 * pages_.back().size);
    while (side < std::max(pw, ph)) side *= 2;
    pages_.emplace_back(side);
  };
  if (pages_.empty()) addPage();
  for (;;) {
    AtlasPage& p = pages_.back();
    if (pw <= p.size) {
      if (p.cursorX + pw > p.size) {  // next shelf
        p.shelfY += p.shelfHeight;
        p.shelfHeight = 0;
        p.cursorX = 0;
      }
      if (p.shelfY + ph <= p.size) {
        page = static_cast<int>(pages_.size()) - 1;
        x = p.cursorX + kPadding;
        y = p.shelfY + kPadding;
        p.cursorX += pw;
        p.shelfHeight = std::max(p.shelfHeight, ph);
        return true;
      }
    }
    addPage();
  }
}

// Failures are cached too: a glyph that cannot be loaded has no advance and is not drawable, while
// one that finds no room on a page keeps its advance and leaves a gap.
const Glyph& TextEngine::glyph(FT_Face f, int pixelSize, uint32_t glyphIndex) {
  const auto key = std::make_tuple(f, pixelSize, glyphIndex);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  if (glyphIndex == 0) {
    // No such character in the font: a gap rather than the font's "missing" box.
    g.advance = static_cast<float>(pixelSize) * 0.3f;
    return glyphs_[key] = g;
  }
  // The pixel size is state of the shared face, which other sizes and iconImage() also set, so it
  // has to be set again before each load.
  if (f && !FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)) &&
      !FT_Load_Glyph(f, glyphIndex, FT_LOAD_DEFAULT) &&
      !FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL)) {
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // FreeType gives advances in 64ths of a pixel: 640 is 10 pixels.
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    g.bearingX = static_cast<float>(slot->bitmap_left);
    g.bearingY = static_cast<float>(slot->bitmap_top);
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    if (g.width > 0 && g.height > 0 && place(g.width, g.height, g.page, g.x, g.y)) {
      AtlasPage& p = pages_[static_cast<size_t>(g.page)];
      for (int row = 0; row < g.height; ++row) {
        // Rows are pitch bytes apart, which may be more than the glyph's width.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        std::copy(src, src + g.width, p.pixels.begin() + (g.y + row) * p.size + g.x);
      }
      p.dirtyTop = std::min(p.dirtyTop, g.y - kPadding);
      p.dirtyBottom = std::max(p.dirtyBottom, g.y + g.height + kPadding);
      g.drawable = true;
    }
  }
  return glyphs_[key] = g;
}

// Pages and glyphs must go together, since each cached glyph holds a page index and a position on
// it. Call this before the frame's layouts: quads made earlier point at pages that are gone once
// it returns true.
bool TextEngine::beginFrame() {
  size_t bytes = 0;
  for (const AtlasPage& p : pages_) bytes += p.pixels.size();
  if (bytes <= kPageBudget) return false;
  pages_.clear();
  glyphs_.clear();
  ++generation_;
  return true;
}

std::vector<GlyphQuad> TextEngine::layout(const std::vector<TextRun>& runs, const Font* font,
                                          const Rect& rect, const TextStyle& style,
                                          int* lineCount) {
  std::vector<GlyphQuad> out;
  if (lineCount) *lineCount = 0;
  FT_Face f = face(font ? font->file : std::string());
  if (!f || style.fontSize <= 0) return out;
  const int px = pixelSizeFor(style);
  const float k = style.fontSize / static_cast<float>(px);  // caller units per pixel
  if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px))) return out;
  // These are copied out in pixels here, before glyph() touches the face again.
  const float ascender = static_cast<float>(f->size->metrics.ascender) / 64.0f;
  const float descender = static_cast<float>(f->size->metrics.descender) / 64.0f;
  const float lineHeight = static_cast<float>(f->size->metrics.height) / 64.0f * style.lineSpacing;

  // Items: one glyph each, with what line breaking needs to know about it.
  struct Item {
    uint32_t glyph;
    char32_t cp;
    Color color;
  };
  std::vector<Item> items;
  const bool icons = isIconFont(f);
  for (const TextRun& run : runs) {
    const std::u32string cps = decodeUtf8(run.text);
    for (size_t i = 0; i < cps.size(); ++i) {
      if (icons && !isSpace(cps[i]) && cps[i] != '\n') {
        size_t end = i;
        std::string word;
        while (end < cps.size() && !isSpace(cps[end]) && cps[end] != '\n' && cps[end] < 0x80)
          word.push_back(static_cast<char>(cps[end++]));
        // In the icon font a whole word such as "home" becomes one item. If the word is no icon
        // name, only its first character is added below and the rest is tried again as a name.
        if (const uint32_t cp = word.empty() ? 0 : iconCodepoint(word)) {
          items.push_back({FT_Get_Char_Index(f, cp), cp, run.color});
          i = end - 1;
          continue;
        }
      }
      items.push_back({cps[i] == '\n' ? 0u : FT_Get_Char_Index(f, cps[i]), cps[i], run.color});
    }
  }

  // Greedy line filling. A break may come after a space or on either side of a CJK character;
  // a word wider than the line is broken where it overflows. Spaces may hang past the edge and
  // take no room at the end of a line.
  struct Line {
    size_t begin, end;  // items
    float width;        // pixels
  };
  std::vector<Line> lines;
  // Widths are compared in pixels, so the rectangle's width is divided by k.
  const float maxWidth = style.wrap ? rect.size().x / k : 1e30f;
  auto advanceOf = [&](size_t i) { return glyph(f, px, items[i].glyph).advance; };
  const size_t n = items.size();
  for (size_t i = 0;;) {
    const size_t begin = i;
    size_t breakAt = 0, j = begin;
    float x = 0;
    bool newline = false;
    for (; j < n; ++j) {
      const char32_t cp = items[j].cp;
      if (cp == '\n') {
        newline = true;
        break;
      }
      const float a = advanceOf(j);
      // The j > begin test puts at least one item on every line, however narrow the rectangle, so
      // the loop always moves on.
      if (j > begin && x + a > maxWidth && !isSpace(cp)) break;
      if (isCjk(cp) && j > begin) breakAt = j;
      x += a;
      if (isSpace(cp) || isCjk(cp)) breakAt = j + 1;
    }
    size_t end = j, next = newline ? j + 1 : j;
    // With 10-pixel characters and a width of 45, "ab cd" overflows at d and goes back to breakAt
    // 3; trimming the space leaves "ab", and the next line starts at c. "abcde" has no break point
    // and is cut before e.
    if (!newline && j < n && breakAt > begin) end = next = breakAt;
    size_t trimmed = end;
    while (trimmed > begin && isSpace(items[trimmed - 1].cp)) --trimmed;
    float width = 0;
    for (size_t m = begin; m < trimmed; ++m) width += advanceOf(m);
    lines.push_back({begin, trimmed, width});
    // Spaces are skipped only after a wrapped line; those after a newline stay as indentation. A
    // final newline adds an empty line, and empty text still gives one line, so lines.size() - 1
    // below cannot wrap.
    if (!newline) {
      while (next < n && isSpace(items[next].cp)) ++next;
      if (next >= n) break;
    }
    i = next;
  }

  if (lineCount) *lineCount = static_cast<int>(lines.size());
  const TextAlign a = style.alignment;
  const int col = static_cast<int>(a) % 3;  // left, centre, right
  const int row = static_cast<int>(a) / 3;  // upper, middle, lower
  // Line steps count between baselines, plus one line's own height: three lines with a step of 24,
  // ascender 15 and descender -5 make 2 * 24 + 20 = 68 at k = 1.
  const float blockHeight =
      static_cast<float>(lines.size() - 1) * lineHeight * k + (ascender - descender) * k;
  float top = row == 0   ? rect.max.y
              : row == 1 ? rect.center().y + blockHeight * 0.5f
                         : rect.min.y + blockHeight;
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    const float w = line.width * k;
    float pen = col == 0 ? rect.min.x : col == 1 ? rect.center().x - w * 0.5f : rect.max.x - w;
    const float baseline = top - ascender * k - static_cast<float>(l) * lineHeight * k;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = glyph(f, px, items[i].glyph);
      if (g.drawable) {
        const float inv = 1.0f / static_cast<float>(pages_[static_cast<size_t>(g.page)].size);
        GlyphQuad q;
        q.min = Vec2(pen + g.bearingX * k, baseline + (g.bearingY - g.height) * k);
        q.max = q.min + Vec2(g.width, g.height) * k;
        // Page rows run down while the quad's y runs up, so uvMin takes the glyph's bottom row.
        q.uvMin = Vec2(g.x * inv, (g.y + g.height) * inv);
        q.uvMax = Vec2((g.x + g.width) * inv, g.y * inv);
        q.page = g.page;
        q.color = items[i].color;
        out.push_back(q);
      }
      pen += g.advance * k;
    }
  }
  return out;
}

std::vector<uint8_t> TextEngine::iconImage(std::string_view name, int size) {
  FT_Face f = face(kIconFontFile);
  const uint32_t cp = iconCodepoint(name);
  if (!f || !cp || size <= 0) return {};
  const FT_UInt index = FT_Get_Char_Index(f, cp);
  if (!index || FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size)) ||
      FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL))
    return {};
  const FT_Bitmap& bm = f->glyph->bitmap;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  const int ox = (size - w) / 2, oy = (size - h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int tx = ox + x, ty = oy + y;
      // A glyph larger than the square is centred and cropped: 24 wide in 20 gives ox = -2 and
      // loses two columns on each side.
      if (tx < 0 || ty < 0 || tx >= size || ty >= size) continue;
      rgba[(static_cast<size_t>(ty) * size + tx) * 4 + 3] =
          bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + x];
    }
  return rgba;
}

void LabelCache::endFrame() {
  // A label unseen for a second of frames is gone or hidden; a hidden one is laid out again
  // when it shows.
  constexpr uint64_t kKeepFrames = 60;
  // Written as a sum because frame_ - kKeepFrames would wrap in the first frames. At frame 120,
  // entries last stamped 59 or earlier go and 60 stays.
  if (frame_ % kKeepFrames == 0)
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.frame + kKeepFrames < frame_; });
  ++frame_;
}

}  // namespace rf::engine::gl
