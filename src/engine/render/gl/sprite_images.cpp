#include "engine/render/gl/sprite_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "engine/render/gl/text_layout.h"
#include "platform/content.h"

namespace rf::engine::gl {

namespace {

constexpr int kMaxSide = 2048;

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void warnOnce(const std::string& what) {
  static std::set<std::string> said;
  if (said.insert(what).second) std::fprintf(stderr, "render: %s\n", what.c_str());
}

bool insidePolygon(Vec2 p, const std::vector<Vec2>& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Whether a point (pixels, y up, origin lower left) of a w x h sprite lies on the shape.
using Inside = std::function<bool(Vec2 p)>;
// For a box of the sprite (lower and upper corner): 1 when every point of it lies on the shape,
// 0 when none does, -1 when it cannot tell. It may say -1 for any box; it says 0 or 1 only with a
// margin far above the rounding of Inside, so that a pixel it decides is drawn exactly as its
// samples would draw it.
using BoxTest = std::function<int(Vec2 lo, Vec2 hi)>;

struct ShapeTests {
  Inside inside;
  BoxTest box;
};

constexpr float kBoxMargin = 1e-3f;  // of the normalised distances compared below

// The least and greatest of dot(d, d) over the box d in [lo, hi].
Vec2 squaredDistanceRange(Vec2 lo, Vec2 hi) {
  const Vec2 nearest = glm::clamp(Vec2(0), lo, hi);
  const Vec2 farthest = glm::max(glm::abs(lo), glm::abs(hi));
  return {glm::dot(nearest, nearest), glm::dot(farthest, farthest)};
}

// dot(d, d) <= 1 with d = (p - c) / r, over a box of points p.
int ellipseBox(Vec2 lo, Vec2 hi, Vec2 c, Vec2 r) {
  const Vec2 range = squaredDistanceRange((lo - c) / r, (hi - c) / r);
  if (range.y < 1.0f - kBoxMargin) return 1;
  if (range.x > 1.0f + kBoxMargin) return 0;
  return -1;
}

ShapeTests shapeTests(const std::string& shape, float w, float h) {
  const Vec2 c(w * 0.5f, h * 0.5f);
  auto ellipse = [c](Vec2 p, Vec2 r) {
    const Vec2 d = (p - c) / r;
    return glm::dot(d, d) <= 1.0f;
  };
  if (shape == "circle")
    return {[=](Vec2 p) { return ellipse(p, c); },
            [=](Vec2 lo, Vec2 hi) { return ellipseBox(lo, hi, c, c); }};
  if (shape == "ring")
    return {[=](Vec2 p) { return ellipse(p, c) && !ellipse(p, c * 0.72f); },
            [=](Vec2 lo, Vec2 hi) {
              const int outer = ellipseBox(lo, hi, c, c), inner = ellipseBox(lo, hi, c, c * 0.72f);
              if (outer == 0 || inner == 1) return 0;
              return outer == 1 && inner == 0 ? 1 : -1;
            }};
  if (shape == "roundRect") {
    const float r = 0.25f * std::min(w, h);
    return {[=](Vec2 p) {
              const Vec2 q = glm::max(glm::abs(p - c) - (c - Vec2(r)), Vec2(0));
              return glm::dot(q, q) <= r * r;
            },
            [=](Vec2 lo, Vec2 hi) {
              // q grows with |p - c| on each axis: its extremes lie where |p - c| has its own
              // over the box. In units of r.
              const Vec2 dlo = (lo - c) / r, dhi = (hi - c) / r, inset = (c - Vec2(r)) / r;
              const Vec2 qNear = glm::max(glm::abs(glm::clamp(Vec2(0), dlo, dhi)) - inset, Vec2(0));
              const Vec2 qFar = glm::max(glm::max(glm::abs(dlo), glm::abs(dhi)) - inset, Vec2(0));
              if (glm::dot(qFar, qFar) < 1.0f - kBoxMargin) return 1;
              if (glm::dot(qNear, qNear) > 1.0f + kBoxMargin) return 0;
              return -1;
            }};
  }
  if (shape == "triangle")
    return {[=](Vec2 p) { return std::fabs(p.x - c.x) <= (1.0f - p.y / h) * c.x; }, nullptr};
  if (shape == "diamond")
    return {[=](Vec2 p) { return std::fabs(p.x - c.x) / c.x + std::fabs(p.y - c.y) / c.y <= 1.0f; },
            nullptr};
  if (shape == "star") {
    std::vector<Vec2> poly;
    for (int i = 0; i < 10; ++i) {
      const float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
      const float r = i % 2 ? 0.42f : 1.0f;
      poly.push_back(c + Vec2(std::cos(a) * c.x, std::sin(a) * c.y) * r);
    }
    return {[poly](Vec2 p) { return insidePolygon(p, poly); }, nullptr};
  }
  if (shape == "cloud") {
    // Laid out in a 2 x 1 box, stretched to the sprite: a bar and five puffs.
    static const std::array<glm::vec3, 5> puffs{{{0.55f, 0.40f, 0.27f},
                                                 {0.95f, 0.56f, 0.38f},
                                                 {1.40f, 0.46f, 0.31f},
                                                 {1.70f, 0.33f, 0.19f},
                                                 {0.30f, 0.30f, 0.17f}}};
    const Vec2 barLo(0.3f, 0.12f), barHi(1.75f, 0.38f);
    return {[=](Vec2 p) {
              const Vec2 q(p.x / w * 2.0f, p.y / h);
              if (q.x > barLo.x && q.x < barHi.x && q.y > barLo.y && q.y < barHi.y) return true;
              for (const auto& b : puffs)
                if (glm::dot(q - Vec2(b.x, b.y), q - Vec2(b.x, b.y)) <= b.z * b.z) return true;
              return false;
            },
            [=](Vec2 lo, Vec2 hi) {
              const Vec2 qlo(lo.x / w * 2.0f, lo.y / h), qhi(hi.x / w * 2.0f, hi.y / h);
              if (glm::all(glm::greaterThan(qlo, barLo + kBoxMargin)) &&
                  glm::all(glm::lessThan(qhi, barHi - kBoxMargin)))
                return 1;
              bool outside = glm::any(glm::lessThan(qhi, barLo - kBoxMargin)) ||
                             glm::any(glm::greaterThan(qlo, barHi + kBoxMargin));
              for (const auto& b : puffs) {
                const Vec2 range = squaredDistanceRange((qlo - Vec2(b.x, b.y)) / b.z,
                                                        (qhi - Vec2(b.x, b.y)) / b.z);
                if (range.y < 1.0f - kBoxMargin) return 1;
                outside = outside && range.x > 1.0f + kBoxMargin;
              }
              return outside ? 0 : -1;
            }};
  }
  return {};
}

SpriteImage blank(int w, int h) {
  SpriteImage img;
  img.width = w;
  img.height = h;
  img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  return img;
}

void setPixel(SpriteImage& img, int x, int y, Vec3 rgb, float a) {
  uint8_t* px = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
  px[0] = toByte(rgb.r);
  px[1] = toByte(rgb.g);
  px[2] = toByte(rgb.b);
  px[3] = toByte(a);
}

SpriteImage starField(int w, int h, const Color& tint) {
  SpriteImage img = blank(w, h);
  // The same sky every run: a fixed little generator.
  uint32_t s = 0x2545F491u;
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) / 16777216.0f;
  };
  std::vector<float> alpha(static_cast<size_t>(w) * h, 0.0f);
  const int count = std::max(1, w * h / 700);
  for (int i = 0; i < count; ++i) {
    const Vec2 at(next() * w, next() * h);
    const float r = 0.6f + 1.2f * next() * next();
    const float bright = 0.45f + 0.55f * next();
    for (int y = std::max(0, int(at.y - r - 1)); y <= std::min(h - 1, int(at.y + r + 1)); ++y)
      for (int x = std::max(0, int(at.x - r - 1)); x <= std::min(w - 1, int(at.x + r + 1)); ++x) {
        const float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - at);
        float& a = alpha[static_cast<size_t>(y) * w + x];
        a = std::max(a, bright * std::clamp(r + 0.5f - d, 0.0f, 1.0f));
      }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      setPixel(img, x, y, Vec3(tint.r, tint.g, tint.b),
               alpha[static_cast<size_t>(y) * w + x] * tint.a);
  return img;
}

}  // namespace

