/*
 * Builds the interface's draw list from small scenes written as JSON and checks its geometry
 * without drawing it. The list holds vertices in screen pixels, elements that each own a range of
 * them, and batches over the same vertices; order in the list is drawing order, so a later element
 * covers an earlier one. The tests read positions back from those ranges and compare them with the
 * hit test, with fill amounts and with the rotated badge. The focus ring is appended to a finished
 * list and has to come last.
 */
#include "engine/render/gl/ui_draw.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/ui_fixture.h"
#include "support/case_names.h"

namespace rf::engine::gl {
namespace {

class UiDrawing : public test::UiFixture {
 protected:
  UiDrawList draw() {
    // The callback stands in for loaded pictures: whatever sprite is asked about, it reports 64 by
    // 64 pixels and no border.
    return buildUiDrawList(world_, Vec2(screen_.w, screen_.h), text_, [](const Sprite*) {
      return SpriteMetrics{64, 64, 0};
    });
  }
  // The element drawn last whose triangles cover `p` (screen pixels).
  static const Object* topmostAt(const UiDrawList& list, Vec2 p) {
    // Every covering triangle overwrites the result, so the last element in the list wins, as it
    // does on screen. Null means that nothing covers the point.
    const Object* top = nullptr;
    for (const UiElement& e : list.elements)
      for (size_t i = e.firstVertex; i + 2 < e.firstVertex + e.vertexCount; i += 3) {
        const Vec2 a = list.vertices[i].position, b = list.vertices[i + 1].position,
                   c = list.vertices[i + 2].position;
        // Twice the signed area of the triangle u, v, w; its sign tells on which side of the line
        // from u to v the point w lies.
        auto side = [](Vec2 u, Vec2 v, Vec2 w) {
          return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
        };
        const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        // The point is outside only when the signs are mixed, so either winding works and a point
        // on an edge counts as covered. For corners (0,0), (4,0), (0,4), the point (1,1) gives 4,
        // 8, 4 and is inside, while (3,3) gives 12, -8, 12 and is outside.
        if (!((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0))) top = e.object;
      }
    return top;
  }
  static Rect bounds(const UiDrawList& list, const UiElement& e) {
    // The rectangle starts inside out, so the first vertex sets both corners. An element without
    // vertices would return it that way.
    Rect r{Vec2(1e9f), Vec2(-1e9f)};
    for (size_t i = e.firstVertex; i < e.firstVertex + e.vertexCount; ++i) {
      r.min = glm::min(r.min, list.vertices[i].position);
      r.max = glm::max(r.max, list.vertices[i].position);
    }
    return r;
  }
  TextEngine text_;
};

// Two canvases: the one later in the scene draws first because its sorting order is lower; in
// each, later siblings and children cover earlier ones; a rotated badge and a hidden panel.
constexpr const char* kLayers = R"({"objects": [
  {"name": "top", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortingOrder": 5}],
   "children": [
     {"name": "popup", "components": [
       {"type": "RectTransform", "anchoredPosition": [200, 0], "sizeDelta": [300, 300]},
       {"type": "Image", "color": "#FF0000"}]}]},
  {"name": "base", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
     {"name": "back", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image", "color": "#202020"}]},
     {"name": "button", "components": [
       {"type": "RectTransform", "sizeDelta": [400, 200]},
       {"type": "Image", "color": "#00FF00"}, {"type": "UiButton"}],
      "children": [
        {"name": "badge", "components": [
          {"type": "RectTransform", "anchoredPosition": [150, 0], "sizeDelta": [80, 80], "zRotation": 45},
          {"type": "Image", "color": "#0000FF"}]}]},
     {"name": "hidden", "active": false, "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image", "color": "#FFFFFF"}]}]}
]})";

TEST_F(UiDrawing, WhatIsDrawnOnTopIsWhatATouchReaches) {
  loadSceneText("layers", kLayers);
  const UiDrawList list = draw();
  std::vector<std::string> order;
  for (const UiElement& e : list.elements) order.push_back(e.object->name());
  // The inactive panel is missing from the list altogether, although it comes last in its canvas
  // and would cover the whole screen.
  EXPECT_EQ(order, (std::vector<std::string>{"back", "button", "badge", "popup"}));

  // Probe a grid of points: the topmost drawn widget and the hit test always agree.
  for (int y = 10; y < 720; y += 23)
    for (int x = 10; x < 1280; x += 37) {
      // The popup spans 690 to 990 across and lies over the whole badge, so at those points only
      // the order of the canvases decides the answer.
      const Vec2 p(x, y);
      const Object* drawn = topmostAt(list, p);
      ASSERT_EQ(drawn, ui_.hitTest(p))
          << "at " << x << "," << y << " drawn " << (drawn ? drawn->name() : "nothing");
    }
}

TEST_F(UiDrawing, RotatedChildTurnsAboutItsPivot) {
  loadSceneText("layers", kLayers);
  const UiDrawList list = draw();
  const UiElement* badge = nullptr;
  for (const UiElement& e : list.elements)
    if (e.object->name() == "badge") badge = &e;
  ASSERT_NE(badge, nullptr);
  // The bounds come from the vertices, not from what is visible, so the popup over the badge does
  // not matter here.
  const Rect r = bounds(list, *badge);
  // 80 x 80 turned by 45 degrees spans 80 * sqrt(2) across, centred at (640 + 150, 360).
  EXPECT_NEAR(r.size().x, 113.1f, 0.5f);
  EXPECT_NEAR(r.center().x, 790, 0.5f);
  EXPECT_NEAR(r.center().y, 360, 0.5f);
}

