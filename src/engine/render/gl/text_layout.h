#pragma once
// Text for the interface and the world: FreeType faces, a glyph atlas filled on demand, and the
// layout of coloured runs into glyph quads. Nothing here touches GL: the renderer uploads the
// atlas pages that changed, so layout can be tested without a display.
//
// Glyphs are rasterized at the size they are shown at on screen (whole pixels), so small and
// large labels are both sharp. The atlas is a set of square one-channel pages, each twice the
// side of the one before from 256 up to 1024 pixels (a menu's few labels take a page of 64 KB,
// not 1 MB, here and in the driver); when it has grown past its budget, beginFrame() empties it
// and glyphs are made again as they are drawn.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/ui.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace rf::engine::gl {

struct AtlasPage {
  static constexpr int kFirstSize = 256, kMaxSize = 1024;
  explicit AtlasPage(int side)
      : size(side),
        pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0),
        dirtyTop(side) {}
  int size;  // pixels a side
  std::vector<uint8_t> pixels;
  int dirtyTop, dirtyBottom = 0;  // rows changed since the last upload
  // Shelf packing.
  int shelfY = 0, shelfHeight = 0, cursorX = 0;
};

struct Glyph {
  bool drawable = false;  // false: nothing to draw (a space), or no such glyph
  int page = 0;
  int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels, y down
  float bearingX = 0, bearingY = 0;         // pen to the bitmap's left and top edge, pixels
  float advance = 0;                        // pixels
};

// One laid-out glyph. Positions in the caller's units with y up; uv in 0..1 of its page.
struct GlyphQuad {
  Vec2 min, max;
  Vec2 uvMin, uvMax;  // uvMin at `min` (lower left)
  int page = 0;
  Color color;
};

struct TextStyle {
  float fontSize = 32;      // caller's units (canvas units, metres, ...) per em
  float pixelsPerUnit = 1;  // screen pixels per caller unit: decides the raster size
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;  // break lines at the rectangle's width
  float lineSpacing = 1;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class TextEngine {
 public:
  TextEngine();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;

  // The face of a font file ("" or unknown: the default font); nullptr when no font loads.
  FT_Face face(const std::string& file);
  bool isIconFont(FT_Face f) const;

  // The glyph by glyph index at a pixel size, rasterized into the atlas on first use.
  const Glyph& glyph(FT_Face f, int pixelSize, uint32_t glyphIndex);

  // Lays `runs` out inside `rect` (y up). A font whose file is the icon font turns each word
  // that names an icon ("home", "play_arrow") into that icon's glyph. `lineCount`, when given,
  // receives the number of lines.
  std::vector<GlyphQuad> layout(const std::vector<TextRun>& runs, const Font* font,
                                const Rect& rect, const TextStyle& style, int* lineCount = nullptr);

  // Renders one icon by name into a square RGBA image of `size` pixels, white with coverage as
  // alpha; empty when the name is unknown.
  std::vector<uint8_t> iconImage(std::string_view name, int size);

  std::vector<AtlasPage>& pages() { return pages_; }
  // Starts a frame: drops the atlas when it outgrew its budget. Returns true when it did (every
  // page must be uploaded again).
  bool beginFrame();
  // Bumped whenever pages were dropped.
  uint64_t atlasGeneration() const { return generation_; }

 private:
  bool place(int w, int h, int& page, int& x, int& y);

  FT_Library library_ = nullptr;
  std::map<std::string, FT_Face, std::less<>> faces_;
  FT_Face iconFace_ = nullptr;
  std::map<std::tuple<FT_Face, int, uint32_t>, Glyph> glyphs_;
  std::vector<AtlasPage> pages_;
  uint64_t generation_ = 0;
};

// The glyphs of each label as last laid out, kept between frames: a label is laid out again only
// when its text, colour, font, rectangle or style changed, or the atlas was emptied. So a label
// that stays the same costs neither layout nor heap allocations frame after frame.
class LabelCache {
 public:
  // The glyphs of `owner`'s label. `makeRuns()` gives its coloured runs; it is called only when
  // the label has to be laid out again.
  template <class MakeRuns>
  const std::vector<GlyphQuad>& glyphs(const void* owner, const std::string& text, Color color,
                                       bool markup, const Font* font, const Rect& rect,
                                       const TextStyle& style, TextEngine& engine,
                                       MakeRuns&& makeRuns) {
    Entry& e = entries_[owner];
    e.frame = frame_;
    if (!(e.laidOut && e.generation == engine.atlasGeneration() && e.text == text &&
          e.color == color && e.markup == markup && e.font == font && e.rect.min == rect.min && e.rect.max == rect.max &&
          e.style == style)) {
      e.glyphs = engine.layout(makeRuns(), font, rect, style);
      // Laying out may have emptied the atlas: what was laid out names the pages after that.
      e.generation = engine.atlasGeneration();
      e.text = text;
      e.color = color;
      e.markup = markup;
      e.font = font;
      e.rect = rect;
      e.style = style;
      e.laidOut = true;
    }
    return e.glyphs;
  }
  // Ends a frame: labels not drawn for a while (destroyed, hidden) are forgotten.
  void endFrame();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    bool laidOut = false;
    uint64_t generation = 0;
    std::string text;
    Color color;
    bool markup = false;
    const Font* font = nullptr;
    Rect rect;
    TextStyle style;
    std::vector<GlyphQuad> glyphs;
    uint64_t frame = 0;
  };
  std::map<const void*, Entry> entries_;
  uint64_t frame_ = 1;
};

// The code point of an icon of the icon font by its name, or 0.
uint32_t iconCodepoint(std::string_view name);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view s);

}  // namespace rf::engine::gl
