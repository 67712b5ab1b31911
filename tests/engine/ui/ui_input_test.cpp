/*
 * Drives the UI system with made-up pointers and checks which widget gets each press, release and
 * click. A test loads a small scene from JSON text, sends touches by screen point or by object,
 * and compares the lines that its components wrote to a shared log with the sequence it expects.
 * Taking the log also empties it, so each comparison covers what happened since the one before.
 * The last groups of tests turn to button actions: running them, writing them out as JSON, copying
 * them with their object, and rejecting bad ones with the exact place in the scene.
 */
#include <gtest/gtest.h>

#include "engine/core/json_fields.h"
#include "support/case_names.h"
#include "support/content_errors.h"
#include "ui_fixture.h"

namespace rf {
namespace {

// Points at the running fixture's log_; null while no fixture exists, and note() then drops its
// text.
std::vector<std::string>* gLog = nullptr;
void note(std::string s) {
  if (gLog) gLog->push_back(std::move(s));
}

// Logs "name.down.ID", "name.up.ID" and "name.click.ID". With dropTargetOnDown it stops being a
// touch target while held, as the game's touch button does; with hideParentOnDown it hides its
// parent (its page), as a pause button leaves the game page.
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler {
  RF_COMPONENT(Recorder)
 public:
  // The names given here are the keys a scene may set on a Recorder, as kWidgets does with
  // dropTargetOnDown for "right".
  void describe(Fields& f) override {
    f.field("dropTargetOnDown", dropTargetOnDown);
    f.field("hideParentOnDown", hideParentOnDown);
  }
  // Both flags act before the line is logged, so by the time the handler returns the widget may no
  // longer be hittable. dropTargetOnDown needs an Image on the same object, since the pointer is
  // used unchecked.
  void onPointerDown(const PointerEvent& e) override {
    if (dropTargetOnDown) object().getComponent<Image>()->raycastTarget = false;
    // On a root object there is no parent to hide, so the flag does nothing there.
    if (hideParentOnDown && object().parent()) object().parent()->setActive(false);
    note(name() + ".down." + std::to_string(e.pointerId));
  }
  void onPointerUp(const PointerEvent& e) override {
    note(name() + ".up." + std::to_string(e.pointerId));
  }
  void onPointerClick(const PointerEvent& e) override {
    note(name() + ".click." + std::to_string(e.pointerId));
  }
  bool dropTargetOnDown = false;
  bool hideParentOnDown = false;
};

class Receiver : public Component {
  RF_COMPONENT(Receiver)
 public:
  Receiver() {
    // Scene actions find this by the name "add". The lambda holds this, so what it adds goes to
    // the total of the one Receiver that the action targets.
    registerMethod("add", std::function<void(int)>([this](int n) {
                     total += n;
                     note("add" + std::to_string(n));
                   }));
  }
  // Kept per component: in kButton the counter's total reaches 2 + 3 = 5, while the 1 goes to the
  // Receiver on "ok".
  int total = 0;
};

class UiInputTest : public test::UiFixture {
 protected:
  UiInputTest() {
    // Must come before any loadSceneText(), because the scenes name these types as strings.
    registerComponentType<Recorder>();
    registerComponentType<Receiver>();
    gLog = &log_;
  }
  // This body runs before log_ is destroyed and before the base fixture is torn down, so a
  // component that logs during that teardown finds null instead of a dead vector.
  ~UiInputTest() override { gLog = nullptr; }
  std::vector<std::string> take() { return std::exchange(log_, {}); }
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

// Screen 1280 x 720 at scale 1; screen points (y down) of each widget's centre:
//   badge (240, 360) 40 wide, on a canvas sorted above the main one
//   left (240, 360) 200 wide, cover (240, 360) 100 wide over it
//   right (1040, 360), glass over it but no touch target
//   parent (640, 160) without an image, its child icon filling it
//   hidden (640, 560) inactive; spinner (840, 560) 200 x 20 turned 45 degrees
//   offstage (1340, 360) past the right edge; back fills the screen below everything
constexpr const char* kWidgets = R"({"objects": [
  {"name": "Overlay", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
    {"name": "badge", "components": [{"type": "RectTransform", "anchoredPosition": [-400, 0],
      "sizeDelta": [40, 40]}, {"type": "Image"}, {"type": "Recorder"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "back", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
      "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}, {"type": "Recorder"}]},
    {"name": "left", "components": [{"type": "RectTransform", "anchoredPosition": [-400, 0],
      "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Recorder"}]},
    {"name": "cover", "components": [{"type": "RectTransform", "anchoredPosition": [-400, 0]},
      {"type": "Image"}, {"type": "Recorder"}]},
    {"name": "right", "components": [{"type": "RectTransform", "anchoredPosition": [400, 0],
      "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Recorder", "dropTargetOnDown": true}]},
    {"name": "glass", "components": [{"type": "RectTransform", "anchoredPosition": [400, 0],
      "sizeDelta": [200, 200]}, {"type": "Image", "raycastTarget": false}, {"type": "Recorder"}]},
    {"name": "parent", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200],
      "sizeDelta": [200, 100]}, {"type": "Recorder"}], "children": [
      {"name": "icon", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]},
    {"name": "hidden", "active": false, "components": [{"type": "RectTransform",
      "anchoredPosition": [0, -200], "sizeDelta": [200, 100]}, {"type": "Image"},
      {"type": "Recorder"}]},
    {"name": "spinner", "components": [{"type": "RectTransform", "anchoredPosition": [200, -200],
      "sizeDelta": [200, 20], "zRotation": 45}, {"type": "Image"}, {"type": "Recorder"}]},
    {"name": "offstage", "components": [{"type": "RectTransform", "anchoredPosition": [700, 0]},
      {"type": "Image"}, {"type": "Recorder"}]}]}]})";

