#include "engine/render/gl/flat_parts.h"

#include <algorithm>
#include <cstring>

namespace rf::engine::gl {

namespace {

const uint8_t* texelAt(const SpriteImage& img, int x, int y) {
  return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
}

Vec4 texel(const SpriteImage& img, int x, int y) {
  const uint8_t* p = texelAt(img, x, y);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Whether texels [x0, x1) x [y0, y1) all equal the first of them.
bool uniformRegion(const SpriteImage& img, int x0, int y0, int x1, int y1) {
  if (x0 >= x1 || y0 >= y1) return false;
  const uint8_t* first = texelAt(img, x0, y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (std::memcmp(first, texelAt(img, x, y), 4) != 0) return false;
  return true;
}

}  // namespace

FlatInfo findFlatPart(const SpriteImage& img) {
  FlatInfo f;
  const int w = img.width, h = img.height, b = img.border;
  f.width = w;
  f.height = h;
  f.border = b;
  if (w <= 0 || h <= 0 || img.rgba.size() < static_cast<size_t>(w) * h * 4) return f;
  if (uniformRegion(img, 0, 0, w, h)) {
    f.part = FlatPart::whole;
    f.color = texel(img, 0, 0);
    return f;
  }
  if (b > 0 && uniformRegion(img, b - 1, b - 1, w - b + 1, h - b + 1)) {
    f.part = FlatPart::middle;
    f.color = texel(img, b, b);
    return f;
  }
  if (h < 3) return f;
  // A ramp: every row uniform, and every row within one step of 255 of the line between the
  // first and the last.
  const Vec4 top = texel(img, 0, 0), bottom = texel(img, 0, h - 1);
  for (int y = 0; y < h; ++y) {
    if (!uniformRegion(img, 0, y, w, y + 1)) return f;
    const Vec4 line = glm::mix(top, bottom, static_cast<float>(y) / static_cast<float>(h - 1));
    const Vec4 off = glm::abs(texel(img, 0, y) - line);
    if (std::max({off.r, off.g, off.b, off.a}) > 1.01f / 255.0f) return f;
  }
  f.part = FlatPart::ramp;
  f.top = top;
  f.bottom = bottom;
  return f;
}

bool flatShows(const FlatInfo& f, Vec2 uvMin, Vec2 uvMax, float step) {
  switch (f.part) {
    case FlatPart::none:
      return false;
    case FlatPart::whole:
    case FlatPart::ramp:  // each smaller level of a straight ramp is the same ramp
      return true;
    case FlatPart::middle: {
      // Filtered, a pixel reads half a texel about its point, and a level 2^n smaller for a
      // pixel 2^n texels wide: `step - 1` texels more of the border's side.
      const Vec2 size(static_cast<float>(f.width), static_cast<float>(f.height));
      const float reach = static_cast<float>(f.border) + std::max(0.0f, step - 1.0f);
      const Vec2 lo = uvMin * size, hi = uvMax * size;
      return lo.x >= reach && lo.y >= reach && hi.x <= size.x - reach && hi.y <= size.y - reach;
    }
  }
  return false;
}

Vec4 flatColorAt(const FlatInfo& f, Vec2 uv) {
  if (f.part != FlatPart::ramp) return f.color;
  const float row = uv.y * static_cast<float>(f.height) - 0.5f;  // texel centres at row + 0.5
  return glm::mix(f.top, f.bottom, row / static_cast<float>(std::max(1, f.height - 1)));
}

}  // namespace rf::engine::gl
