// The options page's choices for play for everyone (each step, its key and its label), the key
// page (a key taken, refused, stored and reset), what the start-up load makes of the saved
// values, and what a level does with them: blood off for every hero, taps that toggle.

#include <fstream>
#include <sstream>

#include "engine/app/key_bindings.h"
#include "level/level_fixture.h"
#include "menu/menu_fixture.h"
#include "platform/key_remap.h"
#include "state/play_options.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

// Text objects the constructor adds to the scene so that label() has something to read back. A
// test that reads another label must add its name here, unless the base fixture's scene already
// has it.
constexpr const char* kLabels[] = {"bloodOptionText",   "interfaceScaleText", "oneHandText",
                                   "toggleButtonsText", "reducedMotionText",  "keyPageText",
                                   "keyJumpKeyboardText", "keyFlip1KeyboardText",
                                   "keyJumpPadText",    "remapMessage"};

// Reads the real key table, so the defaults the tests expect (SPACE for jump, PAD_B for back) are
// the shipped ones, and a change there has to be matched here. A file that cannot be opened gives
// an empty string, not an error.
std::string shippedKeys() {
  std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/content/keys.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The constructor only prepares the scene and the key table. Each menu test calls load() itself,
// so it can still change the scene or the store before the menu starts.
class PlayOptions : public MenuFixture {
 protected:
  PlayOptions() {
    Json labels = Json::array();
    for (const char* n : kLabels) labels.push_back(text(n));
    scene["objects"].insert(scene["objects"].begin(), ui("accessLabels", labels));
    writeAsset("content/keys.json", shippedKeys());
    // The bindings are shared by the whole process, so whatever an earlier test left is dropped
    // before loading. The key table has to be written first.
    engine::keyBindings().clear();
    engine::keyBindings().load();
  }
  ~PlayOptions() override { engine::keyBindings().clear(); }

  std::string label(const char* name) { return object(name).getComponent<Text>()->text; }
  // A whole tap, down and up, with no frame in between. Keys go by their table names, such as
  // SPACE, while the page shows "Space".
  void press(const char* key) {
    engine::keyBindings().key(world_, key, true);
    engine::keyBindings().key(world_, key, false);
  }
};

// The two lists run in parallel: entry i is what holds after i + 1 calls of change. They must be
// equally long, because the loop counts by stored alone. The change member is a plain function
// pointer, so its lambdas cannot capture.
struct OptionCase {
  const char* name;
  void (*change)(menuManager&);
  const char* key;
  const char* label;
  std::vector<int> stored;          // after each step
  std::vector<std::string> shown;   // after each step
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }


class OptionSteps : public PlayOptions, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionSteps, EachStepIsStoredUnderItsKeyAndShown) {
  const OptionCase& c = GetParam();
  load();
  m->changePage(3);
  // Drops the writes made while loading and opening the page, so that only the steps are counted
  // below.
  store.writes.clear();
  std::vector<int> stored;
  std::vector<std::string> shown;
  for (size_t i = 0; i < c.stored.size(); ++i) {
    c.change(*m);
    // No case expects -1, so a step that stored nothing shows up as a mismatch.
    stored.push_back(store.store.getInt(c.key, -1));
    shown.push_back(label(c.label));
  }
  EXPECT_EQ(stored, c.stored);
  EXPECT_EQ(shown, c.shown);
  // One write for each step, to this option's key and no other: the interface scale's four steps
  // must leave its key in the list four times.
  EXPECT_EQ(store.writes, std::vector<std::string>(c.stored.size(), c.key));
}

// Each list ends on the default, so a case walks the full cycle: the scale starts at 100, goes to
// 125 and 150, wraps to 80 and returns to 100. The blood option is stored the other way round from
// its label: 1 means blood off and reads 关.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionSteps,
    ::testing::Values(
        OptionCase{"blood", [](menuManager& d) { d.changeBloodOff(); }, playOptions::kBloodOff,
                   "bloodOptionText", {1, 0}, {"关", "开"}},
        OptionCase{"interface scale", [](menuManager& d) { d.changeInterfaceScale(); },
                   playOptions::kInterfaceScale, "interfaceScaleText", {125, 150, 80, 100},
                   {"125%", "150%", "80%", "100%"}},
        OptionCase{"one hand", [](menuManager& d) { d.changeOneHandLayout(); }, playOptions::kOneHand,
                   "oneHandText", {1, 2, 0}, {"左手", "右手", "关"}},
        OptionCase{"toggle buttons", [](menuManager& d) { d.changeToggleButtons(); },
                   playOptions::kToggleButtons, "toggleButtonsText", {1, 0}, {"开", "关"}},
        OptionCase{"reduced motion", [](menuManager& d) { d.changeReducedMotion(); },
                   playOptions::kReducedMotion, "reducedMotionText", {1, 0}, {"开", "关"}}),
    byName);