struct FillCase {
  const char* name;
  // Zero draws the whole image, 1 fills horizontally, 2 vertically and 3 radially, as the cases
  // below use it.
  int method;
  float amount;
  float width, height;  // of the drawn area, screen pixels
  float left;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ImageFills : public UiDrawing, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFills, DrawOnlyTheFilledPart) {
  const FillCase& c = GetParam();
  // The bar is 400 by 100 in the middle of a 1280 by 720 canvas, so it spans 440 to 840 across;
  // the expected left edges follow from that.
  loadSceneText("fill", std::string(R"({"objects": [{"name": "c", "components": [{"type": "Canvas",
      "referenceResolution": [1280, 720]}], "children": [{"name": "bar", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 100]},
      {"type": "Image", "fillMethod": )") +
                            std::to_string(c.method) + R"(, "fillAmount": )" +
                            std::to_string(c.amount) + "}]}]}]}");
  const UiDrawList list = draw();
  // A width of zero marks a case that must leave no element at all. Returning here also keeps the
  // code below from reading elements[0] of an empty list.
  if (c.width == 0) {
    EXPECT_TRUE(list.elements.empty());
    return;
  }
  ASSERT_EQ(list.elements.size(), 1u);
  const Rect r = bounds(list, list.elements[0]);
  // This measures the outline, not the area: three quarters of a radial fill still reach all four
  // sides, so that case expects the full 400 by 100.
  EXPECT_NEAR(r.size().x, c.width, 0.01f);
  EXPECT_NEAR(r.size().y, c.height, 0.01f);
  EXPECT_NEAR(r.min.x, c.left, 0.01f);
}

// Without a fill method the amount of 0.3 has no effect, and an amount of 1.5 draws no more than
// the full bar.
INSTANTIATE_TEST_SUITE_P(Fills, ImageFills,
                         ::testing::Values(FillCase{"none", 0, 0.3f, 400, 100, 440},
                                           FillCase{"horizontalHalf", 1, 0.5f, 200, 100, 440},
                                           FillCase{"horizontalEmpty", 1, 0, 0, 0, 0},
                                           FillCase{"horizontalOverfull", 1, 1.5f, 400, 100, 440},
                                           FillCase{"verticalQuarter", 2, 0.25f, 400, 25, 440},
                                           // Clockwise from twelve o'clock: the right half.
                                           FillCase{"radialHalf", 3, 0.5f, 200, 100, 640},
                                           FillCase{"radialThreeQuarters", 3, 0.75f, 400, 100,
                                                    440}),
                         test::byName);

TEST_F(UiDrawing, DisabledCanvasAndDisabledImageDrawNothing) {
  loadSceneText("layers", kLayers);
  // Switching off an image removes only that element, so the badge below the button is still
  // drawn; switching off a canvas removes everything under it, here the popup.
  object("button").getComponent<Image>()->setEnabled(false);
  object("top").getComponent<Canvas>()->setEnabled(false);
  std::vector<std::string> order;
  // Looping over a member of the returned list is sound: the loop's reference binds to part of the
  // temporary and keeps the whole list alive until the loop ends.
  for (const UiElement& e : draw().elements) order.push_back(e.object->name());
  EXPECT_EQ(order, (std::vector<std::string>{"back", "badge"}));
}

TEST_F(UiDrawing, TheFocusRingGoesRoundTheRectangleOverEverythingAndCoversNoneOfIt) {
  loadSceneText("layers", kLayers);
  UiDrawList list = draw();
  // Vertices from this index on belong to the ring, which lets the checks below ignore the scene's
  // own triangles.
  const size_t before = list.vertices.size();
  // This is the button's rectangle: 400 by 200 around the screen's centre at (640, 360).
  const Rect around{{440, 260}, {840, 460}};
  appendFocusRing(list, around, Vec2(1280, 720));
  ASSERT_GT(list.vertices.size(), before);
  EXPECT_EQ(list.batches.back().texture, UiTexture{}) << "untextured";
  // The last batch must reach the end of the vertices; otherwise part of the ring would not be
  // drawn.
  EXPECT_EQ(list.batches.back().first + list.batches.back().count, list.vertices.size());

  // Whether the ring's triangles cover `p`.
  auto ringAt = [&](Vec2 p) {
    for (size_t i = before; i + 2 < list.vertices.size(); i += 3) {
      // The same sign test as in topmostAt, but any one covering triangle settles the answer.
      const Vec2 a = list.vertices[i].position, b = list.vertices[i + 1].position,
                 c = list.vertices[i + 2].position;
      auto side = [](Vec2 u, Vec2 v, Vec2 w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
      };
      const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
      if (!((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0))) return true;
    }
    return false;
  };
  const Vec2 mid = around.center();
  // The three groups of points bound the line's place and thickness: it covers points 5 pixels
  // outside each side, leaves points 1 pixel inside free, and has ended by 30 pixels out, as at
  // 230 below the lower edge of 260.
  for (const Vec2 out : {Vec2(mid.x, 255), Vec2(mid.x, 465), Vec2(435, mid.y), Vec2(845, mid.y)})
    EXPECT_TRUE(ringAt(out)) << "just outside at " << out.x << ", " << out.y;
  for (const Vec2 in : {mid, Vec2(mid.x, 261), Vec2(mid.x, 459), Vec2(441, mid.y), Vec2(839, mid.y)})
    EXPECT_FALSE(ringAt(in)) << "inside at " << in.x << ", " << in.y;
  for (const Vec2 far : {Vec2(mid.x, 230), Vec2(870, mid.y)})
    EXPECT_FALSE(ringAt(far)) << "a thin line, not a slab: " << far.x << ", " << far.y;
}

}  // namespace
}  // namespace rf::engine::gl