// In the spinner rows, (900, 500) is (60, -60) from the centre (840, 560): about 85 along the
// turned bar, within its half length of 100. (900, 560) is (60, 0) away, which is about 42 off the
// bar's axis and so outside its half thickness of 10.
TEST_F(UiInputTest, HitTestFindsTheTopmostTargetAndItsHandler) {
  loadSceneText("w", kWidgets);
  struct Case {
    Vec2 at;
    const char* hit;
    const char* handler;
  } cases[] = {
      {{240, 360}, "Overlay/badge", "Overlay/badge"},  // higher sorting order wins
      {{200, 360}, "Canvas/cover", "Canvas/cover"},    // later sibling over earlier
      {{160, 360}, "Canvas/left", "Canvas/left"},
      {{1040, 360}, "Canvas/right", "Canvas/right"},   // through a non-target
      {{640, 160}, "Canvas/parent/icon", "Canvas/parent"},
      {{640, 560}, "Canvas/back", "Canvas/back"},      // inactive object ignored
      {{900, 500}, "Canvas/spinner", "Canvas/spinner"},  // along the turned bar
      {{900, 560}, "Canvas/back", "Canvas/back"},      // off it, though inside it unturned
      {{-5, 10}, nullptr, nullptr},
      {{1300, 360}, nullptr, nullptr},  // offstage, beyond the screen
  };
  for (const Case& c : cases) {
    Object* hit = ui_.hitTest(c.at);
    EXPECT_EQ(hit ? hit->path() : "none", c.hit ? c.hit : "none") << c.at.x << "," << c.at.y;
    // Also called with a null hit for the two points off the screen, and expected to give null
    // back. For the icon, which has no handler of its own, it climbs to the parent.
    Object* h = engine::UiSystem::handlerFor(hit);
    EXPECT_EQ(h ? h->path() : "none", c.handler ? c.handler : "none");
  }
  // Once active, "hidden" wins over "back" because it is the later sibling.
  object("Canvas/hidden").setActive(true);
  EXPECT_EQ(ui_.hitTest({640, 560}), &object("Canvas/hidden"));
  // "back" fills the screen under this point too, so null shows that the whole canvas has gone,
  // not just the topmost widget.
  object("Canvas").getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(ui_.hitTest({640, 560}), nullptr) << "a disabled canvas hides its subtree";
}

