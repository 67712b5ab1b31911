// Moving an action to another key or pad button: what is refused and why, what the keys press
// afterwards, the reset, the saved choices laid over the file in any order, the capture of the
// next key, and the stored codes that must never change.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/key_bindings.h"
#include "engine/ui/ui_fixture.h"
#include "support/case_names.h"

namespace rf::engine {
namespace {

// Stands on each widget as a press counter. Only downs are counted, so a press and its release
// together raise the count by exactly one, and the fixture learns which widget a key reached by
// comparing counts before and after.
class remapProbe final : public Component, public PointerDownHandler, public PointerUpHandler {
  RF_COMPONENT(remapProbe)
 public:
  bool isGameComponent() const override { return false; }
  void onPointerDown(const PointerEvent&) override { ++downs; }
  void onPointerUp(const PointerEvent&) override {}
  int downs = 0;
};

// Four widgets in a row on a 1280 x 720 screen: the jump, a flip, back, and one bound to a
// fixed key of its own.
constexpr const char* kRow = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
     {"name": "jumpW", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0],
       "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "remapProbe"}]},
     {"name": "flipW", "components": [{"type": "RectTransform", "anchoredPosition": [-100, 0],
       "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "remapProbe"}]},
     {"name": "backW", "components": [{"type": "RectTransform", "anchoredPosition": [100, 0],
       "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "remapProbe"}]},
     {"name": "fixedW", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0],
       "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "remapProbe"}]}]}
]})";

// Builds the same starting state for every test: the row of widgets, the bindings and three
// actions. The object behind keyBindings() outlives the fixture, so it is emptied on the way in
// and again on the way out; otherwise one test's remaps would show in the next.
class KeyRemap : public test::UiFixture {
 protected:
  KeyRemap() {
    // Comes before the scene is loaded, because kRow names this component type.
    registerComponentType<remapProbe>();
    KeyBindings& k = keyBindings();
    k.clear();
    k.attach(&ui_);
    loadSceneText("row", kRow);
    k.bind("SPACE", {"jumpW"});
    k.bind("PAD_A", {"jumpW"});
    k.bind("LEFT", {"flipW"});
    k.bind("PAD_LEFTSHOULDER", {"flipW"});
    // Bound to the flip's widget but not named in defineAction below, so the action's own pad key
    // stays PAD_LEFTSHOULDER.
    k.bind("PAD_DPAD_LEFT", {"flipW"});  // a second way to flip
    k.bind("ESCAPE", {"backW"});
    k.bind("PAD_B", {"backW"});
    // No action is defined for this key, so a conflict over it can only be reported by the
    // widget's name.
    k.bind("F", {"fixedW"});
    k.defineAction("jump", "SPACE", "PAD_A");
    k.defineAction("flip", "LEFT", "PAD_LEFTSHOULDER");
    k.defineAction("back", "ESCAPE", "PAD_B");
  }
  // The body runs before the base class is torn down, so the bindings let go of ui_ while it still
  // exists.
  ~KeyRemap() override {
    keyBindings().clear();
    keyBindings().attach(nullptr);
  }

  // The widget a key presses now, or "(none)".
  std::string pressedBy(const char* key) {
    // Sends a real press and compares each probe with its count from before. With jump on SPACE,
    // jumpW goes from 0 to 1 and is returned. If a key pressed several widgets, only the first in
    // kWidgets order would be named. The counts stay raised afterwards, so a test that checks
    // downs directly must do so before calling this.
    std::vector<int> before;
    for (const char* n : kWidgets) before.push_back(probe(n).downs);
    keyBindings().key(world_, key, true);
    // The release leaves no key held for the next call.
    keyBindings().key(world_, key, false);
    for (size_t i = 0; i < std::size(kWidgets); ++i)
      if (probe(kWidgets[i]).downs != before[i]) return kWidgets[i];
    return "(none)";
  }
  remapProbe& probe(const char* name) { return *object(name).getComponent<remapProbe>(); }

  static constexpr const char* kWidgets[] = {"jumpW", "flipW", "backW", "fixedW"};
  using Device = KeyBindings::Device;
  using Outcome = KeyBindings::RemapOutcome;
};

// One remap attempt and its expected answer. conflictWith names the action that holds the key, or
// the widget when the key belongs to no action, and is empty for every outcome but taken.
struct RemapCase {
  const char* name;
  const char* action;
  KeyBindings::Device device;
  const char* key;
  KeyBindings::RemapOutcome outcome;
  const char* conflictWith;
};
void PrintTo(const RemapCase& c, std::ostream* os) { *os << c.name; }


class KeyRemapCases : public KeyRemap, public ::testing::WithParamInterface<RemapCase> {};

TEST_P(KeyRemapCases, RefusesWhatIsTakenOrCannotBeKept) {
  const RemapCase& c = GetParam();
  const KeyBindings::RemapResult r = keyBindings().remap(c.action, c.device, c.key);
  EXPECT_EQ(r.outcome, c.outcome);
  EXPECT_EQ(r.conflictWith, c.conflictWith);
  const bool moved = c.outcome == Outcome::changed;
  // Both sides are truth values that must agree. For LEFT, refused as taken, jump still answers to
  // SPACE, so false equals false; for its own SPACE the outcome is unchanged and the key matches,
  // so true equals true. A refusal that moved the key anyway would fail here.
  EXPECT_EQ(keyBindings().actionKey(c.action, c.device) == c.key, moved || c.outcome == Outcome::unchanged)
      << "the action answers to the key exactly when it was taken";
}

using D = KeyBindings::Device;
using O = KeyBindings::RemapOutcome;
// PAD_DPAD_LEFT already presses flipW, yet flip may take it: a key that does the action's own job
// is no conflict. Jump asking for LEFT or F is one, since those press other widgets.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRemapCases,
    ::testing::Values(
        RemapCase{"a free key", "jump", D::keyboard, "Z", O::changed, ""},
        RemapCase{"a free pad button", "jump", D::pad, "PAD_X", O::changed, ""},
        RemapCase{"its own key", "jump", D::keyboard, "SPACE", O::unchanged, ""},
        RemapCase{"another action's key", "jump", D::keyboard, "LEFT", O::taken, "flip"},
        RemapCase{"another action's pad button", "jump", D::pad, "PAD_B", O::taken, "back"},
        RemapCase{"a key bound to a widget of its own", "jump", D::keyboard, "F", O::taken,
                  "fixedW"},
        RemapCase{"the second way to do the same action", "flip", D::pad, "PAD_DPAD_LEFT",
                  O::changed, ""},
        RemapCase{"a pad button for the keyboard", "jump", D::keyboard, "PAD_X", O::unusable, ""},
        RemapCase{"a key for the pad", "jump", D::pad, "Z", O::unusable, ""},
        RemapCase{"a key without a stored code", "jump", D::keyboard, "F13", O::unusable, ""},
        RemapCase{"an action that does not exist", "dance", D::keyboard, "Z", O::unusable, ""}),
    test::byName);

TEST_F(KeyRemap, AMovedActionAnswersToItsNewKeyAndNoLongerToTheOld) {
  // The lower-case name is deliberate: the key is then pressed as "Z", so remap must accept either
  // case.
  ASSERT_EQ(keyBindings().remap("jump", Device::keyboard, "z").outcome, Outcome::changed);
  EXPECT_EQ(pressedBy("Z"), "jumpW");
  EXPECT_EQ(pressedBy("SPACE"), "(none)");
  EXPECT_EQ(pressedBy("PAD_A"), "jumpW") << "the pad's button is the pad's own choice";
  // The freed key can be taken by another action.
  ASSERT_EQ(keyBindings().remap("flip", Device::keyboard, "SPACE").outcome, Outcome::changed);
  // SPACE was flip's to take only because jump had left it; while jump held it, the answer would
  // be taken.
  EXPECT_EQ(pressedBy("SPACE"), "flipW");
  EXPECT_EQ(pressedBy("LEFT"), "(none)");
}

// Moves one keyboard key and one pad button, so the reset has to cover both devices. The old keys
// must work again and the new ones must go quiet.
TEST_F(KeyRemap, ResetGivesEveryActionItsFileKeysBack) {
  keyBindings().remap("jump", Device::keyboard, "Z");
  keyBindings().remap("back", Device::pad, "PAD_Y");
  keyBindings().resetRemaps();
  EXPECT_EQ(pressedBy("SPACE"), "jumpW");
  EXPECT_EQ(pressedBy("PAD_B"), "backW");
  EXPECT_EQ(pressedBy("Z"), "(none)");
  EXPECT_EQ(pressedBy("PAD_Y"), "(none)");
  EXPECT_EQ(keyBindings().actionKey("jump", Device::keyboard), "SPACE");
}

// Jump on LEFT and flip on Z is reached one step at a time only through a third key; read back
// from the save, the two choices apply in either order.
class SavedChoices : public KeyRemap, public ::testing::WithParamInterface<bool> {};

TEST_P(SavedChoices, ApplyTogetherInAnyOrder) {
  if (GetParam()) {
    // LEFT is still flip's key at this point, and remap would refuse it as taken. restore must
    // accept it, because the choice that frees it comes next.
    EXPECT_TRUE(keyBindings().restore("jump", Device::keyboard, "LEFT"));
    EXPECT_TRUE(keyBindings().restore("flip", Device::keyboard, "Z"));
  } else {
    EXPECT_TRUE(keyBindings().restore("flip", Device::keyboard, "Z"));
    EXPECT_TRUE(keyBindings().restore("jump", Device::keyboard, "LEFT"));
  }
  EXPECT_EQ(pressedBy("LEFT"), "jumpW");
  EXPECT_EQ(pressedBy("Z"), "flipW");
  EXPECT_EQ(pressedBy("SPACE"), "(none)");
}

INSTANTIATE_TEST_SUITE_P(Orders, SavedChoices, ::testing::Bool(),
                         test::namedBy([](bool jumpFirst) {
                           return std::string(jumpFirst ? "jumpFirst" : "flipFirst");
                         }));

// A refused choice returns false and leaves the action on the key it had, so jump still answers to
// SPACE.
TEST_F(KeyRemap, ASavedChoiceThatCannotApplyIsLeftOut) {
  EXPECT_FALSE(keyBindings().restore("jump", Device::keyboard, "PAD_X"));
  EXPECT_FALSE(keyBindings().restore("dance", Device::keyboard, "Z"));
  EXPECT_EQ(pressedBy("SPACE"), "jumpW");
}

TEST_F(KeyRemap, TheCapturedKeyReachesTheListenerAndNoWidget) {
  std::vector<std::string> heard;
  keyBindings().captureNextKey([&](const std::string& k) { heard.push_back(k); });
  EXPECT_TRUE(keyBindings().capturing());
  EXPECT_TRUE(keyBindings().key(world_, "space", true));
  EXPECT_TRUE(keyBindings().key(world_, "space", false)) << "its release is swallowed too";
  // One entry after a press and a release: the listener hears the press alone, with the name in
  // upper case.
  EXPECT_EQ(heard, std::vector<std::string>{"SPACE"});
  // Checked before pressedBy, whose own press would raise this count.
  EXPECT_EQ(probe("jumpW").downs, 0);
  EXPECT_FALSE(keyBindings().capturing());
  EXPECT_EQ(pressedBy("SPACE"), "jumpW") << "the next press does its job again";
}

TEST_F(KeyRemap, AKeyHeldWhenTheCaptureStartsDoesNotAnswerIt) {
  keyBindings().key(world_, "SPACE", true);
  std::vector<std::string> heard;
  keyBindings().captureNextKey([&](const std::string& k) { heard.push_back(k); });
  // This release belongs to a press made before the capture began, so the capture must go on
  // waiting for a fresh press.
  keyBindings().key(world_, "SPACE", false);
  EXPECT_TRUE(heard.empty());
  keyBindings().key(world_, "Z", true);
  EXPECT_EQ(heard, std::vector<std::string>{"Z"});
}

TEST(KeyCodes, AreStableAndRoundTrip) {
  // Saved by players: these numbers never change (the table only grows at its end).
  EXPECT_EQ(KeyBindings::keyCode("SPACE"), 1);
  EXPECT_EQ(KeyBindings::keyCode("Z"), 35);
  EXPECT_EQ(KeyBindings::keyCode("PAD_A"), 91);
  EXPECT_EQ(KeyBindings::keyCode("PAD_DPAD_RIGHT"), 104);
  EXPECT_EQ(KeyBindings::keyCode("F11"), 0) << "the window's full-screen key is never an action's";
  // Walks up from 1 to the first code without a key, so the codes must run without gaps: a hole
  // would end the loop early and leave the later ones untested.
  for (int code = 1; !KeyBindings::keyOfCode(code).empty(); ++code)
    EXPECT_EQ(KeyBindings::keyCode(KeyBindings::keyOfCode(code)), code);
  // Zero is the answer for a key without a code, so no key may own it.
  EXPECT_EQ(KeyBindings::keyOfCode(0), "");
}

// The shipped file: each action's pad button presses what its keyboard key presses, and every
// action's default keys exist.
TEST(ShippedKeys, ThePadDoesWhatTheKeyboardDoes) {
  std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/content/keys.json");
  const nlohmann::json j = nlohmann::json::parse(in);
  ASSERT_TRUE(j.contains("actions"));
  for (const auto& [action, keys] : j["actions"].items()) {
    const std::string kb = keys["keyboard"], pad = keys["pad"];
    // These checks must come first: j is const, and looking up a missing key in a const json
    // object with [] is undefined.
    ASSERT_TRUE(j["keys"].contains(kb)) << action;
    ASSERT_TRUE(j["keys"].contains(pad)) << action;
    // Compares the whole entries, so both keys must press the same widgets.
    EXPECT_EQ(j["keys"][kb], j["keys"][pad]) << action;
  }
}

}  // namespace
}  // namespace rf::engine
