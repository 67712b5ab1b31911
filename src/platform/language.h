#pragma once
// What the system tells the game about the player's language, and how the renderer lays a
// label's text out: for choosing the language on a first run and for checking that every
// wording fits its label.

#include <string>

#include "platform/ui.h"

namespace rf {

// The language the player's system is set to, as an ISO 639 code in lower case ("zh", "en"):
// on the desktop the locale (LC_ALL, then LC_MESSAGES, then LANG, the first that is set and not
// empty), in the browser the page's language. Empty where the system names none.
std::string systemLanguage();

// A label's text laid out by the renderer's rules (its font, size, alignment and line breaking)
// inside its rectangle, in the canvas units of the rectangle.
struct LabelLayout {
  bool laidOut = false;  // false: no font could be opened, nothing was measured
  Rect ink;              // the drawn glyphs' bounds; empty (min > max) for a text without any
  int lines = 0;
  std::u32string missing;  // characters of the text the font has no glyph for, in order
};

// The layout of `text` (colour markup taken as tags) at `fontSize` canvas units per em, in
// `rect`, on a screen of `pixelsPerUnit` pixels per canvas unit: glyphs are rasterized at whole
// pixel sizes, so a text that fits on one screen may break a line on another. `font` nullptr:
// the default font.
LabelLayout layOutLabel(const std::string& text, const Font* font, float fontSize,
                        TextAlign alignment, const Rect& rect, float pixelsPerUnit = 1);

}  // namespace rf