TEST_F(PlayOptions, TheInterfaceScaleReachesEveryCanvasAtOnce) {
  load();
  m->changeInterfaceScale();
  EXPECT_FLOAT_EQ(interfaceScale(), 1.25f);
  Canvas canvas;
  canvas.referenceResolution = {1920, 1080};
  // The screen equals the reference resolution, so the canvas's own factor is 1 and the whole 1.25
  // comes from the option.
  EXPECT_FLOAT_EQ(canvas.scaleFactor({1920, 1080}), 1.25f);
}

TEST_F(PlayOptions, AKeyIsTakenStoredAndShown) {
  load();
  m->changePage(menuManager::kKeyPage);
  EXPECT_EQ(label("keyJumpKeyboardText"), "Space");
  EXPECT_EQ(label("keyJumpPadText"), "A");
  // Row 0 is jump on the keyboard. The row shows "..." until a key answers it.
  m->remapKey(0);
  EXPECT_EQ(label("keyJumpKeyboardText"), "...");
  press("Z");
  EXPECT_EQ(store.store.getInt("keyChoice_jump_keyboard", -1), storedKeyCode("Z"));
  EXPECT_EQ(label("keyJumpKeyboardText"), "Z");
  EXPECT_EQ(label("remapMessage"), "「跳跃」现在是 Z");
  EXPECT_EQ(actionKey("jump", keyDevice::keyboard), "Z");
}

TEST_F(PlayOptions, AKeyOfAnotherActionIsRefusedWithAMessage) {
  load();
  m->changePage(menuManager::kKeyPage);
  m->remapKey(2);  // flip 1 on the keyboard
  press("SPACE");
  EXPECT_EQ(label("remapMessage"), "Space 已用于「跳跃」，没有更改");
  EXPECT_EQ(actionKey("flip1", keyDevice::keyboard), "LEFT");
  // A refusal must leave the store untouched as well as the binding, or the next start would read
  // the refused key.
  EXPECT_FALSE(store.store.hasKey("keyChoice_flip1_keyboard"));
  m->remapKey(3);  // flip 1 on the pad, answered by a keyboard key
  press("X");
  EXPECT_EQ(label("remapMessage"), "请按手柄上的按钮");
  EXPECT_EQ(actionKey("flip1", keyDevice::pad), "PAD_LEFTSHOULDER");
}

TEST_F(PlayOptions, ResetStoresTheDefaultsInOneWrite) {
  load();
  m->changePage(menuManager::kKeyPage);
  m->remapKey(0);
  press("Z");
  // Row 7 is back on the pad, so the reset has a changed key on both devices to undo.
  m->remapKey(7);
  press("PAD_Y");
  store.writes.clear();
  m->resetKeys();
  EXPECT_EQ(actionKey("jump", keyDevice::keyboard), "SPACE");
  EXPECT_EQ(actionKey("back", keyDevice::pad), "PAD_B");
  ASSERT_EQ(store.writes.size(), 1u);
  // A reset key is stored as 0, which stands for the default. The fallback -1 would mean that
  // nothing was stored.
  EXPECT_EQ(store.store.getInt("keyChoice_jump_keyboard", -1), 0);
  EXPECT_EQ(store.store.getInt("keyChoice_back_pad", -1), 0);
  EXPECT_EQ(label("keyJumpKeyboardText"), "Space");
}

TEST_F(PlayOptions, LeavingTheKeyPageStopsListening) {
  load();
  m->changePage(menuManager::kKeyPage);
  m->remapKey(0);
  EXPECT_TRUE(capturingKey());
  m->changePage(3);
  EXPECT_FALSE(capturingKey());
  // With the capture ended, this press must not become jump's new key.
  press("Z");
  EXPECT_EQ(actionKey("jump", keyDevice::keyboard), "SPACE");
}

