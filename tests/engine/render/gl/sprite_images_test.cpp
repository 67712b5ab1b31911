/*
 * Checks the pixels made for sprites on the CPU side. The listed shapes are drawn at a known size,
 * and the share of the picture they cover, weighted by alpha, is held against the area geometry
 * gives. The same list then drives a second test, which draws each shape with the default sampling
 * and again with every pixel sampled and wants identical bytes. Single tests cover the cloud, the
 * gradient's colours, the nine-slice border, an icon and the placeholders.
 */
#include "engine/render/gl/sprite_images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "engine/render/gl/text_layout.h"
#include "engine/render/render_module.h"
#include "support/case_names.h"

namespace rf::engine::gl {
namespace {

// Share of the picture covered, alpha weighted.
double coverage(const SpriteImage& img) {
  double sum = 0;
  // Alpha is the fourth byte of each RGBA pixel, so the walk starts at 3 and steps by 4.
  for (size_t i = 3; i < img.rgba.size(); i += 4) sum += img.rgba[i] / 255.0;
  return sum / (img.width * img.height);
}

struct ImageCase {
  const char* name;  // of the shape
  double coverage;  // of the ideal shape in its square
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ShapeImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ShapeImages, CoverWhatTheShapeCovers) {
  // The tint's alpha is 1 so that coverage measures the shape alone; an alpha of 0.5 would halve
  // every expected value.
  const SpriteImage img = makeShapeImage(GetParam().name, 128, 128, Color{1, 0.5f, 0, 1});
  ASSERT_EQ(img.rgba.size(), 128u * 128u * 4u);
  EXPECT_NEAR(coverage(img), GetParam().coverage, 0.01);
}

constexpr double kPi = 3.14159265358979323846;

// The ring's hole has 0.72 of the outer radius, which leaves 0.785 * (1 - 0.518), about 0.378. A
// name that is no shape is expected to fill the square just as rect does.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeImages,
    ::testing::Values(ImageCase{"rect", 1.0}, ImageCase{"circle", kPi / 4},
                      ImageCase{"ring", kPi / 4 * (1 - 0.72 * 0.72)}, ImageCase{"diamond", 0.5},
                      ImageCase{"triangle", 0.5},
                      // Corners of radius a quarter side: 1 - (4 - pi) r^2 with r = 0.25.
                      ImageCase{"roundRect", 1 - (4 - kPi) / 16}, ImageCase{"unknownShape", 1.0}),
    test::byName);

// Sampling only the pixels an edge crosses draws every shape exactly as sampling all of them,
// on sizes odd and even, wide and tall (the cloud is laid out in a stretched box).
TEST_P(ShapeImages, EdgeSamplingDrawsTheSamePixelsAsSamplingEveryPixel) {
  for (const auto& [w, h] : {std::pair{128, 128}, {256, 128}, {37, 91}, {3, 2}, {300, 61}}) {
    const Color tint{0.2f, 0.7f, 1.0f, 0.9f};
    const SpriteImage fast = makeShapeImage(GetParam().name, w, h, tint);
    const SpriteImage every =
        makeShapeImage(GetParam().name, w, h, tint, ShapeSampling::everyPixel);
    // Whole buffers are compared without tolerance, so one edge pixel rounded differently is
    // enough to fail.
    EXPECT_EQ(fast.rgba, every.rgba) << w << " x " << h;
  }
}

TEST(SpriteImage, EdgeSamplingDrawsTheCloudAsSamplingEveryPixel) {
  for (const auto& [w, h] : {std::pair{256, 128}, {46, 23}, {97, 64}})
    EXPECT_EQ(makeShapeImage("cloud", w, h, Color{1, 1, 1, 1}).rgba,
              makeShapeImage("cloud", w, h, Color{1, 1, 1, 1}, ShapeSampling::everyPixel).rgba)
        << w << " x " << h;
}

TEST(SpriteImage, TintIsBakedInAndGradientFadesToAPalerBottom) {
  const SpriteImage img = makeShapeImage("gradient", 4, 64, Color{0, 0, 1, 1});
  const uint8_t* top = &img.rgba[0];
  // Row 63 of a picture 4 pixels wide, at 4 bytes a pixel, starts at byte 1008: the first pixel of
  // the last row.
  const uint8_t* bottom = &img.rgba[(63 * 4) * 4];
  EXPECT_LT(top[0], 10);
  EXPECT_GT(top[2], 245);
  EXPECT_GT(bottom[0], 120) << "towards white";
  EXPECT_EQ(bottom[3], 255);
}

TEST(SpriteImage, RoundRectIsNineSlicedSoCornersKeepTheirSize) {
  // The corner radius is a quarter of the side, 16 here, so the border has to be larger than that
  // for the whole curve to stay in the unstretched corner.
  EXPECT_GT(makeShapeImage("roundRect", 64, 64, Color{}).border, 16);
  EXPECT_EQ(makeShapeImage("rect", 64, 64, Color{}).border, 0);
}

TEST(SpriteImage, IconComesFromTheIconFontAndAMissingPictureIsShownNotFatal) {
  if (!std::filesystem::exists(kIconFontFile)) GTEST_SKIP() << "the icon font is not installed";
  TextEngine text;
  Sprite icon;
  icon.icon = "home";
  icon.pixelSize = Vec2(64, 64);
  const SpriteImage home = makeSpriteImage(icon, text);
  EXPECT_EQ(home.width, 64);
  EXPECT_GT(coverage(home), 0.2);
  // Between these bounds the picture is neither empty nor a filled block.
  EXPECT_LT(coverage(home), 0.8);

  icon.icon = "no_such_icon";
  const SpriteImage missing = makeSpriteImage(icon, text);
  EXPECT_GT(missing.width, 0) << "drawn as a placeholder";
  Sprite file;
  file.file = "sprites/none.png";
  EXPECT_GT(makeSpriteImage(file, text).width, 0);
}

}  // namespace
}  // namespace rf::engine::gl
