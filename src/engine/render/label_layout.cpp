// Label measuring for the game's checks of its wordings: the interface renderer's own text
// layout, run without a display.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "engine/render/gl/text_layout.h"
#include "platform/language.h"

namespace rf {

namespace {
bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == 0x3000; }
}  // namespace

LabelLayout layOutLabel(const std::string& text, const Font* font, float fontSize,
                        TextAlign alignment, const Rect& rect, float pixelsPerUnit) {
  // One engine for the process: faces and glyphs are kept between calls, as the renderer keeps
  // them between frames.
  static engine::gl::TextEngine engine;
  engine.beginFrame();
  LabelLayout out;
  FT_Face face = engine.face(font ? font->file : std::string());
  if (!face || !(fontSize > 0) || !(pixelsPerUnit > 0)) return out;
  out.laidOut = true;
  engine::gl::TextStyle style;
  style.fontSize = fontSize;
  style.pixelsPerUnit = pixelsPerUnit;
  style.alignment = alignment;
  const std::vector<TextRun> runs = parseColorMarkup(text, Color{1, 1, 1, 1});
  const std::vector<engine::gl::GlyphQuad> quads =
      engine.layout(runs, font, rect, style, &out.lines);
  out.ink = {Vec2(1e30f), Vec2(-1e30f)};
  for (const engine::gl::GlyphQuad& q : quads) {
    out.ink.min = glm::min(out.ink.min, q.min);
    out.ink.max = glm::max(out.ink.max, q.max);
  }
  if (!engine.isIconFont(face))
    for (const TextRun& run : runs)
      for (char32_t c : engine::gl::decodeUtf8(run.text))
        if (!isBlank(c) && FT_Get_Char_Index(face, c) == 0) out.missing.push_back(c);
  return out;
}

}  // namespace rf