TEST_F(UiInputTest, ReleaseGoesToThePressTargetAndClicksOnlyOverIt) {
  loadSceneText("w", kWidgets);
  // left spans x 140 to 340 and cover 190 to 290, so x = 160 touches left alone. The release at
  // (165, 350) is a different point on the same widget, which is enough for a click.
  ui_.pointerDown(0, {160, 360});
  ui_.pointerUp(0, {165, 350});
  EXPECT_EQ(take(), (Log{"left.down.0", "left.up.0", "left.click.0"}));

  ui_.pointerDown(0, {160, 360});
  ui_.pointerMove(0, {1040, 360});
  // right logs nothing at all: the release belongs to the widget that was pressed, wherever the
  // finger ends up.
  ui_.pointerUp(0, {1040, 360});
  EXPECT_EQ(take(), (Log{"left.down.0", "left.up.0"})) << "finger moved off: no click";

  // No move is sent this time, so the point given to pointerUp() has to decide on its own. x = 200
  // is inside cover and still outside badge, which starts at 220.
  ui_.pointerDown(0, {160, 360});
  ui_.pointerUp(0, {200, 360});
  EXPECT_EQ(take(), (Log{"left.down.0", "left.up.0"})) << "lifted over another widget";

  // The point hits the icon, but press, release and click all go to its parent, the nearest object
  // with handlers.
  ui_.pointerDown(0, {640, 160});
  ui_.pointerUp(0, {640, 160});
  EXPECT_EQ(take(), (Log{"parent.down.0", "parent.up.0", "parent.click.0"}));

  ui_.pointerUp(5, {160, 360});
  EXPECT_EQ(take(), Log{}) << "a release without a press is ignored";
}

TEST_F(UiInputTest, PointersAreIndependentAndReleaseAllLiftsEveryOne) {
  loadSceneText("w", kWidgets);
  ui_.pointerDown(1, {160, 360});
  ui_.pointerDown(2, {640, 160});
  // Pointer 1 is lifted over the widget that pointer 2 holds. That must neither click parent nor
  // end pointer 2's press.
  ui_.pointerUp(1, {640, 160});
  ui_.pointerUp(2, {640, 160});
  EXPECT_EQ(take(), (Log{"left.down.1", "parent.down.2", "left.up.1", "parent.up.2",
                         "parent.click.2"}));

  ui_.pointerDown(1, {160, 360});
  ui_.pointerDown(2, {640, 160});
  // Throws away the two press lines so that the next comparison sees just what releaseAll()
  // causes.
  take();
  ui_.releaseAll();
  EXPECT_EQ(take(), (Log{"left.up.1", "parent.up.2"})) << "focus lost: releases, no clicks";
  EXPECT_FALSE(ui_.isDown(1));
  EXPECT_FALSE(ui_.isDown(2));
  // The finger's real release may still arrive after releaseAll(); with the press already ended it
  // must log nothing.
  ui_.pointerUp(1, {160, 360});
  EXPECT_EQ(take(), Log{});
}

TEST_F(UiInputTest, AHeldWidgetThatStopsBeingATargetStillGetsItsRelease) {
  loadSceneText("w", kWidgets);
  // right switches off its image as a target during this press. The second finger therefore falls
  // through right, and through glass, which never was a target, down to back.
  ui_.pointerDown(0, {1040, 360});
  ui_.pointerDown(1, {1040, 360});  // a second finger passes through the held widget
  ui_.pointerUp(1, {1040, 360});
  // right gets its release because it was the press target, but the point now hits back, so there
  // is no click.
  ui_.pointerUp(0, {1040, 360});
  EXPECT_EQ(take(), (Log{"right.down.0", "back.down.1", "back.up.1", "back.click.1",
                         "right.up.0"}));
}

TEST_F(UiInputTest, APressTargetDestroyedBeforeTheReleaseGetsNothing) {
  loadSceneText("w", kWidgets);
  ui_.pointerDown(0, {160, 360});
  world_.destroy(&object("Canvas/left"));
  // Released once straight after the destroy and again a frame later; neither may reach the
  // destroyed widget, and the pointer must not stay held.
  ui_.pointerUp(0, {160, 360});
  frames(1);
  ui_.pointerUp(0, {160, 360});
  EXPECT_EQ(take(), (Log{"left.down.0"}));
  EXPECT_FALSE(ui_.isDown(0));
}

