/*
 * Exercises the windowless screen, the filter on addresses and the key bindings without any
 * display. The screen keeps the size it was given apart from the render size the game asks for,
 * and records the addresses it accepts. The bindings tests install that screen and a UI system as
 * the engine's services, then press keys and count what reaches the widgets. A key counts as
 * pressed until it is released, so each press needs its release before the next one can act.
 */
#include "engine/app/headless.h"

#include <gtest/gtest.h>

#include "engine/app/key_bindings.h"
#include "engine/app/url_open.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

TEST(HeadlessScreen, MeasuresTheGivenSizeAndRecordsTheRenderSize) {
  engine::HeadlessScreen s(1300, 720);
  EXPECT_EQ(s.width(), 1300);
  EXPECT_EQ(s.height(), 720);
  // Until a resolution is set, the render size equals the measured size.
  EXPECT_EQ(s.renderWidth(), 1300);
  s.setResolution(910, 504, true);
  EXPECT_EQ(s.renderWidth(), 910);
  EXPECT_EQ(s.renderHeight(), 504);
  EXPECT_TRUE(s.fullScreenRequested());
  EXPECT_EQ(s.width(), 1300) << "the measured screen does not change";
  // A requested size of zero is raised to one, so the render size never becomes empty here.
  s.setResolution(0, 0, false);
  EXPECT_EQ(s.renderWidth(), 1);
  s.setTargetFrameRate(30);
  EXPECT_EQ(s.targetFrameRate(), 30);
  // A rate of -1 means no particular wish and reads back as 60, not as the number that was set.
  s.setTargetFrameRate(-1);
  EXPECT_EQ(s.targetFrameRate(), 60);
}

TEST(OpenUrl, OnlyWebAndMailAddressesPass) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://ragflip.example/privacypolicy", true},
      {"HTTP://ragflip.example", true},
      {"mailto:support@ragflip.example", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://x.example/a b", false},
      {"https://x.example/\n--help", false},
      {"-https://x.example", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::isOpenableUrl(c.url), c.ok) << c.url;

  engine::HeadlessScreen s(100, 100);
  EXPECT_TRUE(s.openUrl("https://ragflip.example/privacypolicy"));
  // A refused address returns false and leaves no trace in openedUrls, so the list below holds
  // just the accepted one.
  EXPECT_FALSE(s.openUrl("file:///etc/passwd"));
  EXPECT_EQ(s.openedUrls(), std::vector<std::string>{"https://ragflip.example/privacypolicy"});
}

// Counts presses and releases, as the game's touch button would receive them.
class keyProbe : public Component, public PointerDownHandler, public PointerUpHandler {
  RF_COMPONENT(keyProbe)
 public:
  void onPointerDown(const PointerEvent&) override { ++downs; }
  void onPointerUp(const PointerEvent&) override { ++ups; }
  int downs = 0, ups = 0;
};

class KeyBindingsTest : public test::WorldFixture {
 protected:
  KeyBindingsTest() : screen_(1280, 720) {
    engine::registerUiComponents();
    registerComponentType<keyProbe>();
    // The installed services are copied, changed and put back, so only the screen is replaced and
    // the rest of the world fixture's services stay in place.
    engine::Services s = engine::installedServices();
    s.screen = &screen_;
    engine::installServices(s);
    engine::installUiInput(&ui_);
    keys_.attach(&ui_);
    // The name is bound in lower case and pressed as "SPACE", so case does not matter. The list is
    // in order of preference: spare is tried only when jump cannot be reached.
    keys_.bind("space", {"jump", "spare"});
  }
  // The installed pointer refers to ui_, a member that is destroyed once this body ends, so it is
  // taken back first.
  ~KeyBindingsTest() override { engine::installUiInput(nullptr); }
  // Inactive objects are included because a test hides jump and may still read its counts. The
  // name must exist in the scene and carry a keyProbe, since the result is dereferenced unchecked.
  keyProbe& probe(const char* name) {
    return *world_.findIncludingInactive(name)->getComponent<keyProbe>();
  }

  // Members are destroyed in reverse order, so keys_, which is attached to ui_, goes before it.
  engine::HeadlessScreen screen_;
  engine::UiSystem ui_;
  engine::KeyBindings keys_;
};

TEST_F(KeyBindingsTest, AKeyPressesItsWidgetOnlyWhereAFingerCould) {
  // The cover shares spare's position and comes later among the children, so it lies on top of
  // spare when shown. It starts inactive to leave the first two steps undisturbed.
  loadSceneText("keys", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [
      {"name": "jump", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0]},
        {"type": "Image"}, {"type": "keyProbe"}]},
      {"name": "spare", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0]},
        {"type": "Image"}, {"type": "keyProbe"}]},
      {"name": "cover", "active": false, "components": [{"type": "RectTransform",
        "anchoredPosition": [300, 0], "sizeDelta": [400, 400]}, {"type": "Image"}]}]}]})");

  EXPECT_TRUE(keys_.key(world_, "SPACE", true));
  // The key is still held from the line above, so this press returns false and the count stays at
  // one.
  EXPECT_FALSE(keys_.key(world_, "SPACE", true)) << "auto-repeat presses nothing more";
  EXPECT_TRUE(keys_.key(world_, "SPACE", false));
  EXPECT_EQ(probe("jump").downs, 1);
  EXPECT_EQ(probe("jump").ups, 1);

  // Hidden: the key falls to the next widget of its list, as a finger could not reach the first.
  world_.findIncludingInactive("jump")->setActive(false);
  EXPECT_TRUE(keys_.key(world_, "SPACE", true));
  EXPECT_TRUE(keys_.key(world_, "SPACE", false));
  EXPECT_EQ(probe("spare").downs, 1);

  // Covered: nothing of the list is reachable, so nothing is pressed at all.
  world_.findIncludingInactive("cover")->setActive(true);
  EXPECT_FALSE(keys_.key(world_, "SPACE", true));
  // The count is still one from the step before, so the press did not go through the cover.
  EXPECT_EQ(probe("spare").downs, 1);
  EXPECT_FALSE(keys_.key(world_, "ESCAPE", true)) << "an unbound key";
}

}  // namespace
}  // namespace rf
