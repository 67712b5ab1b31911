// The jump tutorial on the level driver's small scene: its steps and their freezes, early
// releases, touches outside their step, the one initial delay, the restart after a fall, the
// closing message and the way back to the menu. The stand-in hero never moves, so the tests give
// the touches and the hero's calls themselves.

#include "tutorial/jump_helper.h"

#include <fstream>
#include <sstream>

#include "engine/animation/animation_system.h"
#include "level/level_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

// kStart and kFail repeat the two hex colours that tutorialObject gives the component, so the
// pairs have to change together.
const Color kStart{0, 1, 0, 1};
const Color kFail{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
constexpr float kLevelTimeScale = 1.25f;  // the level's speed at the driver's default factor

enum class Touch { None, JumpDown, JumpUp, FlipDown, FlipUp };

// The tutorial object as a level scene holds it, under the canvas: the page's child 0 has six
// parts, the help text (child 3) placed off centre.
Json tutorialObject() {
  // The component finds its parts by these paths from the canvas down, so they hold only while the
  // object is a child of mainCanvasScaler and the names below stay the same.
  const std::string at = "@mainCanvasScaler/jumpHelper/jumpHelperPage";
  const std::string parts = at + "/parts/";
  Json helpText = {{"name", "helpText"},
                   {"components",
                    {{{"type", "RectTransform"}, {"anchoredPosition", {300, -150}}},
                     {{"type", "Text"}, {"text", "按住"}}}}};
  Json bar = {
      {"name", "horizontalFillImage"},
      {"components",
       {{{"type", "RectTransform"}}, {{"type", "Image"}, {"fillMethod", 1}, {"fillAmount", 0}}}}};
  Json flipIcon = LevelFixture::ui("flipButtonIcon");
  flipIcon["active"] = false;  // shown by the flip hint
  // The order of the parts matters, since part(i) and the closing message tests go by index: 0
  // barTrack, 1 jumpButtonIcon, 2 flipButtonIcon, 3 helpText, 4 horizontalFillImage, 5 skipBut.
  Json page = LevelFixture::ui(
      "jumpHelperPage",
      {LevelFixture::ui("parts", {LevelFixture::ui("barTrack"), LevelFixture::ui("jumpButtonIcon"),
                                  flipIcon, helpText, bar, LevelFixture::ui("skipBut")})},
      {{{"type", "Animator"}, {"controller", "hint_page"}, {"unscaledTime", true}}});
  Json helper = {{"type", "jumpHelper"},
                 {"jumpHelperPage", at},
                 {"jumpHelperPageAnimator", at},
                 {"jumpButtonIcon", parts + "jumpButtonIcon"},
                 {"flipButtonIcon", parts + "flipButtonIcon"},
                 {"skipBut", parts + "skipBut"},
                 {"helpText", parts + "helpText"},
                 {"horizontalFillImage", parts + "horizontalFillImage"},
                 {"horizontalStartColor", "#00FF00FF"},
                 {"horizontalFailColor", "#FF0000FF"}};
  Json o = LevelFixture::ui("jumpHelper", {page}, {helper});
  // Inactive in the scene, so that it wakes only when the driver's start-up activates it.
  o["active"] = false;
  return o;
}

// The constructor edits the level's JSON and a test then calls start() to load it, so changes to
// the scene have to come before start(). From there toFirstHint() and playTo() bring the tutorial
// to a given step by touches and counted physics steps alone.
class Tutorial : public LevelFixture {
 protected:
  Tutorial() {
    engine::registerAnimationComponents();
    // The program's own animation file is copied into the temporary assets folder, so the state
    // names the tests compare are those the game plays.
    std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/animations/hint_page.json");
    std::stringstream text;
    text << in.rdbuf();
    writeAsset("animations/hint_page.json", text.str());
    for (auto& o : level["objects"])
      if (o["name"] == "mainCanvasScaler") o["children"].push_back(tutorialObject());
    // Through this field the driver reaches the tutorial object; without it the start-up would
    // have nothing to activate.
    driverFields()["jumpHelperLocal"] = "@mainCanvasScaler/jumpHelper";
  }

  // A first-time player's level: the start-up activates the tutorial.
  jumpHelper& start() {
    load();
    // An exception rather than an ASSERT, because gtest's fatal assertions can only return from a
    // void function and this one has to return a reference.
    if (!jumpHelper::instance) throw std::runtime_error("the tutorial did not wake");
    return *jumpHelper::instance;
  }
  jumpHelper& t() { return *jumpHelper::instance; }

  // Physics steps at the current time scale, one a frame; while frozen, as many frames of
  // 0.02 s, in which no step runs.
  void physicsSteps(int n) {
    for (int i = 0; i < n; ++i) {
      // The scale is read anew for each frame, as a step can begin a freeze halfway through the
      // count. At 1.25 a frame lasts 0.02 / 1.25 = 0.016 real seconds, which is 0.02 s of game
      // time and so one fixed step; at 0 the division has to be avoided.
      const float scale = time().timeScale();
      frames(1, scale > 0 ? 0.02 / scale : 0.02);
    }
  }
  void touch(Touch what) {
    switch (what) {
      case Touch::None:
        return;
      // Press and release make the same call, so only the step the tutorial is at can tell them
      // apart. The flip button passes a flag instead: false for the press, true for the release.
      case Touch::JumpDown:
      case Touch::JumpUp:
        m->setJump();
        return;
      case Touch::FlipDown:
        m->touchFirstFlipButton(false);
        return;
      case Touch::FlipUp:
        m->touchFirstFlipButton(true);
        return;
    }
  }
  // Through the initial delay to the first hint (step 1).
  void toFirstHint() {
    // The timer may have counted some steps while the level loaded, so only the rest are run. The
    // hint comes on the step after the timer reaches kFirstDelay, hence the + 1: with the timer at
    // 2, kFirstDelay - 1 steps remain.
    physicsSteps(jumpHelper::kFirstDelay + 1 - t().timer);
    ASSERT_EQ(t().helpStep, 1);
  }
  // From step 1 to `step` (2 to 8), as a player who waits each bar out.
  void playTo(int step) {
    // Each entry is a touch and the steps to run after it. The counts are one past the limit
    // because a full bar, or a finished air delay, leads on only at the next step: with a limit of
    // 115, 116 steps go from step 2 to step 3.
    const std::pair<Touch, int> road[] = {
        {Touch::JumpDown, 0}, {Touch::None, t().maxPrepareJump + 1},
        {Touch::JumpUp, 0},   {Touch::None, jumpHelper::kAirDelay + 1},
        {Touch::FlipDown, 0}, {Touch::None, t().maxFlipTime + 1},
        {Touch::FlipUp, 0}};
    for (const auto& [what, steps] : road) {
      // Checked before the touch, so the walk stops as soon as the step is reached. playTo(3)
      // presses and waits out the jump bar but leaves the release to the caller, with time still
      // frozen.
      if (t().helpStep >= step) break;
      touch(what);
      physicsSteps(steps);
    }
    ASSERT_EQ(t().helpStep, step);
  }
  float fill() { return t().horizontalFillImage->fillAmount; }
  // The page's only child is the "parts" object, and the index counts below that.
  Object& part(size_t i) { return t().jumpHelperPage->transform().child(0).child(i).object(); }
};

TEST_F(Tutorial, TheFirstActivationShowsNothingFor50StepsThenTheHoldHint) {
  jumpHelper& h = start();
  EXPECT_TRUE(m->inJumpHelp);
  EXPECT_FALSE(shown(h.jumpHelperPage));
  EXPECT_FALSE(h.jumpHelperPageAnimator->enabled());
  EXPECT_FALSE(shown(m->jumpButton)) << "the driver hides it until the hint shows it";
  EXPECT_EQ(h.startTimeScale, kLevelTimeScale);
  EXPECT_EQ(h.maxPrepareJump, 115);
  EXPECT_EQ(h.maxFlipTime, 45);

  // Runs to the last step that still shows nothing: a timer equal to kFirstDelay isn't past it
  // yet. The single step after these checks shows the hint and sets the timer back to 0.
  physicsSteps(jumpHelper::kFirstDelay - h.timer);
  EXPECT_EQ(h.timer, jumpHelper::kFirstDelay);
  EXPECT_EQ(h.helpStep, 0);
  EXPECT_FALSE(shown(h.jumpHelperPage));
  physicsSteps(1);
  EXPECT_EQ(h.helpStep, 1);
  EXPECT_EQ(h.timer, 0);
  // Counting is held here until the player presses, so the hint can wait for any length of time.
  EXPECT_TRUE(h.dontUpdateStep);
  EXPECT_TRUE(shown(h.jumpHelperPage));
  EXPECT_EQ(h.helpText->text, "按住");
  EXPECT_EQ(h.helpText->color, kWhite);
  EXPECT_TRUE(h.jumpHelperPageAnimator->enabled());
  EXPECT_EQ(h.jumpHelperPageAnimator->currentStateName(), "pressButton");
  EXPECT_TRUE(shown(m->jumpButton));
  EXPECT_TRUE(shown(h.skipBut)) << "as the scene gives it";
  EXPECT_TRUE(shown(h.jumpButtonIcon));
  EXPECT_EQ(time().timeScale(), kLevelTimeScale);
}

// One attempt through every step: what each touch or count leaves.
struct Stage {
  std::string name;
  Touch touch;
  int steps;  // physics steps run after the touch (frames of 0.02 s while frozen)
  int helpStep;
  float timeScale;
  bool page;
  const char* text;
  float fill;
  bool jumpButton, flipButton, jumpIcon, skip;
  const char* animation;
};

TEST_F(Tutorial, OneAttemptFreezesThreeTimesAndRestoresTheLevelsSpeed) {
  start();
  toFirstHint();
  const float s = kLevelTimeScale;
  // The bar rows add up: 57 steps fill 57/115, 58 more make the full 115, and one further step
  // freezes. The flip bar does the same with 45 and 1. While the page is hidden, the text and
  // animation columns hold what the last hint left behind.
  const Stage stages[] = {
      {"press the jump button", Touch::JumpDown, 0, 2, s, true, "按住", 0, true, false, true, false,
       "pressButton"},
      {"hold half the bar", Touch::None, 57, 2, s, true, "按住", 57.0f / 115, true, false, true,
       false, "pressButton"},
      {"hold to the full bar", Touch::None, 58, 2, s, true, "按住", 1, true, false, true, false,
       "pressButton"},
      {"the next step freezes", Touch::None, 1, 3, 0, true, "释放以跳跃", 1, true, false, true,
       false, "releaseButton"},
      {"frozen, nothing counts", Touch::None, 200, 3, 0, true, "释放以跳跃", 1, true, false, true,
       false, "releaseButton"},
      {"release the jump button", Touch::JumpUp, 0, 4, s, false, "释放以跳跃", 0, false, false,
       true, false, "releaseButton"},
      {"in the air", Touch::None, 50, 4, s, false, "释放以跳跃", 0, false, false, true, false,
       "releaseButton"},
      {"the flip hint freezes", Touch::None, 1, 5, 0, true, "按住", 0, false, true, false, false,
       "releaseButton"},
      {"frozen, waiting for the flip", Touch::None, 200, 5, 0, true, "按住", 0, false, true, false,
       false, "releaseButton"},
      {"press the flip button", Touch::FlipDown, 0, 6, s, true, "按住", 0, false, true, false,
       false, "releaseButton"},
      {"hold to the full flip bar", Touch::None, 45, 6, s, true, "按住", 1, false, true, false,
       false, "releaseButton"},
      {"the next step freezes", Touch::None, 1, 7, 0, true, "释放以完成", 1, false, true, false,
       false, "releaseButton"},
      {"release the flip button", Touch::FlipUp, 0, 8, s, false, "释放以完成", 0, false, false,
       false, false, "releaseButton"},
      {"until the landing nothing counts", Touch::None, 200, 8, s, false, "释放以完成", 0, false,
       false, false, false, "releaseButton"},
  };
  // The rows are one continuous attempt, each starting from the state the row before it left, so
  // they can't be reordered or run alone.
  for (const Stage& st : stages) {
    SCOPED_TRACE(st.name);
    touch(st.touch);
    physicsSteps(st.steps);
    EXPECT_EQ(t().helpStep, st.helpStep);
    EXPECT_EQ(time().timeScale(), st.timeScale) << "exactly 0 when frozen, else the level's";
    EXPECT_EQ(shown(t().jumpHelperPage), st.page);
    EXPECT_EQ(t().helpText->text, st.text);
    EXPECT_FLOAT_EQ(fill(), st.fill);
    EXPECT_EQ(shown(m->jumpButton), st.jumpButton);
    EXPECT_EQ(shown(m->firstFlipButton), st.flipButton);
    EXPECT_EQ(shown(t().jumpButtonIcon), st.jumpIcon);
    // The two icons are always opposites in this attempt, so the table has a column for the jump
    // icon only.
    EXPECT_EQ(shown(t().flipButtonIcon), !st.jumpIcon);
    EXPECT_EQ(shown(t().skipBut), st.skip);
    EXPECT_EQ(t().jumpHelperPageAnimator->currentStateName(), st.animation);
    if (st.helpStep == 2 || st.helpStep == 6) {
      EXPECT_EQ(t().horizontalFillImage->color, kStart);
    }
    EXPECT_FALSE(t().dontRight);
  }
}

struct EarlyRelease {
  std::string name;
  bool flip;      // the flip button, else the jump button
  int heldSteps;  // steps of the hold before the release
};

class TutorialEarlyRelease : public Tutorial, public ::testing::WithParamInterface<EarlyRelease> {};

TEST_P(TutorialEarlyRelease, PaintsTheFailColourKeepsTheFractionAndHidesTheButton) {
  const EarlyRelease& c = GetParam();
  start();
  toFirstHint();
  // The flip button counts only from the frozen flip hint, step 5, so the jump half has to be
  // played correctly first.
  if (c.flip) playTo(5);
  touch(c.flip ? Touch::FlipDown : Touch::JumpDown);
  physicsSteps(c.heldSteps);
  touch(c.flip ? Touch::FlipUp : Touch::JumpUp);

  const int limit = c.flip ? t().maxFlipTime : t().maxPrepareJump;
  // An early release leaves the tutorial at the step of the hold, 2 for the jump and 6 for the
  // flip, instead of moving it on.
  const int step = c.flip ? 6 : 2;
  EXPECT_TRUE(t().dontRight);
  EXPECT_EQ(t().helpText->color, kFail);
  EXPECT_EQ(t().horizontalFillImage->color, kFail);
  // The bar keeps the part that was held: 40 steps of 115 for the jump, or 20 of 45 for the flip.
  EXPECT_FLOAT_EQ(fill(), static_cast<float>(c.heldSteps) / static_cast<float>(limit));
  EXPECT_FALSE(shown(c.flip ? m->firstFlipButton : m->jumpButton));
  EXPECT_EQ(time().timeScale(), kLevelTimeScale) << "the jump goes on";
  // Counting has stopped: the attempt goes on as a plain jump.
  physicsSteps(200);
  // 200 steps are more than either limit, 115 or 45, so a count that was still running would have
  // changed the step and frozen time by now.
  EXPECT_EQ(t().helpStep, step);
  EXPECT_FLOAT_EQ(fill(), static_cast<float>(c.heldSteps) / static_cast<float>(limit));
  EXPECT_EQ(time().timeScale(), kLevelTimeScale);
}

INSTANTIATE_TEST_SUITE_P(Holds, TutorialEarlyRelease,
                         ::testing::Values(EarlyRelease{"jump released at once", false, 0},
                                           EarlyRelease{"jump released after 40 steps", false, 40},
                                           EarlyRelease{"jump released one step short", false, 114},
                                           EarlyRelease{"flip released after 20 steps", true, 20}),
                         byName);

struct StrayTouch {
  std::string name;
  Touch touch;
  int helpStep;
};

class TutorialStrayTouch : public Tutorial, public ::testing::WithParamInterface<StrayTouch> {};

TEST_P(TutorialStrayTouch, OnlyEmptiesTheBar) {
  const StrayTouch& c = GetParam();
  start();
  toFirstHint();
  jumpHelper& h = t();
  // Only the step number is set; everything else stays as the first hint left it. That is why
  // dontUpdateStep is expected to be true at every step, and why the rest is compared with values
  // taken just before the touch.
  h.helpStep = c.helpStep;
  // A half-full bar makes the emptying visible, the one effect a stray touch may have.
  h.horizontalFillImage->fillAmount = 0.5f;
  const float scale = time().timeScale();
  const bool page = shown(h.jumpHelperPage), jump = shown(m->jumpButton),
             flip = shown(m->firstFlipButton), skip = shown(h.skipBut);
  const Color text = h.helpText->color, bar = h.horizontalFillImage->color;

  touch(c.touch);
  EXPECT_EQ(fill(), 0);
  EXPECT_EQ(h.helpStep, c.helpStep);
  EXPECT_TRUE(h.dontUpdateStep);
  EXPECT_FALSE(h.dontRight);
  EXPECT_EQ(time().timeScale(), scale);
  EXPECT_EQ(shown(h.jumpHelperPage), page);
  EXPECT_EQ(shown(m->jumpButton), jump);
  EXPECT_EQ(shown(m->firstFlipButton), flip);
  EXPECT_EQ(shown(h.skipBut), skip);
  EXPECT_EQ(h.helpText->color, text);
  EXPECT_EQ(h.horizontalFillImage->color, bar);
}

// The steps left out are those where the button has a part to play: 1 to 3 for the jump button and
// 5 to 7 for the flip button.
INSTANTIATE_TEST_SUITE_P(Steps, TutorialStrayTouch,
                         ::testing::Values(StrayTouch{"jump at step 0", Touch::JumpDown, 0},
                                           StrayTouch{"jump at step 4", Touch::JumpDown, 4},
                                           StrayTouch{"jump at step 5", Touch::JumpUp, 5},
                                           StrayTouch{"jump at step 6", Touch::JumpDown, 6},
                                           StrayTouch{"jump at step 7", Touch::JumpUp, 7},
                                           StrayTouch{"jump at step 8", Touch::JumpDown, 8},
                                           StrayTouch{"flip at step 0", Touch::FlipDown, 0},
                                           StrayTouch{"flip at step 1", Touch::FlipDown, 1},
                                           StrayTouch{"flip at step 2", Touch::FlipUp, 2},
                                           StrayTouch{"flip at step 3", Touch::FlipDown, 3},
                                           StrayTouch{"flip at step 4", Touch::FlipUp, 4},
                                           StrayTouch{"flip at step 8", Touch::FlipDown, 8}),
                         byName);

TEST_F(Tutorial, AFallRestartsTheAttemptTwoSecondsLaterWithoutTheInitialDelay) {
  start();
  toFirstHint();
  touch(Touch::JumpDown);
  physicsSteps(30);
  touch(Touch::JumpUp);  // too early
  ASSERT_TRUE(t().dontRight);
  m->fallOn();
  // 95 steps end just short of the restart and the 10 after them carry past it, so the delay is
  // pinned between 95 and 105 steps without depending on the exact frame.
  physicsSteps(95);
  EXPECT_EQ(t().helpStep, 2) << "2 s of game time are 100 steps";
  physicsSteps(10);
  // Taken only now, so that it refers to whichever instance is in place after the restart.
  jumpHelper& h = t();
  EXPECT_EQ(h.helpStep, 1) << "straight to the hint: the initial delay came once";
  EXPECT_TRUE(h.dontUpdateStep);
  EXPECT_EQ(h.timer, 0);
  EXPECT_FALSE(h.dontRight);
  EXPECT_TRUE(shown(h.jumpHelperPage));
  EXPECT_TRUE(shown(h.skipBut));
  EXPECT_EQ(h.helpText->text, "按住");
  EXPECT_EQ(h.helpText->color, kWhite);
  EXPECT_EQ(fill(), 0);
  EXPECT_TRUE(shown(m->jumpButton));
  EXPECT_FALSE(shown(m->firstFlipButton));
  EXPECT_TRUE(shown(h.jumpButtonIcon));
  EXPECT_FALSE(shown(h.flipButtonIcon));
  EXPECT_EQ(h.jumpHelperPageAnimator->currentStateName(), "pressButton");
  // The new attempt plays as the first did.
  playTo(3);
  // Step 3 is the first freeze, so the second attempt is shown to stop time as well as to count.
  EXPECT_EQ(time().timeScale(), 0);
}

struct FallCase {
  std::string name;
  int helpStep;
  bool dontRight;
  bool completes;
};

class TutorialFall : public Tutorial, public ::testing::WithParamInterface<FallCase> {};

// A fall leads to one of two delayed calls: goToMenu on the tutorial when it is complete, or
// setLevel on the driver for another attempt. The cases expect completion from step 7 on, unless
// dontRight is set.
TEST_P(TutorialFall, CompletesOnlyAfterBothBarsWereHeldFull) {
  const FallCase& c = GetParam();
  start();
  toFirstHint();
  // Step and flag are set by hand, so time keeps running even in the case named frozen; only the
  // choice made inside fallOn() is tested, and no steps are run after it.
  t().helpStep = c.helpStep;
  t().dontRight = c.dontRight;
  m->fallOn();
  EXPECT_EQ(t().isInvoking("goToMenu"), c.completes);
  EXPECT_EQ(m->isInvoking("setLevel"), !c.completes);
  EXPECT_EQ(t().helpText->text == "教程结束，好好享受你的游戏", c.completes);
}

// The last case differs from the one before it in dontRight alone, which shows that the flag
// outweighs the step reached.
INSTANTIATE_TEST_SUITE_P(
    Steps, TutorialFall,
    ::testing::Values(FallCase{"step 2 after an early release", 2, true, false},
                      FallCase{"step 6 holding the flip", 6, false, false},
                      FallCase{"step 7 frozen", 7, false, true},
                      FallCase{"step 8 finishing", 8, false, true},
                      FallCase{"step 8 after an early flip release", 8, true, false}),
    byName);

// A jump that ends while a bar fills or the hero flies to the flip hint: the counting must not go
// on into a freeze, which nothing could end (the hero's buttons hide when the jump ends, and the
// restart and the menu wait for game time).
struct EndCase {
  std::string name;
  int helpStep;
  bool landing;  // else a fall
};

class TutorialJumpEnds : public Tutorial, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TutorialJumpEnds, WhileCountingLeadsOnWithoutAFreeze) {
  const EndCase& c = GetParam();
  start();
  toFirstHint();
  playTo(c.helpStep);
  // Ten steps are fewer than any of the counts, 115 for the jump bar, 50 in the air and 45 for the
  // flip bar, so the jump ends in the middle of one.
  physicsSteps(10);
  if (c.landing)
    m->heroLanding({-8, 0.02f, 0}, {-8, 0, 0}, 1, 6, 2);
  else
    m->fallOn();
  m->flipButtonsOff();
  bool frozen = false;
  // 160 steps cover both waits, 100 for the restart after a fall and 150 for the menu after a
  // landing. They run one at a time so that even a short freeze is noticed, and the loop ends
  // early if the scene changes.
  for (int i = 0; i < 160 && world_.sceneName() == "level3"; ++i) {
    physicsSteps(1);
    frozen = frozen || time().timeScale() == 0;
  }
  EXPECT_FALSE(frozen);
  if (c.landing) {
    EXPECT_TRUE(m->showLoadImage) << "on the way to the menu";
  } else {
    EXPECT_EQ(t().helpStep, 1) << "the next attempt";
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, TutorialJumpEnds,
                         ::testing::Values(EndCase{"fall while the jump bar fills", 2, false},
                                           EndCase{"fall before the flip hint", 4, false},
                                           EndCase{"landing before the flip hint", 4, true},
                                           EndCase{"fall while the flip bar fills", 6, false},
                                           EndCase{"landing while the flip bar fills", 6, true}),
                         byName);

TEST_F(Tutorial, ALandingShowsTheClosingMessageAndTheMenuFollowsThreeSecondsLater) {
  start();
  toFirstHint();
  playTo(8);
  // Kept from before the landing, because the closing message centres the text sideways only: x
  // goes from the scene's 300 to 0 and y has to stay.
  const float y = t().helpText->object().getComponent<RectTransform>()->anchoredPosition.y;
  m->heroLanding({-8, 0.02f, 0}, {-8, 0, 0}, 1, 6, 2);

  jumpHelper& h = t();
  EXPECT_EQ(h.helpText->text, "教程结束，好好享受你的游戏");
  EXPECT_EQ(h.helpText->color, kStart);
  EXPECT_TRUE(shown(h.jumpHelperPage));
  EXPECT_FALSE(h.jumpHelperPageAnimator->enabled());
  // Index 3, the help text, is left out because it is the one part that stays on.
  for (size_t i : {0, 1, 2, 4, 5}) EXPECT_FALSE(part(i).activeSelf()) << "part " << i;
  EXPECT_TRUE(part(3).activeSelf());
  const Vec2 at = h.helpText->object().getComponent<RectTransform>()->anchoredPosition;
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, y);
  EXPECT_FALSE(m->isInvoking("setLevel")) << "nothing else happens";

  physicsSteps(148);  // 3 s of game time are 150 steps
  EXPECT_FALSE(m->showLoadImage);
  // 148 + 3 = 151 steps, one past the 150 of the wait; the check before this line shows that the
  // menu didn't come early.
  physicsSteps(3);
  EXPECT_TRUE(m->showLoadImage) << "the driver's home()";
  // Leaving for the menu also drops the level's speed of 1.25, so the counts above no longer apply
  // and plain frames are used from here.
  EXPECT_EQ(time().timeScale(), 1);
  frames(60);
  EXPECT_EQ(world_.sceneName(), "menu");
}

TEST_F(Tutorial, GoingToTheMenuWithoutADriverDoesNothing) {
  jumpHelper& h = start();
  // This empties currentLevelManager, as the next line confirms, while the tutorial object itself
  // stays alive to be called.
  m->object().setActive(false);  // a disabled driver is no driver
  ASSERT_FALSE(levelManager::currentLevelManager);
  h.goToMenu();
  // As many frames as the landing test gives the menu to load, so a scene change that had been
  // started would show by now.
  frames(60);
  EXPECT_EQ(world_.sceneName(), "level3");
}

}  // namespace
}  // namespace rf::test
