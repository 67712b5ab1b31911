// The driver's side of the input: the press that starts a jump, the flip buttons, the stance,
// the flip side and the trick choices.

#include "level/level_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

using LevelInput = LevelFixture;

// Jump counting hangs on the press: two setJump calls, a press and a release, must move
// stats_jumps from 9 to 10 with one write. std::count compares whole log entries, so the key has
// to be written by itself to be counted here.
TEST_F(LevelInput, ThePressThatStartsAJumpHidesTheChoicesAndCountsTheJumpOnce) {
  // Trick 3 gives the second flip button something to hold; with trick 0 alone that button stays
  // hidden, as the next test shows.
  unlockTricks({3});
  stats().jumps = 9;
  load();
  m->setJump();  // press
  m->setJump();  // release
  EXPECT_EQ(log_.store.getInt("stats_jumps"), 10);
  EXPECT_EQ(std::count(log_.writes.begin(), log_.writes.end(), "stats_jumps"), 1);
  for (auto* b : {&m->swapStanceButton, &m->swapFlipSideButton, &m->swapFirstFlipButton,
                  &m->swapTwoFlipButton})
    EXPECT_FALSE(shown(*b));
  EXPECT_TRUE(shown(m->firstFlipButton));
  EXPECT_TRUE(shown(m->twoFlipButton));
  // Looks the icon up by its scene path, so the argument is the button's object name in the scene
  // and not the driver's member.
  auto iconSize = [&](const char* b) {
    return object(std::string("mainCanvasScaler/gamePage/") + b + "/icon")
        .getComponent<RectTransform>()
        ->sizeDelta;
  };
  EXPECT_EQ(iconSize("firstFlipButton"), Vec2(170));
  EXPECT_EQ(iconSize("twoFlipButton"), Vec2(150));
  EXPECT_TRUE(m->flipRecorded) << "recording is on by default";
}

TEST_F(LevelInput, WithoutASecondTrickFlipButtonTwoIsNeverShown) {
  load();
  m->setJump();
  EXPECT_TRUE(shown(m->firstFlipButton));
  EXPECT_FALSE(shown(m->twoFlipButton));
}

// The argument of the touch calls is true for a release and false for a press. Pressing one button
// clears the other's activeState and releasing it sets it again, while shown() is a separate
// matter that flipButtonsOff changes for both.
TEST_F(LevelInput, HoldingOneFlipButtonMakesTheOtherUntouchable) {
  unlockTricks({1});
  load();
  // The press and the release both come before jumpButtonOff, the order the driver sees in a
  // played jump.
  m->setJump();
  m->setJump();
  m->jumpButtonOff();
  EXPECT_FALSE(shown(m->jumpButton));
  EXPECT_TRUE(m->firstFlipButton->activeState);
  EXPECT_TRUE(m->twoFlipButton->activeState);
  m->touchFirstFlipButton(false);
  EXPECT_FALSE(m->twoFlipButton->activeState);
  m->touchFirstFlipButton(true);
  EXPECT_TRUE(m->twoFlipButton->activeState);
  m->touchTwoFlipButton(false);
  EXPECT_FALSE(m->firstFlipButton->activeState);
  m->touchTwoFlipButton(true);
  EXPECT_TRUE(m->firstFlipButton->activeState);
  m->flipButtonsOff();
  EXPECT_FALSE(shown(m->firstFlipButton));
  EXPECT_FALSE(shown(m->twoFlipButton));
}

struct TrickChoiceCase {
  std::string name;
  std::vector<int> unlocked;  // besides trick 0
  bool second;                // press the second choice button
  // Its length is also the number of presses the test makes.
  std::vector<int> after;     // the trick of that button after each press
};

class TrickChoice : public LevelFixture, public ::testing::WithParamInterface<TrickChoiceCase> {};

// Each case starts from the tricks the level hands out at load, so the expected lists describe
// steps from that state: the first button holds 0 and the second holds the lowest other unlocked
// trick.
TEST_P(TrickChoice, CyclesThroughTheUnlockedTricksTheOtherButtonDoesNotHold) {
  const TrickChoiceCase& c = GetParam();
  for (int t : c.unlocked) unlockTricks({t});
  load();
  for (int expected : c.after) {
    c.second ? m->swapTwoFlipBut() : m->swapFlipBut();
    EXPECT_EQ(c.second ? m->twoFlip : m->firstFlip, expected);
  }
}

// With 1 and 2 unlocked the second button holds 1, so the first goes 0, 2, 0, 2 and passes over 1
// each time. With 3 and 5 the second starts at 3, goes to 5, then wraps past 0, which the first
// holds, back to 3. When the other button holds the sole alternative, a press leaves the trick as
// it was. With nothing but trick 0 unlocked, twoFlip reads 49 after a press.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrickChoice,
    ::testing::Values(TrickChoiceCase{"first with 4 taken", {4}, false, {0, 0}},
                      TrickChoiceCase{"second with 4 alone", {4}, true, {4, 4}},
                      TrickChoiceCase{"first skips the second's trick", {1, 2}, false, {2, 0, 2}},
                      TrickChoiceCase{"second wraps past five", {3, 5}, true, {5, 3, 5}},
                      TrickChoiceCase{"second without one", {}, true, {49}}),
    byName);

