// Keyboard and pad focus: the arrows walk the widgets a finger could touch, Enter presses the
// focused one, and a bound key still presses its own widget first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/dump.h"
#include "engine/app/key_bindings.h"
#include "engine/ui/ui_fixture.h"
#include "support/case_names.h"

namespace rf::engine {
namespace {

// Counts presses and releases as the game's touch button receives them. Like that button it
// can take itself out of touch hits while it is held.
class focusProbe final : public Component, public PointerDownHandler, public PointerUpHandler {
  RF_COMPONENT(focusProbe)
 public:
  bool isGameComponent() const override { return false; }
  void onPointerDown(const PointerEvent&) override {
    ++downs;
    if (outOfHitsWhileHeld) setTarget(false);
  }
  void onPointerUp(const PointerEvent&) override {
    ++ups;
    if (outOfHitsWhileHeld) setTarget(true);
  }
  void setTarget(bool on) { object().getComponent<Image>()->raycastTarget = on; }
  int downs = 0, ups = 0;
  bool outOfHitsWhileHeld = false;
};

// A 3 x 3 grid on a 1280 x 720 screen, rows at screen y 160, 360, 560 and columns at x 340, 640,
// 940 (r1c1 sits at the centre); r2c0 is the engine's button, the others touch buttons. Between
// the middle one and its four neighbours lie widgets no finger can reach: a hidden page's
// button (right), a button that is not interactable (left), a covered one (up) and one whose
// image takes no touches (down). `side` stands right of the grid, between the first two rows.
constexpr const char* kGrid = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
     {"name": "r0c0", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 200],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "r0c1", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "r0c2", "components": [{"type": "RectTransform", "anchoredPosition": [300, 200],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "r1c0", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "r1c1", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "r1c2", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "r2c0", "components": [{"type": "RectTransform", "anchoredPosition": [-300, -200],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "UiButton"}]},
     {"name": "r2c1", "components": [{"type": "RectTransform", "anchoredPosition": [0, -200],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "r2c2", "components": [{"type": "RectTransform", "anchoredPosition": [300, -200],
       "sizeDelta": [120, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "side", "components": [{"type": "RectTransform", "anchoredPosition": [560, 100],
       "sizeDelta": [80, 80]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "page", "active": false, "components": [{"type": "RectTransform"}], "children": [
       {"name": "hidden", "components": [{"type": "RectTransform", "anchoredPosition": [150, 0],
         "sizeDelta": [60, 60]}, {"type": "Image"}, {"type": "focusProbe"}]}]},
     {"name": "inactive", "components": [{"type": "RectTransform", "anchoredPosition": [-150, 0],
       "sizeDelta": [60, 60]}, {"type": "Image"}, {"type": "UiButton", "interactable": false}]},
     {"name": "covered", "components": [{"type": "RectTransform", "anchoredPosition": [0, 100],
       "sizeDelta": [120, 40]}, {"type": "Image"}, {"type": "focusProbe"}]},
     {"name": "cover", "components": [{"type": "RectTransform", "anchoredPosition": [0, 100],
       "sizeDelta": [140, 60]}, {"type": "Image"}]},
     {"name": "untouchable", "components": [{"type": "RectTransform",
       "anchoredPosition": [0, -100], "sizeDelta": [60, 60]}, {"type": "Image",
       "raycastTarget": false}, {"type": "focusProbe"}]}]}
]})";

class KeyFocusTest : public test::UiFixture {
 protected:
  KeyFocusTest() {
    registerComponentType<focusProbe>();
    keyBindings().clear();
    keyBindings().attach(&ui_);
    loadSceneText("grid", kGrid);
  }
  ~KeyFocusTest() override {
    keyBindings().clear();
    keyBindings().attach(nullptr);
  }

  // A key pressed and let go; what the press returned.
  bool tap(const char* key) {
    const bool acted = keyBindings().key(world_, key, true);
    keyBindings().key(world_, key, false);
    return acted;
  }
  std::string focused() const {
    const Object* o = keyBindings().focus();
    return o ? o->name() : "(none)";
  }
  focusProbe& probe(std::string_view name) { return *object(name).getComponent<focusProbe>(); }
};

struct WalkCase {
  const char* name;
  std::vector<const char*> keys;  // after the first arrow has put the focus on r1c1
  const char* ends;
};

class FocusWalk : public KeyFocusTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(FocusWalk, GoesToTheNearestReachableWidgetThatWay) {
  ASSERT_TRUE(tap("DOWN"));
  ASSERT_EQ(focused(), "r1c1") << "the first arrow only shows the focus, nearest the centre";
  for (const char* k : GetParam().keys) tap(k);
  EXPECT_EQ(focused(), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusWalk,
    ::testing::Values(
        WalkCase{"right past a hidden page's button", {"RIGHT"}, "r1c2"},
        WalkCase{"left past a button that is not interactable", {"LEFT"}, "r1c0"},
        WalkCase{"up past a covered button", {"UP"}, "r0c1"},
        WalkCase{"down past an image that takes no touches", {"DOWN"}, "r2c1"},
        WalkCase{"the engine's button counts", {"DOWN", "LEFT"}, "r2c0"},
        WalkCase{"no wrapping at the edge", {"UP", "UP", "UP"}, "r0c1"},
        WalkCase{"the row first, then off it", {"UP", "RIGHT", "RIGHT"}, "side"},
        WalkCase{"an even choice goes to the one above", {"UP", "RIGHT", "RIGHT", "LEFT"}, "r0c2"},
        WalkCase{"right off the grid", {"RIGHT", "RIGHT"}, "side"},
        // r1c2 is nearer, but 260 pixels aside for 100 down; r2c1 is 560 aside for 300.
        WalkCase{"a steep step aside is not that way", {"RIGHT", "RIGHT", "DOWN"}, "r2c2"},
        WalkCase{"and back along the row", {"RIGHT", "LEFT", "LEFT"}, "r1c0"}),
    test::namedBy([](const WalkCase& c) { return std::string(c.name); }));

TEST_F(KeyFocusTest, EnterPressesTheFocusedWidgetDownOnPressAndUpOnRelease) {
  EXPECT_FALSE(tap("RETURN")) << "Enter starts no focus";
  EXPECT_EQ(focused(), "(none)");
  tap("UP");  // r1c1

  // The game's button takes itself out of touch hits while held, and keeps the focus.
  probe("r1c1").outOfHitsWhileHeld = true;
  EXPECT_TRUE(keyBindings().key(world_, "RETURN", true));
  EXPECT_EQ(probe("r1c1").downs, 1);
  EXPECT_EQ(probe("r1c1").ups, 0);
  keyBindings().refreshFocus();
  EXPECT_EQ(focused(), "r1c1");
  EXPECT_TRUE(keyBindings().key(world_, "RETURN", false));
  EXPECT_EQ(probe("r1c1").ups, 1);

  // The keypad's Enter and Space (the pad's A) press it too.
  tap("KP_ENTER");
  tap("SPACE");
  EXPECT_EQ(probe("r1c1").downs, 3);
  EXPECT_EQ(probe("r1c1").ups, 3);

  // The engine's button clicks on the release, as under a finger.
  int clicks = 0;
  UiButton* b = object("r2c0").getComponent<UiButton>();
  b->onClick.addListener(*b, [&clicks] { ++clicks; });
  tap("DOWN");
  tap("LEFT");
  ASSERT_EQ(focused(), "r2c0");
  keyBindings().key(world_, "RETURN", true);
  EXPECT_EQ(clicks, 0);
  keyBindings().key(world_, "RETURN", false);
  EXPECT_EQ(clicks, 1);
}

TEST_F(KeyFocusTest, ABoundKeyPressesItsWidgetWhereAFingerCouldAndNavigatesElsewhere) {
  keyBindings().bind("LEFT", {"r0c0"});
  tap("UP");  // focus on r1c1
  EXPECT_TRUE(tap("LEFT"));
  EXPECT_EQ(probe("r0c0").downs, 1);
  EXPECT_EQ(probe("r0c0").ups, 1);
  EXPECT_EQ(focused(), "(none)") << "pressing through a binding is playing: the focus goes";

  object("r0c0").setActive(false);
  EXPECT_TRUE(tap("LEFT"));
  EXPECT_EQ(focused(), "r1c1") << "out of reach, the key starts the focus instead";
  tap("LEFT");
  EXPECT_EQ(focused(), "r1c0");
  EXPECT_EQ(probe("r0c0").downs, 1);
}

TEST_F(KeyFocusTest, AFocusedWidgetThatCannotBeReachedPassesTheFocusToTheNearestOne) {
  tap("RIGHT");
  tap("RIGHT");
  ASSERT_EQ(focused(), "r1c2");
  object("r1c2").setActive(false);
  keyBindings().refreshFocus();
  // r0c2 and r2c2 are both 200 pixels away; the one above takes it.
  EXPECT_EQ(focused(), "r0c2");
  // The player did not put it there: Space (the pad's A, mashed in flight) leaves it alone,
  // Enter presses it, and once an arrow has moved the ring Space presses again.
  EXPECT_FALSE(tap("SPACE"));
  EXPECT_EQ(probe("r0c2").downs, 0);
  EXPECT_TRUE(tap("RETURN"));
  EXPECT_EQ(probe("r0c2").downs, 1);
  tap("LEFT");
  tap("RIGHT");
  EXPECT_TRUE(tap("SPACE"));
  EXPECT_EQ(probe("r0c2").downs, 2);

  // Covered is unreachable as well: side is 280 pixels away, r0c1 300 (r1c2 is still hidden).
  object("cover").getComponent<RectTransform>()->anchoredPosition = Vec2(300, 200);
  keyBindings().refreshFocus();
  EXPECT_EQ(focused(), "side");

  // Nothing left to touch: no focus, and Enter presses nothing.
  object("Canvas").getComponent<Canvas>()->setEnabled(false);
  keyBindings().refreshFocus();
  EXPECT_EQ(focused(), "(none)");
  EXPECT_FALSE(tap("RETURN"));
  EXPECT_FALSE(tap("UP"));
}

TEST_F(KeyFocusTest, TheDumpNamesTheFocusAndASceneChangeDropsIt) {
  EXPECT_TRUE(dumpState(world_)["focus"].is_null());
  tap("UP");
  tap("UP");
  EXPECT_EQ(dumpState(world_)["focus"], "@Canvas/r0c1");

  loadSceneText("grid", kGrid);
  EXPECT_EQ(keyBindings().focus(), nullptr);
  EXPECT_TRUE(dumpState(world_)["focus"].is_null());
}

}  // namespace
}  // namespace rf::engine