// The bool tells whether the named object, or the handler above it, took the touch; the log tells
// who really did. Clicking left aims at its centre (240, 360), where badge lies on top, so the
// result is false although badge gets a full click. The id 1048576 in the log is the one click()
// uses when none is passed.
TEST_F(UiInputTest, ScriptedTouchesLandWhereAFingerWould) {
  loadSceneText("w", kWidgets);
  struct Case {
    const char* object;
    bool received;
    Log log;
  } cases[] = {
      // It stops being a target on the press, so the release is not over it: no click, but the
      // touch was taken (the game's buttons act on the press and the release).
      {"Canvas/right", true, {"right.down.1048576", "right.up.1048576"}},
      {"Canvas/parent", true, {"parent.down.1048576", "parent.up.1048576", "parent.click.1048576"}},
      {"Canvas/parent/icon", true,
       {"parent.down.1048576", "parent.up.1048576", "parent.click.1048576"}},
      {"Canvas/left", false, {"badge.down.1048576", "badge.up.1048576", "badge.click.1048576"}},
      {"Canvas/glass", false, {"right.down.1048576", "right.up.1048576"}},
      {"Canvas/hidden", false, {"back.down.1048576", "back.up.1048576", "back.click.1048576"}},
      {"Canvas/offstage", false, {}},
      {"Canvas", false, {}},  // nothing to point at
  };
  for (const Case& c : cases) {
    // Each press on right turns its target flag off, and both the right row and the glass row
    // press it. Without this reset the glass row would land on back.
    object("Canvas/right").getComponent<Image>()->raycastTarget = true;
    bool got = ui_.click(object(c.object));
    EXPECT_EQ(got, c.received) << c.object;
    EXPECT_EQ(take(), c.log) << c.object;
  }

  EXPECT_TRUE(ui_.press(object("Canvas/parent/icon"), 3));
  EXPECT_TRUE(ui_.isDown(3));
  EXPECT_TRUE(ui_.release(3));
  // The first release ended the press of pointer 3, so there is nothing left to let go.
  EXPECT_FALSE(ui_.release(3));
  EXPECT_FALSE(ui_.press(object("Canvas/hidden"), 4)) << "the finger lands on back instead";
  // A false result from press() does not mean that nothing is held: pointer 4 is now down on back
  // and has to be released like any other.
  EXPECT_EQ(ui_.pressTarget(4), &object("Canvas/back"));
  ui_.releaseAll();
}

// The press reached the widget even though the widget's own page is gone by the time it
// returns; the release then finds it hidden.
TEST_F(UiInputTest, AWidgetThatHidesItsPageOnThePressTookTheTouch) {
  loadSceneText("p", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "page", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
        {"name": "pause", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
          {"type": "Image"}, {"type": "Recorder", "hideParentOnDown": true}]}]}]}]})");
  EXPECT_TRUE(ui_.click(object("Canvas/page/pause")));
  EXPECT_FALSE(object("Canvas/page").activeSelf());
  // No release line: the page was already inactive when the finger lifted. click() still returned
  // true because the press had arrived.
  EXPECT_EQ(take(), (Log{"pause.down.1048576"}));
  EXPECT_FALSE(ui_.click(object("Canvas/page/pause"))) << "hidden before the press";
}

// The first two actions target another object and the third the button's own, the difference that
// the copying test relies on.
constexpr const char* kButton = R"({"objects": [
  {"name": "counter", "components": [{"type": "Receiver"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "ok", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "Receiver"},
      {"type": "UiButton", "onClick": [{"target": "@counter", "method": "add", "arg": 2},
                                       {"target": "@counter", "method": "add", "arg": 3},
                                       {"target": "@Canvas/ok", "method": "add", "arg": 1}]}]}]}]})";

TEST_F(UiInputTest, UiButtonRunsItsActionsThenListenersOnlyWhileInteractable) {
  loadSceneText("b", kButton);
  auto button = object("Canvas/ok").getComponent<UiButton>();
  // Added in code rather than in the scene; the log below shows it running after the three scene
  // actions.
  button->onClick.addListener(*button, [] { note("listener"); });
  EXPECT_TRUE(ui_.click(object("Canvas/ok")));
  EXPECT_EQ(take(), (Log{"add2", "add3", "add1", "listener"}));
  EXPECT_EQ(object("counter").getComponent<Receiver>()->total, 5);

  button->interactable = false;
  EXPECT_TRUE(ui_.click(object("Canvas/ok"))) << "it still takes the click, and ignores it";
  EXPECT_EQ(take(), Log{});

  // Made interactable again first, so that the disabled component alone explains the result. With
  // it disabled nothing on "ok" handles the click and click() returns false, unlike the
  // non-interactable case above.
  button->interactable = true;
  button->setEnabled(false);
  EXPECT_FALSE(ui_.click(object("Canvas/ok")));
  EXPECT_EQ(take(), Log{});
}