SpriteImage whiteImage() {
  SpriteImage img;
  img.width = img.height = 2;
  img.rgba.assign(16, 255);
  return img;
}

SpriteImage makeShapeImage(const std::string& shape, int width, int height, const Color& tint,
                           ShapeSampling sampling) {
  const int w = std::clamp(width, 1, kMaxSide), h = std::clamp(height, 1, kMaxSide);
  const Vec3 rgb(tint.r, tint.g, tint.b);
  SpriteImage img = blank(w, h);
  if (shape == "stars") return starField(w, h, tint);
  if (shape == "gradient" || shape == "softCircle") {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float v = 1.0f - (y + 0.5f) / h;  // 1 at the top
        if (shape == "gradient") {
          setPixel(img, x, y, glm::mix(rgb, Vec3(1), (1.0f - v) * 0.55f), tint.a);
        } else {
          const Vec2 d = (Vec2(x + 0.5f, y + 0.5f) / Vec2(w, h) - 0.5f) * 2.0f;
          const float fall = std::clamp(1.0f - glm::length(d), 0.0f, 1.0f);
          setPixel(img, x, y, rgb, fall * fall * (3 - 2 * fall) * tint.a);
        }
      }
    return img;
  }
  ShapeTests tests = shapeTests(shape, static_cast<float>(w), static_cast<float>(h));
  if (!tests.inside) {
    if (shape != "rect") warnOnce("unknown sprite shape '" + shape + "', drawn as a rect");
    tests.inside = [](Vec2) { return true; };
    tests.box = [](Vec2, Vec2) { return 1; };
  }
  if (sampling == ShapeSampling::everyPixel) tests.box = nullptr;
  // 4 x 4 samples per pixel: smooth edges without a distance function per shape. A block of
  // pixels, or else a pixel, that lies wholly on or off the shape is not sampled (a 256 x 128
  // cloud took 3 ms sampled whole).
  constexpr int kSamples = 4, kBlock = 8;
  const bool cloud = shape == "cloud";
  // A pixel takes one of 17 coverages, and a row one shade: the bytes of each are worked out
  // once (with the same arithmetic as setPixel), not per pixel.
  std::array<uint8_t, kSamples * kSamples + 1> alphaOf;
  for (int hits = 0; hits <= kSamples * kSamples; ++hits)
    alphaOf[static_cast<size_t>(hits)] =
        toByte(static_cast<float>(hits) / (kSamples * kSamples) * tint.a);
  std::vector<std::array<uint8_t, 3>> rowColour(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const float py = static_cast<float>(h - 1 - y);
    const Vec3 c = rgb * (cloud ? 0.84f + 0.16f * (py / h) : 1.0f);
    rowColour[static_cast<size_t>(y)] = {toByte(c.r), toByte(c.g), toByte(c.b)};
  }
  for (int by = 0; by < h; by += kBlock)
    for (int bx = 0; bx < w; bx += kBlock) {
      const int ey = std::min(h, by + kBlock), ex = std::min(w, bx + kBlock);
      // Rows run down the picture, the shape's y up: rows by..ey-1 are y from h - ey to h - by.
      const int block = tests.box ? tests.box(Vec2(bx, h - ey), Vec2(ex, h - by)) : -1;
      for (int y = by; y < ey; ++y)
        for (int x = bx; x < ex; ++x) {
          const float py = static_cast<float>(h - 1 - y);  // y up
          int known = block;
          if (known < 0 && tests.box) known = tests.box(Vec2(x, py), Vec2(x + 1, py + 1));
          int hits = known * kSamples * kSamples;
          if (known < 0) {
            hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
              for (int sx = 0; sx < kSamples; ++sx)
                hits += tests.inside(Vec2(x + (sx + 0.5f) / kSamples, py + (sy + 0.5f) / kSamples));
          }
          uint8_t* px = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
          const auto& colour = rowColour[static_cast<size_t>(y)];
          px[0] = colour[0];
          px[1] = colour[1];
          px[2] = colour[2];
          px[3] = alphaOf[static_cast<size_t>(hits)];
        }
    }
  if (shape == "roundRect") img.border = static_cast<int>(std::ceil(0.25f * std::min(w, h))) + 1;
  return img;
}