TEST_F(PlayOptions, TheStartUpReadsTheChoicesAndLeavesOutWhatItCannotUse) {
  store.store.setInt(playOptions::kBloodOff, 1);
  store.store.setInt(playOptions::kInterfaceScale, 33);  // no such scale
  store.store.setInt(playOptions::kOneHand, 2);
  store.store.setInt(playOptions::kToggleButtons, 1);
  store.store.setInt(playOptions::kReducedMotion, 7);  // not a flag
  // Jump on LEFT and flip 1 on Z: reachable only through a third key, read back together.
  store.store.setInt("keyChoice_jump_keyboard", storedKeyCode("LEFT"));
  // LEFT is flip 1's default, so applying jump's choice alone would clash with flip 1. Only the
  // two choices taken together are free of a conflict.
  store.store.setInt("keyChoice_flip1_keyboard", storedKeyCode("Z"));
  store.store.setInt("keyChoice_flip2_pad", 9999);  // no such key
  settingsInfo gs;
  // Called directly, without a menu, on settings that hold only their defaults. An unusable value
  // leaves the default in place and does not stop the others from being read.
  playOptions::load(gs);
  EXPECT_TRUE(gs.bloodOff);
  EXPECT_EQ(gs.interfaceScale, 100);
  EXPECT_FLOAT_EQ(interfaceScale(), 1.0f);
  EXPECT_EQ(gs.oneHandLayout, 2);
  EXPECT_TRUE(gs.toggleButtons);
  EXPECT_FALSE(gs.reducedMotion);
  EXPECT_EQ(actionKey("jump", keyDevice::keyboard), "LEFT");
  EXPECT_EQ(actionKey("flip1", keyDevice::keyboard), "Z");
  EXPECT_EQ(actionKey("flip2", keyDevice::pad), "PAD_RIGHTSHOULDER");
}

// --- in a level ---------------------------------------------------------------------------

class LevelOptions : public LevelFixture {
 protected:
  // Returns the global settings by reference. The tests set them before load(), so that the level
  // starts with them.
  static settingsInfo& settings() { return globalManager::tzGameData.gameSettings; }
};

TEST_F(LevelOptions, WithBloodOffEveryHeroFallsWithoutBlood) {
  settings().bloodOff = true;
  load();
  EXPECT_TRUE(hero().bloodEffectOff) << "the first hero";
  m->changeLevelPosition(true);
  EXPECT_TRUE(hero().bloodEffectOff) << "the next position's";
  // hero() is asked again after each change, so the flag is checked on the hero in play at that
  // moment.
  m->retryLevel();
  EXPECT_TRUE(hero().bloodEffectOff) << "a retry's";
}

TEST_F(LevelOptions, WithBloodOnTheHeroDecidesAsBefore) {
  load();
  EXPECT_FALSE(hero().bloodEffectOff);
}

TEST_F(LevelOptions, InToggleModeTwoTapsOfTheJumpButtonAreOneHold) {
  settings().toggleButtons = true;
  load();
  // The argument is false for the finger going down and true for it lifting. The two calls make
  // one tap.
  m->touchJumpButton(false);
  m->touchJumpButton(true);
  // 1 is the hold and 2 its release. The lift of the first tap is swallowed, so the value stays 1.
  EXPECT_EQ(hero().currentJumpTouch, 1) << "the first tap starts the crouch and stays";
  EXPECT_FALSE(shown(m->swapStanceButton));
  m->touchJumpButton(false);
  m->touchJumpButton(true);
  EXPECT_EQ(hero().currentJumpTouch, 2) << "the second ends it";
}

TEST_F(LevelOptions, HeldAsDesignedEachTouchReachesTheHero) {
  load();
  m->touchJumpButton(false);
  EXPECT_EQ(hero().currentJumpTouch, 1);
  m->touchJumpButton(true);
  EXPECT_EQ(hero().currentJumpTouch, 2);
}

TEST_F(LevelOptions, InToggleModeAFlipIsOnFromOneTapToTheNext) {
  settings().toggleButtons = true;
  unlockTricks({1});
  load();
  m->touchJumpButton(false);
  // In toggle mode the second press ends the hold the first began, so the jump is released before
  // the flips are tried.
  m->touchJumpButton(false);
  m->jumpButtonOff();
  // The button's look: pressed while its spin is on, its own colour once it is off.
  button& first = *m->firstFlipButton;
  Image* look = first.object().getComponent<Image>().get();
  ASSERT_NE(look, nullptr);
  // Two distinct colours, so the checks can tell the held look from the button's own.
  const Color pressed{1, 0, 0, 1}, own{1, 1, 1, 1};
  first.targetGraphics = {look};
  first.pressColor = {pressed};
  first.startColor = {own};
  m->touchFirstFlipButton(false);
  m->touchFirstFlipButton(true);
  EXPECT_FALSE(m->twoFlipButton->activeState) << "still spinning: the other stays untouchable";
  EXPECT_EQ(look->color, pressed) << "the lift leaves it looking held";
  m->touchFirstFlipButton(false);
  EXPECT_TRUE(m->twoFlipButton->activeState);
  m->touchFirstFlipButton(true);
  EXPECT_TRUE(m->twoFlipButton->activeState);
  EXPECT_EQ(look->color, own);
  // A spin left on when the jump ends is over with it.
  m->touchTwoFlipButton(false);
  // Ending the jump must clear the hold too, or the next jump's first tap would count as the one
  // that switches the spin off.
  m->flipButtonsOff();
  EXPECT_FALSE(m->twoFlipHold.held());
}

}  // namespace
}  // namespace rf::test