struct StanceCase {
  std::string name;
  bool bar;
  int startStance;
  std::vector<int> stances;      // after each press
  // Must be as long as stances, because the test indexes both with the same i.
  std::vector<float> imageTurn;  // the stance image's z after each press
};

class Stance : public LevelFixture, public ::testing::WithParamInterface<StanceCase> {};

// Follows the facing in a local copy that flips on each press, and checks that the driver and the
// hero agree with it and share one flip direction. The hand stand flag must be set for stances 2
// and 3 on the ground and stay clear on a bar, even in stance 2.
TEST_P(Stance, EachPressTurnsTheFacingAndStepsTheStance) {
  const StanceCase& c = GetParam();
  // Replaces the first row of the table before the load, so the level starts on a position with or
  // without a bar as the case asks.
  positionTable()[0] = position(-2, -12, -4, 1, c.bar);
  load();
  // Set after the load so that the presses step from the case's stance and not from the one the
  // level set up.
  m->numberStance = c.startStance;
  auto image = m->swapStanceButton->swapSpriteGraphics->object().getComponent<RectTransform>();
  std::string facing = m->currentStartDirection;
  for (size_t i = 0; i < c.stances.size(); ++i) {
    m->swapStance();
    facing = facing == "right" ? "left" : "right";
    EXPECT_EQ(m->numberStance, c.stances[i]) << "press " << i + 1;
    EXPECT_EQ(m->currentStartDirection, facing) << "press " << i + 1;
    EXPECT_EQ(hero().startDirection, facing);
    EXPECT_EQ(m->currentFlipDirection, hero().flipDirection);
    EXPECT_EQ(image->zRotation, c.imageTurn[i]) << "press " << i + 1;
    EXPECT_EQ(m->heroHandStay, !c.bar && c.stances[i] >= 2);
  }
}

// On the ground the stance runs 0, 1, 2, 3 and back to 0, with the image turned by 180 for 2 and
// 3. On a bar a press settles on the even stance of the pair: 1 goes to 0 and stays there, 3 goes
// to 2 and stays there. The image keeps 0 on a bar, but the facing still turns.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stance,
    ::testing::Values(StanceCase{"ground", false, 0, {1, 2, 3, 0}, {0, 180, 180, 0}},
                      StanceCase{"bar from standing", true, 1, {0, 0}, {0, 0}},
                      StanceCase{"bar from a hand stand", true, 3, {2, 2}, {0, 0}}),
    byName);

TEST_F(LevelInput, TheFlipSideButtonMovesItsIconAndTurnsTheSense) {
  load();
  // The sense before any press belongs to the back side; the front side must give its exact
  // negative.
  const float sense = m->currentFlipDirection;
  auto icon =
      object("mainCanvasScaler/gamePage/swapFlipSideButton/image").getComponent<RectTransform>();
  // Three presses go front, back, front, so the third proves that the button toggles and does not
  // drift from its first place.
  for (float x : {8.0f, -0.79998779f, 8.0f}) {
    m->swapFlipDirection();
    EXPECT_EQ(icon->anchoredPosition, Vec2(x, 0.79998779f));
    EXPECT_EQ(m->isFrontSide, x == 8.0f);
    EXPECT_EQ(m->currentFlipDirection, x == 8.0f ? -sense : sense);
  }
}

}  // namespace
}  // namespace rf::test

namespace rf::test {
namespace {

// Scene bindings reach the driver, the coin and the panel by these names; a binding to a name
// that is not published is refused when its scene loads.
TEST_F(LevelInput, EveryOperationAScenePanelBindsIsPublishedUnderItsName) {
  load();
  for (const char* name :
       {"setJump", "touchFirstFlipButton", "touchTwoFlipButton", "swapStance", "swapFlipDirection",
        "swapFlipBut", "swapTwoFlipBut", "changeLevelPosition", "pauseOn", "pauseOff", "retryLevel",
        "home", "changeGameSpeed", "showRecordedFlip", "showRewardVideo", "rewardUser",
        "gamePageOn", "bloodDisable"})
    EXPECT_NE(m->findMethod(name), nullptr) << name;
  EXPECT_NE(m->levelCoinObject->findMethod("get"), nullptr);
  // A flip button's press arrives as a bound call with false.
  unlockTricks({1});
  // Loads the level a second time, now with trick 1 unlocked, so that the second flip button takes
  // part in the jump.
  load();
  m->setJump();
  m->jumpButtonOff();
  // Going through the published name must have the same effect as the direct call: the other flip
  // button becomes untouchable.
  m->findMethod("touchFirstFlipButton")->call(MethodArg{false});
  EXPECT_FALSE(m->twoFlipButton->activeState);
}

}  // namespace
}  // namespace rf::test
