/*
 * Checks the layout arithmetic from screen size to canvas scale, from anchors, pivot and scale to
 * rectangles in canvas units, and from there to screen pixels. The scale cases use a bare Canvas,
 * while the rectangle cases load a small JSON scene through the UI fixture and look objects up by
 * path. Canvas units have y pointing up from the lower-left corner; the last test covers the flip
 * to y-down pixels and rotation.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui_layout.h"
#include "ui_fixture.h"
#include "support/case_names.h"

namespace rf {
namespace {

struct ScalerCase {
  Vec2 screen;
  float match;
  float scale;
  // The screen size divided by the scale: 2160 x 1080 at 1.5 gives 1440 x 720. A zero-sized screen
  // expects scale 1, so no division by zero arises.
  Vec2 canvas;
};

class CanvasScaler : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(CanvasScaler, BlendsWidthAndHeightOnALogScale) {
  const ScalerCase& c = GetParam();
  Canvas canvas;
  canvas.referenceResolution = {1280, 720};
  canvas.matchWidthOrHeight = c.match;
  EXPECT_NEAR(canvas.scaleFactor(c.screen), c.scale, 1e-4f);
  // The tolerance is wider than for the scale because the expected sizes are rounded to two
  // decimals, as in 1357.62.
  EXPECT_NEAR(canvas.canvasSize(c.screen).x, c.canvas.x, 0.05f);
  EXPECT_NEAR(canvas.canvasSize(c.screen).y, c.canvas.y, 0.05f);
}

// 2160 x 1080 is 1.6875 times the reference wide and 1.5 times high; the blend at 0.5 is the
// geometric mean sqrt(1.6875 * 1.5).
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasScaler,
    ::testing::Values(ScalerCase{{1920, 1080}, 0.0f, 1.5f, {1280, 720}},
                      ScalerCase{{1920, 1080}, 1.0f, 1.5f, {1280, 720}},
                      ScalerCase{{1920, 1080}, 0.5f, 1.5f, {1280, 720}},
                      ScalerCase{{2160, 1080}, 0.0f, 1.6875f, {1280, 640}},
                      ScalerCase{{2160, 1080}, 1.0f, 1.5f, {1440, 720}},
                      ScalerCase{{2160, 1080}, 0.5f, 1.59099f, {1357.62f, 678.81f}},
                      ScalerCase{{0, 0}, 0.5f, 1.0f, {0, 0}}),
    test::namedBy([](const ScalerCase& c) {
      // The match value has to be part of the name: several rows share a screen size, and
      // GoogleTest needs unique names within a suite. A match of 0.5 is written as "50 percent".
      return std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)) + " match " +
             std::to_string(int(c.match * 100)) + " percent";
    }));

struct RectCase {
  const char* name;
  const char* subject;  // the object "s" (JSON), placed in a panel at (100, 50)-(900, 450)
  const char* path;     // below the panel
  Rect expected;        // canvas units
};

// The parameter comes in through WithParamInterface because UiFixture already brings the
// GoogleTest base class; TestWithParam would add a second one.
class RectLayout : public test::UiFixture, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectLayout, FollowsAnchorsPivotAndScale) {
  const RectCase& c = GetParam();
  // The screen equals the reference resolution set in the scene, so the canvas scale is 1 and the
  // canvas measures 1000 x 500. The panel stretches over it less 200 and 100, which leaves 800 x
  // 400 centred on (500, 250).
  screen_.w = 1000;
  screen_.h = 500;
  loadSceneText("s", std::string(R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas", "referenceResolution": [1000, 500]}], "children": [
      {"name": "panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [-200, -100]}], "children": [)") +
                             c.subject + "]}]}]}");
  const Rect r = object(std::string("Canvas/panel/") + c.path).getComponent<RectTransform>()
                     ->canvasRect();
  EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f) << c.name;
  EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f) << c.name;
  EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f) << c.name;
  EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f) << c.name;
}

// An edge is the anchor point plus anchoredPosition, less the pivot's share of the size. For the
// inset row the size is 800 - 20 by 400 - 40, or 780 x 360, centred on (510, 250), giving x 120 to
// 900 and y 70 to 430. In the nested row the default 100 x 100 box doubles to (400, 150)-(600,
// 350); the corner's 20 units also double, so it reaches from (560, 310) to (600, 350). The group
// has no RectTransform and must pass both the parent rectangle and the scale through.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        RectCase{"centred defaults",
                 R"({"name": "s", "components": [{"type": "RectTransform"}]})", "s",
                 {{450, 200}, {550, 300}}},
        RectCase{"stretched to the parent",
                 R"({"name": "s", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                     "anchorMax": [1, 1], "sizeDelta": [0, 0]}]})", "s",
                 {{100, 50}, {900, 450}}},
        RectCase{"stretched with an inset, moved right",
                 R"({"name": "s", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                     "anchorMax": [1, 1], "sizeDelta": [-20, -40], "anchoredPosition": [10, 0]}]})",
                 "s", {{120, 70}, {900, 430}}},
        RectCase{"lower-left pivot on the upper-right anchor",
                 R"({"name": "s", "components": [{"type": "RectTransform", "anchorMin": [1, 1],
                     "anchorMax": [1, 1], "pivot": [0, 0], "anchoredPosition": [-50, -60],
                     "sizeDelta": [40, 30]}]})", "s",
                 {{850, 390}, {890, 420}}},
        RectCase{"upper-right pivot on the lower-left anchor",
                 R"({"name": "s", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                     "anchorMax": [0, 0], "pivot": [1, 1], "anchoredPosition": [100, 80],
                     "sizeDelta": [60, 40]}]})", "s",
                 {{140, 90}, {200, 130}}},
        RectCase{"bar stretched along the bottom",
                 R"({"name": "s", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                     "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 10],
                     "sizeDelta": [0, 30]}]})", "s",
                 {{100, 60}, {900, 90}}},
        RectCase{"scaled about a lower-left pivot",
                 R"({"name": "s", "transform": {"scale": [0.5, 2, 0]}, "components": [
                     {"type": "RectTransform", "pivot": [0, 0]}]})", "s",
                 {{500, 250}, {550, 450}}},
        RectCase{"nested: a corner of a scaled box through a plain grouping object",
                 R"({"name": "box", "transform": {"scale": [2, 2, 1]}, "components": [
                     {"type": "RectTransform"}], "children": [{"name": "group", "children": [
                     {"name": "corner", "components": [{"type": "RectTransform",
                      "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                      "sizeDelta": [20, 20]}]}]}]})",
                 "box/group/corner", {{560, 310}, {600, 350}}}),
    test::byName);

class ScreenLayout : public test::UiFixture {};

// The expected pixels imply a scale of 1.5 from the canvas defaults. Canvas x 100 to 200 becomes
// 150 to 300, and y 50 to 150 becomes 75 to 225 from the bottom, which flips to 1080 - 225 = 855
// and 1080 - 75 = 1005.
TEST_F(ScreenLayout, ScreenRectIsCanvasTimesScaleWithYDownAndRotationTurnsAboutThePivot) {
  screen_.w = 1920;
  screen_.h = 1080;
  loadSceneText("s", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "e", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 50],
        "sizeDelta": [100, 100]}]}]}]})");
  auto rt = object("Canvas/e").getComponent<RectTransform>();
  EXPECT_EQ(rt->canvas(), object("Canvas").getComponent<Canvas>());
  const Rect r = rt->screenRect();
  EXPECT_FLOAT_EQ(r.min.x, 150);
  EXPECT_FLOAT_EQ(r.max.x, 300);
  EXPECT_FLOAT_EQ(r.min.y, 855);
  EXPECT_FLOAT_EQ(r.max.y, 1005);

  rt->rotateZ(90);
  // Rotations add up and wrap: 90 + 360 must read back as 90, not 450.
  rt->rotateZ(360);
  EXPECT_FLOAT_EQ(rt->zRotation, 90);
  EXPECT_FLOAT_EQ(rt->screenRect().min.y, 855) << "the rectangle itself ignores rotation";
  // The lower-right corner swings counter-clockwise about the lower-left pivot to above it.
  const Vec2 lowerRight = engine::screenCorners(*rt)[1];
  // The pivot sits at pixel (150, 1005) and the corner starts 150 pixels to its right, so a
  // quarter turn puts it 150 pixels higher, at y 855. A near comparison absorbs the rounding of
  // sine and cosine.
  EXPECT_NEAR(lowerRight.x, 150, 1e-3f);
  EXPECT_NEAR(lowerRight.y, 855, 1e-3f);
}

}  // namespace
}  // namespace rf