TEST_F(UiInputTest, EventActionsAreWrittenAsPathsAndCopiesPointIntoTheCopy) {
  loadSceneText("b", kButton);
  Object& ok = object("Canvas/ok");
  engine::PathRefCodec codec;
  engine::JsonFieldsWriter writer(codec);
  const engine::Json dumped = writer.write(*ok.getComponent<UiButton>());
  EXPECT_EQ(dumped["onClick"][0], engine::Json::parse(
                                      R"({"target": "@counter", "method": "add", "arg": 2})"));

  // References are treated by where they point: the one to counter, outside the copied object,
  // stays as it is, while the one to "ok" itself is redirected to the copy.
  Object* copy = world_.instantiate(ok, ok.parent());
  const auto& actions = copy->getComponent<UiButton>()->onClick.actions;
  // An ASSERT, since the lines after it index up to actions[2].
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].target.get(), &object("counter"));
  EXPECT_EQ(actions[2].target.get(), copy);
  EXPECT_EQ(actions[2].arg, MethodArg(1));
}

struct ArgCase {
  const char* json;  // the action's "arg" entry, or ""
  MethodArg arg;
};

class EventArgs : public UiInputTest, public ::testing::WithParamInterface<ArgCase> {};

// Nothing runs the action here, so a value such as "hi" can be stored for a method that takes an
// int; the test compares the stored type and value.
TEST_P(EventArgs, KeepTheirJsonType) {
  std::string action = R"({"target": "@counter", "method": "add")";
  // An empty string leaves the key out altogether, which must load as std::monostate. For "3" the
  // action ends in "method": "add", "arg": 3}.
  if (*GetParam().json) action += std::string(", \"arg\": ") + GetParam().json;
  action += "}";
  loadSceneText("a", R"({"objects": [{"name": "counter", "components": [{"type": "Receiver"},
      {"type": "UiButton", "onClick": [)" + action + "]}]}]}");
  EXPECT_EQ(object("counter").getComponent<UiButton>()->onClick.actions.at(0).arg, GetParam().arg);
}

INSTANTIATE_TEST_SUITE_P(Cases, EventArgs,
                         ::testing::Values(ArgCase{"", std::monostate{}}, ArgCase{"3", 3},
                                           ArgCase{"-2.5", -2.5f}, ArgCase{"true", true},
                                           ArgCase{"\"hi\"", std::string("hi")}),
                         test::namedBy([](const ArgCase& c) {
                           // Test names must be distinct and not empty, hence a word of its own
                           // for the case without an argument.
                           return *c.json ? "arg " + std::string(c.json) : std::string("noArg");
                         }));

struct BadBinding {
  const char* action;
  const char* place;
  ContentErrorKind kind;
};

class EventBindingErrors : public UiInputTest, public ::testing::WithParamInterface<BadBinding> {};

TEST_P(EventBindingErrors, NameThePlaceAndTheReason) {
  try {
    loadSceneText("bad", std::string(R"({"objects": [{"name": "counter", "components": [
        {"type": "Receiver"}, {"type": "UiButton", "onClick": [)") + GetParam().action +
                             "]}]}]}");
    // Reached when the bad scene loads without complaint; FAIL() also returns from the test.
    FAIL() << "loaded " << GetParam().action;
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file, "scenes/bad.json");
    // The place is a path into the JSON: object 0, component 1 (the UiButton, after the Receiver),
    // action 0 of onClick, then the offending key.
    EXPECT_EQ(e.place, GetParam().place) << e.what();
    EXPECT_EQ(e.kind, GetParam().kind) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventBindingErrors,
    ::testing::Values(
        BadBinding{R"({"target": "@counter", "method": "nope"})",
                   "/objects/0/components/1/onClick/0/method", ContentErrorKind::UnknownName},
        BadBinding{R"({"target": "@counter", "method": "add", "arg": [1]})",
                   "/objects/0/components/1/onClick/0/arg", ContentErrorKind::WrongType},
        BadBinding{R"({"target": "@counter", "method": "add", "args": 1})",
                   "/objects/0/components/1/onClick/0/args", ContentErrorKind::UnknownKey}),
    test::namedBy([](const BadBinding& c) {
      const std::string place = c.place;
      // Keeps what follows the last slash, so ".../onClick/0/method" becomes "method". A new case
      // ending in a key already listed would get the same name as the old one.
      return place.substr(place.rfind('/') + 1);
    }));

}  // namespace
}  // namespace rf
