#include "engine/render/gl/flat_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "support/case_names.h"

namespace rf::engine::gl {
namespace {

// What a bilinear lookup of level 0 gives at uv (clamped at the edges), for checking the flat
// colour against the picture itself.
Vec4 lookup(const SpriteImage& img, Vec2 uv) {
  const float x = std::clamp(uv.x * img.width - 0.5f, 0.0f, img.width - 1.0f);
  const float y = std::clamp(uv.y * img.height - 0.5f, 0.0f, img.height - 1.0f);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  auto at = [&](int px, int py) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(py) * img.width + px) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  };
  const float fx = x - x0, fy = y - y0;
  return glm::mix(glm::mix(at(x0, y0), at(x1, y0), fx), glm::mix(at(x0, y1), at(x1, y1), fx), fy);
}

// A case holds the recipe of its picture, which the test makes: the table is built at every start
// of the test program, whichever tests it runs.
struct PartCase {
  const char* name;
  const char* shape;
  int width, height;
  Color color;
  FlatPart part;
  int speckX = -1, speckY = -1;  // a texel whose red is flipped by 0x40, if any
};
void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

SpriteImage pictureOf(const PartCase& c) {
  SpriteImage img = makeShapeImage(c.shape, c.width, c.height, c.color);
  if (c.speckX >= 0) img.rgba[(static_cast<size_t>(c.speckY) * img.width + c.speckX) * 4] ^= 0x40;
  return img;
}

class FlatParts : public ::testing::TestWithParam<PartCase> {};

// Each kind of picture is found for what it is, and wherever a part is called flat its colour is
// what the picture shows there.
TEST_P(FlatParts, AreFoundAndShowThePicturesOwnColour) {
  const PartCase& c = GetParam();
  const SpriteImage image = pictureOf(c);
  const FlatInfo f = findFlatPart(image);
  ASSERT_EQ(f.part, c.part);
  for (float v = 0.02f; v < 1.0f; v += 0.07f)
    for (float u = 0.02f; u < 1.0f; u += 0.07f) {
      const Vec2 uv(u, v);
      if (!flatShows(f, uv, uv, 1.0f)) continue;
      const Vec4 want = lookup(image, uv), got = flatColorAt(f, uv);
      const Vec4 off = glm::abs(want - got);
      ASSERT_LE(std::max({off.r, off.g, off.b, off.a}), 1.01f / 255.0f) << "at " << u << ", " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FlatParts,
    ::testing::Values(
        PartCase{"one colour", "rect", 8, 8, {0.2f, 0.4f, 0.6f, 0.5f}, FlatPart::whole},
        PartCase{"framed panel", "roundRect", 64, 64, {1, 1, 1, 1}, FlatPart::middle},
        PartCase{"sky", "gradient", 64, 256, {0.4f, 0.6f, 0.9f, 1}, FlatPart::ramp},
        PartCase{"circle", "circle", 64, 64, {1, 1, 1, 1}, FlatPart::none},
        PartCase{"cloud", "cloud", 64, 32, {1, 1, 1, 1}, FlatPart::none},
        // One texel off in the middle, or off the line of a ramp: drawn as it is.
        PartCase{"panel with a speck", "roundRect", 64, 64, {1, 1, 1, 1}, FlatPart::none, 32, 32},
        PartCase{"sky with a speck",
                 "gradient",
                 64,
                 256,
                 {0.4f, 0.6f, 0.9f, 1},
                 FlatPart::none,
                 10,
                 100}),
    test::byName);

// In a framed panel only the middle is flat: a slice reaching into the border is sampled, and a
// minified one keeps further from it (its smaller levels blend the border in).
TEST(FlatFrame, OnlyTheMiddleWithTheFiltersReachIsFlat) {
  const SpriteImage img = makeShapeImage("roundRect", 64, 64, {1, 1, 1, 1});
  const FlatInfo f = findFlatPart(img);
  ASSERT_EQ(f.part, FlatPart::middle);
  const float b = static_cast<float>(img.border) / 64.0f;
  EXPECT_TRUE(flatShows(f, {b, b}, {1 - b, 1 - b}, 1.0f));   // the nine-slice middle, stretched
  EXPECT_TRUE(flatShows(f, {b, b}, {1 - b, 1 - b}, 0.25f));  // magnified 4x
  EXPECT_FALSE(flatShows(f, {0, 0}, {b, b}, 1.0f));          // a corner
  EXPECT_FALSE(flatShows(f, {b, 0}, {1 - b, b}, 1.0f));      // the top edge
  EXPECT_FALSE(flatShows(f, {b, b}, {1 - b, 1 - b}, 4.0f));  // shown at a quarter: levels blend in
  const float in = b + 4.0f / 64.0f;
  EXPECT_TRUE(flatShows(f, {in, in}, {1 - in, 1 - in}, 4.0f));
}

}  // namespace
}  // namespace rf::engine::gl
