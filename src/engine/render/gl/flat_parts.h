#pragma once
// Where a picture is of one colour. A quad that shows only that part is drawn with the colour
// alone, without sampling the picture: on a software rasterizer the filtered lookup costs more
// than the rest of a pixel's work, and the middles of framed panels and the sky's gradient
// cover a good part of the window. The colour drawn is the one the lookup would give (to within
// one step of 255). No GL here.

#include <cstdint>

#include "engine/render/gl/sprite_images.h"

namespace rf::engine::gl {

enum class FlatPart : uint8_t {
  none,
  whole,   // every texel the same colour
  middle,  // the nine-slice middle, one texel into the border included, is one colour
  ramp,    // each row one colour, the colours a straight line from the top row to the bottom
};

struct FlatInfo {
  FlatPart part = FlatPart::none;
  int width = 0, height = 0, border = 0;  // the picture's, in texels
  Vec4 color{1};                          // whole and middle
  Vec4 top{1}, bottom{1};                 // ramp: the first and last rows' colours
};

FlatInfo findFlatPart(const SpriteImage& img);

// Whether what a triangle shows of the picture, uv in [uvMin, uvMax] with `step` texels to a
// pixel, lies wholly in the flat part (the filter's reach and a minified view's smaller levels
// included).
bool flatShows(const FlatInfo& f, Vec2 uvMin, Vec2 uvMax, float step);

// The colour the picture shows at `uv` (v = 0 at the top) where flatShows holds.
Vec4 flatColorAt(const FlatInfo& f, Vec2 uv);

}  // namespace rf::engine::gl
