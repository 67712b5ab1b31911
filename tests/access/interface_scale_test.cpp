// The interface scale on every canvas, and the pages that shrink to fit it: a page laid out for
// the reference's room stays on screen at 150 %, a bar keeps its place at the top, and at the
// designed scale nothing moves.

#include <gtest/gtest.h>

#include "engine/ui/ui_fixture.h"
#include "platform/ui.h"

namespace rf::test {
namespace {

// A 1920 x 1080 canvas: a page that needs the whole room with a button near its top edge, a
// bar across the top with a button at its right end, and the same button on a page without a
// room.
constexpr const char* kPages = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080],
     "matchWidthOrHeight": 0.5}],
   "children": [
     {"name": "page", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0], "fitSize": [1920, 1080]}],
      "children": [{"name": "top", "components": [{"type": "RectTransform",
        "anchoredPosition": [0, 460], "sizeDelta": [200, 100]}]}]},
     {"name": "bare", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
      "children": [{"name": "bareTop", "components": [{"type": "RectTransform",
        "anchoredPosition": [0, 460], "sizeDelta": [200, 100]}]}]},
     {"name": "bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1],
        "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 130], "fitSize": [1920, 0]}],
      "children": [{"name": "barEnd", "components": [{"type": "RectTransform",
        "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5],
        "anchoredPosition": [-40, 0], "sizeDelta": [280, 100]}]}]}]}
]})";

class InterfaceScale : public UiFixture {
 protected:
  InterfaceScale() {
    screen_.w = 1600;
    screen_.h = 900;
    loadSceneText("pages", kPages);
  }
  ~InterfaceScale() override { setInterfaceScale(1); }
  Rect at(const char* name) { return object(name).getComponent<RectTransform>()->screenRect(); }
  static bool onScreen(const Rect& r) {
    return r.min.x >= -0.01f && r.min.y >= -0.01f && r.max.x <= 1600.01f && r.max.y <= 900.01f;
  }
};

TEST_F(InterfaceScale, AtTheDesignedScaleARoomChangesNothing) {
  EXPECT_EQ(at("top").min, at("bareTop").min);
  EXPECT_EQ(at("top").max, at("bareTop").max);
  EXPECT_NEAR(at("bar").size().y, 130 * 900.0f / 1080, 1e-3f);
}

TEST_F(InterfaceScale, At150PercentThePageShrinksToStayOnScreen) {
  setInterfaceScale(1.5f);
  EXPECT_FALSE(onScreen(at("bareTop"))) << "without a room it leaves the screen";
  EXPECT_TRUE(onScreen(at("top")));
  const Rect page = at("page");
  EXPECT_NEAR(page.min.x, 0, 0.01f);
  EXPECT_NEAR(page.max.y, 900, 0.01f) << "the page still covers its place";
  // The screen holds just the reference's room: the page looks as at 100 %.
  setInterfaceScale(1);
  const Rect designed = at("top");
  setInterfaceScale(1.5f);
  EXPECT_NEAR(at("top").min.y, designed.min.y, 0.01f);
}

TEST_F(InterfaceScale, ABarKeepsItsPlaceAtTheTopAndItsEndsOnScreen) {
  setInterfaceScale(1.5f);
  const Rect bar = at("bar");
  EXPECT_NEAR(bar.min.y, 0, 0.01f);
  EXPECT_NEAR(bar.size().x, 1600, 0.01f);
  EXPECT_NEAR(bar.size().y, 130 * 900.0f / 1080, 0.01f) << "the same height as at 100 %";
  EXPECT_TRUE(onScreen(at("barEnd")));
}

TEST_F(InterfaceScale, OnANarrowScreenTheDesignedLayoutStaysAt100Percent) {
  screen_.w = 1200;  // 4:3: the canvas is narrower than the page's room
  EXPECT_EQ(at("top").min, at("bareTop").min);
  // At 150 % the page grows, but never past the screen and never below its 100 % size.
  const float designed = at("top").size().x;
  setInterfaceScale(1.5f);
  EXPECT_GE(at("top").size().x, designed - 0.01f);
  EXPECT_LE(at("top").size().x, designed * 1.5f + 0.01f);
  EXPECT_TRUE(onScreen(at("top")));
}

TEST(InterfaceScaleValue, OutsideTheSaneBandIsTheDesignedSize) {
  setInterfaceScale(1.25f);
  EXPECT_FLOAT_EQ(interfaceScale(), 1.25f);
  setInterfaceScale(9);
  EXPECT_FLOAT_EQ(interfaceScale(), 1.0f);
  setInterfaceScale(0);
  EXPECT_FLOAT_EQ(interfaceScale(), 1.0f);
}

}  // namespace
}  // namespace rf::test
