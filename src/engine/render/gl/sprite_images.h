#pragma once
// The pixels of a sprite: a PNG of the assets folder, a glyph of the icon font, or a shape drawn
// here. Generated sprites carry their tint in the pixels; images and sprite renderers multiply
// their own colour on top. No GL here: the renderer uploads what this makes.
//
// Shapes (the "shape" of assets/content/sprites.json), all filling the sprite's pixel size:
//   rect, roundRect (corners a quarter of the short side; drawn nine-sliced, so the corners keep
//   their size on any rectangle), circle, ring, softCircle (a glow falling off to the edge: dust,
//   sparkles), triangle (pointing up), diamond, star (five points), gradient (the tint at the top
//   fading to a paler tint at the bottom: skies), cloud (a puffy cloud, slightly shaded below),
//   stars (a field of small stars on nothing: the night sky).
// An unknown shape draws as a rect (and says so once).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rendering.h"

namespace rf::engine::gl {

class TextEngine;

struct SpriteImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, row 0 at the top
  // Nine-slice border in pixels of the image (0: stretch the whole image).
  int border = 0;
};

SpriteImage makeSpriteImage(const Sprite& sprite, TextEngine& text);

// How a shape's pixels are covered: 4 x 4 samples in each pixel that its edge crosses (the
// others are wholly on or off it), or, the reference the tests hold the first to, in every pixel.
enum class ShapeSampling { edges, everyPixel };

// The named shape at a size, tinted.
SpriteImage makeShapeImage(const std::string& shape, int width, int height, const Color& tint,
                           ShapeSampling sampling = ShapeSampling::edges);

// Opaque white, for images without a sprite.
SpriteImage whiteImage();

}  // namespace rf::engine::gl