SpriteImage makeSpriteImage(const Sprite& sprite, TextEngine& text) {
  const int w = std::clamp(static_cast<int>(sprite.pixelSize.x), 1, kMaxSide);
  const int h = std::clamp(static_cast<int>(sprite.pixelSize.y), 1, kMaxSide);
  if (!sprite.file.empty()) {
    const std::string path = (assetsDir() / sprite.file).string();
    int iw = 0, ih = 0, n = 0;
    if (stbi_uc* data = stbi_load(path.c_str(), &iw, &ih, &n, 4)) {
      SpriteImage img;
      img.width = iw;
      img.height = ih;
      img.rgba.assign(data, data + static_cast<size_t>(iw) * ih * 4);
      stbi_image_free(data);
      return img;
    }
    warnOnce("cannot read the sprite picture " + sprite.file + ": " + stbi_failure_reason());
    return makeShapeImage("rect", 2, 2, Color{1, 0, 1, 1});
  }
  if (!sprite.icon.empty()) {
    const int side = std::min(w, h);
    std::vector<uint8_t> icon = text.iconImage(sprite.icon, side);
    if (icon.empty()) {
      warnOnce("no icon '" + sprite.icon + "' in the icon font");
      return makeShapeImage("rect", 2, 2, Color{1, 0, 1, 1});
    }
    SpriteImage img = blank(w, h);
    const int ox = (w - side) / 2, oy = (h - side) / 2;
    // The glyph's 256 coverages as alpha bytes, worked out once as setPixel would.
    std::array<uint8_t, 256> alphaOf;
    for (int a = 0; a < 256; ++a)
      alphaOf[static_cast<size_t>(a)] = toByte(a / 255.0f * sprite.tint.a);
    const uint8_t r = toByte(sprite.tint.r), g = toByte(sprite.tint.g), b = toByte(sprite.tint.b);
    for (int y = 0; y < side; ++y) {
      uint8_t* px = &img.rgba[(static_cast<size_t>(oy + y) * w + ox) * 4];
      const uint8_t* in = &icon[static_cast<size_t>(y) * side * 4];
      for (int x = 0; x < side; ++x, px += 4, in += 4) {
        px[0] = r;
        px[1] = g;
        px[2] = b;
        px[3] = alphaOf[in[3]];
      }
    }
    return img;
  }
  return makeShapeImage(sprite.shape, w, h, sprite.tint);
}

}  // namespace rf::engine::gl
