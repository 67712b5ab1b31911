// The hero's jump and flip state machine, driven through the events the level driver sends:
// jump button press and release, flip button press and release with a trick, and the steps in
// between. Each case is a little script on a fresh hero at the edge of the take-off platform.

#include <cmath>
#include <variant>

#include "hero/hero_scene.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

// One event of a script: a jump button touch, a flip button press or release, or steps.
struct Jump {};
// A press: run() passes it to setFlipState with false as the first argument, and a FlipUp with
// true.
struct FlipDown {
  // The trick's place in the hero's six-entry speedFlip table. 5 is the twist, and one case sends
  // 6, just past the end, to show that such a press is ignored.
  int trick;
};
struct FlipUp {
  // Has to match the trick being flipped to end it: with trick 1 running, a release of 0 leaves
  // currentFlip at 1.
  int trick;
};
struct Steps {
  int n;
};
// Steps until the hero has taken off, then `n` more.
struct AfterTakeOff {
  // Counted from the step in which take-off is first seen, so 0 checks the hero in that very step.
  int n;
};
using Event = std::variant<Jump, FlipDown, FlipUp, Steps, AfterTakeOff>;

// What the hero must show once the script has run. The state, flip, twist and queue are compared
// in every case, so a case that gives only a state also demands no flip, no twist and nothing
// queued. Only the touch count and the animation parameters can go unchecked.
struct Expect {
  const char* jumpState;
  int currentJumpTouch = -1;  // -1: not checked
  // Initialisers are positional, so a case that sets a later field must fill this one too; those
  // that expect no flip write 50.
  int currentFlip = flipController::kNoFlip;
  bool inTwist = false;
  bool doFlipAfterJumpFull = false;
  const char* trueBools = "";   // animation parameters that must be true, space separated
  const char* falseBools = "";  // and false
};

struct Case {
  const char* name;
  Stance stance;
  std::vector<Event> script;
  Expect expect;
};

// Back and front differ only in the sign of flipDirection. Facing left, -1 is the back sense and
// plays sidDown, while +1 is the front sense and plays sidDownFront.
const Stance kBack{"left", -1, "rightSide"};
const Stance kFront{"left", 1, "rightSide"};
// Facing right the sign turns round: +1 is now the back sense, which is why its case expects
// sidDown.
const Stance kRightBack{"right", 1, "leftSide"};
const Stance kHand{"left", -1, "rightSide", true};
const Stance kBar{"left", -1, "rightSide", false, true};
const Stance kStill{"left", -1, "rightSide", false, false, true};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class JumpStates : public HeroScene, public ::testing::WithParamInterface<Case> {
 protected:
  // Runs the script; returns the step count from the start of the script to take-off (-1:
  // none).
  void run(flipController& h, const std::vector<Event>& script) {
    // Only Steps and AfterTakeOff advance the physics. Events written side by side therefore reach
    // the hero between the same two steps: in {Jump, FlipDown{2}, Steps{5}} the flip arrives
    // before the crouch has had a single step.
    for (const Event& e : script) {
      // Press and release are the same call. The hero tells them apart by counting touches: the
      // first starts the crouch, the second releases it.
      if (std::holds_alternative<Jump>(e)) h.setJump();
      if (auto* d = std::get_if<FlipDown>(&e)) h.setFlipState(false, d->trick);
      if (auto* u = std::get_if<FlipUp>(&e)) h.setFlipState(true, u->trick);
      if (auto* s = std::get_if<Steps>(&e)) steps(s->n);
      if (auto* a = std::get_if<AfterTakeOff>(&e)) {
        // The state is tested before stepping, so a hero already in the air takes no step here. At
        // 0.02 s a step the limit is 4 s, which ends a script whose take-off never comes.
        for (int i = 0; i < 200 && h.jumpState != "jump" && h.jumpState != "jumpFull"; ++i)
          steps(1);
        // ASSERT_TRUE needs a function returning void and leaves only run(), so the checks in the
        // test body still follow a failure here.
        ASSERT_TRUE(h.jumpState == "jump" || h.jumpState == "jumpFull") << h.jumpState;
        steps(a->n);
      }
    }
  }
};

// Splits at spaces. An empty string gives an empty list, so a case that names no parameters checks
// none.
std::vector<std::string> words(const char* s) {
  std::vector<std::string> out;
  std::string w;
  // The loop has no end condition because the terminating zero must pass through the body as a
  // separator; otherwise the last word would never be pushed.
  for (const char* p = s;; ++p) {
    if (*p == ' ' || *p == 0) {
      if (!w.empty()) out.push_back(w);
      w.clear();
      if (!*p) break;
    } else {
      w += *p;
    }
  }
  return out;
}

TEST_P(JumpStates, EndsInTheExpectedState) {
  const Case& c = GetParam();
  loadLevel(30, 40, -50);  // nothing to land on: the flight goes on
  flipController& h = spawn(c.stance);
  // The hero's start work, which sets his jump power and flip speed, runs in these steps. They
  // come before the script and are not part of its step counts.
  steps(2);
  run(h, c.script);
  const Expect& e = c.expect;
  EXPECT_EQ(h.jumpState, e.jumpState);
  if (e.currentJumpTouch >= 0) {
    EXPECT_EQ(h.currentJumpTouch, e.currentJumpTouch);
  }
  EXPECT_EQ(h.currentFlip, e.currentFlip);
  EXPECT_EQ(h.inTwist, e.inTwist);
  EXPECT_EQ(h.doFlipAfterJumpFull, e.doFlipAfterJumpFull);
  for (const auto& b : words(e.trueBools)) EXPECT_TRUE(h.heroAnimator->getBool(b)) << b;
  for (const auto& b : words(e.falseBools)) EXPECT_FALSE(h.heroAnimator->getBool(b)) << b;
}

// The crouch counts 33 steps to 0.66 s and ends in the 34th; the lean of a left-facing standing
// hero lasts 1.3 s = 65 steps.
const Case kCases[] = {
    {"press standing back",
     kBack,
     {Jump{}, Steps{1}},
     {"prepare", 1, 50, false, false, "sidDown", "sidDownFront jump"}},
    {"press standing front",
     kFront,
     {Jump{}, Steps{1}},
     {"prepare", 1, 50, false, false, "sidDownFront", "sidDown"}},
    {"press facing right back",
     kRightBack,
     {Jump{}, Steps{1}},
     {"prepare", 1, 50, false, false, "sidDown", "sidDownFront"}},
    {"press hand stand",
     kHand,
     {Jump{}, Steps{1}},
     {"prepare", 1, 50, false, false, "prepareJumpWithHand", "sidDown sidDownFront"}},
    {"press on the bar",
     kBar,
     {Jump{}, Steps{1}},
     {"prepareRotate", 1, 50, false, false, "legUp", "sidDown"}},
    {"crouch ends in the lean", kBack, {Jump{}, Steps{36}}, {"prepareRotate", 1}},
    {"release while crouching",
     kBack,
     {Jump{}, Steps{10}, Jump{}},
     {"standUpToJump", 2, 50, false, false, "jump", "sidDown sidDownFront landing"}},
    {"release while leaning",
     kBack,
     {Jump{}, Steps{50}, Jump{}},
     {"standUpToJump", 2, 50, false, false, "jump", "sidDown"}},
    {"stand-up takes off", kBack, {Jump{}, Steps{10}, Jump{}, AfterTakeOff{0}}, {"jump", 2}},
    {"feet solid 0.3 s after take-off",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{15}},
     {"jumpFull", 2}},
    {"lean runs out",
     kBack,
     {Jump{}, Steps{34 + 66}},
     {"standUpToJump", 2, 50, false, false, "jump"}},
    {"release after the lean ran out is a third touch",
     kBack,
     {Jump{}, Steps{34 + 66 + 14}, Jump{}},
     {"jump", 3}},
    {"dontRotate waits for the release", kStill, {Jump{}, Steps{300}}, {"prepareRotate", 1}},
    {"bar swings until the release", kBar, {Jump{}, Steps{300}}, {"prepareRotate", 1}},
    {"bar release takes off at once", kBar, {Jump{}, Steps{30}, Jump{}, Steps{1}}, {"jump", 2}},
    {"hand stand release takes off at once",
     kHand,
     {Jump{}, Steps{10}, Jump{}, Steps{1}},
     {"jump", 2}},
    // Flips.
    {"flip pressed before take-off is queued",
     kBack,
     {Jump{}, FlipDown{2}, Steps{5}},
     {"prepare", 1, 50, false, true}},
    {"queued flip starts 0.2 s after take-off",
     kBack,
     {Jump{}, FlipDown{2}, Steps{10}, Jump{}, AfterTakeOff{11}},
     {"jump", 2, 2, false, false, "flip", "out outBack"}},
    {"queued flip released before take-off never starts",
     kBack,
     {Jump{}, FlipDown{2}, Steps{10}, FlipUp{2}, Jump{}, AfterTakeOff{20}},
     {"jumpFull", 2, 50, false, false, "", "flip"}},
    {"release in the 0.2 s window is ignored",
     kBack,
     {Jump{}, FlipDown{2}, Steps{10}, Jump{}, AfterTakeOff{5}, FlipUp{2}, Steps{10}},
     {"jumpFull", 2, 2, false, false, "flip"}},
    {"flip in the air",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{2}, FlipDown{1}, Steps{5}},
     {"jump", 2, 1, false, false, "flip"}},
    {"flip released back sense opens back",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{2}, FlipDown{1}, Steps{5}, FlipUp{1}},
     {"jump", 2, 50, false, false, "outBack", "flip out"}},
    {"flip released front sense opens front",
     kFront,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{2}, FlipDown{1}, Steps{5}, FlipUp{1}},
     {"jump", 2, 50, false, false, "out", "flip outBack"}},
    {"release of another trick changes nothing",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{2}, FlipDown{1}, Steps{5}, FlipUp{0}},
     {"jump", 2, 1, false, false, "flip"}},
    {"press of a trick outside the table is ignored",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{2}, FlipDown{6}},
     {"jump", 2}},
    // Twists: 400 degrees a second is 8 a step, so a half-turn ends in the 23rd step.
    {"twist held goes on",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{1}, FlipDown{5}, Steps{30}},
     {"jumpFull", 2, 5, true, false, "flip"}},
    {"twist released finishes its half-turn",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{1}, FlipDown{5}, Steps{5}, FlipUp{5}, Steps{5}},
     {"jump", 2, 50, true, false, "flip"}},
    {"twist released ends at the half-turn",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{1}, FlipDown{5}, Steps{5}, FlipUp{5}, Steps{18}},
     {"jumpFull", 2, 50, false, false, "outBack", "flip"}},
    {"trick pressed during a twist follows it",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{1}, FlipDown{5}, Steps{5}, FlipUp{5}, FlipDown{3},
      Steps{18}},
     {"jumpFull", 2, 3, false, false, "flip"}},
    {"a release during a twist drops the follower",
     kBack,
     {Jump{}, Steps{10}, Jump{}, AfterTakeOff{1}, FlipDown{5}, Steps{5}, FlipDown{3}, FlipUp{5},
      Steps{18}},
     {"jumpFull", 2, 50, false, false, "outBack"}},
    {"queued twist starts after take-off",
     kFront,
     {Jump{}, FlipDown{5}, Steps{10}, Jump{}, AfterTakeOff{12}},
     {"jump", 2, 5, true}},
};

// GoogleTest needs distinct names within a suite, so no two cases may share one.
INSTANTIATE_TEST_SUITE_P(Events, JumpStates, ::testing::ValuesIn(kCases),
                         namedBy([](const Case& c) { return std::string(c.name); }));

// These tests read values between events, which a script with its single check at the end cannot
// do, so they call the hero directly.
class JumpEvents : public HeroScene {};

// The spin a flip sets, and what a release keeps of it.
TEST_F(JumpEvents, FlipSpinsAtTheTrickSpeedTimesTheFlipSpeed) {
  struct SpinCase {
    Stance stance;
    int trick;
    // Carries the sign of flipDirection: trick 0 on kBack gives -1 * 6.0 * 1.055 = -6.33.
    float start;  // rad/s about world z
  };
  // Flip speed 1 + 0.055 at upgrade level 1; the twist's front spin is three quarters.
  const SpinCase cases[] = {
      {kBack, 0, -6.0f * 1.055f},
      {kFront, 1, 6.6f * 1.055f},
      {kBack, 5, -9.0f * 1.055f},
      {kFront, 5, 0.75f * 9.0f * 1.055f},
  };
  for (const SpinCase& c : cases) {
    loadLevel(30, 40, -50);
    flipController& h = spawn(c.stance);
    steps(2);
    h.setJump();
    steps(10);
    h.setJump();
    while (h.jumpState != "jump") steps(1);
    steps(2);
    h.setFlipState(false, c.trick);
    EXPECT_NEAR(h.currentStartFlipSpeed, c.start, 1e-4f) << c.trick;
    EXPECT_FLOAT_EQ(h.prevFlipSpeed, 1.055f);
    // The body's spin limit is 10. The fastest case here is 9.495, so the clamp changes nothing at
    // upgrade level 1; at a flip speed of 1.33 the twist would ask for 11.97 and be held at 10.
    EXPECT_NEAR(h.rigidbodyTaz->angularVelocity().z, std::clamp(c.start, -10.0f, 10.0f), 1e-3f);
    // A released twist first finishes its half-turn, so its spin is not cut at once; the next test
    // covers how it ends.
    if (c.trick == 5) continue;
    h.setFlipState(true, c.trick);
    // Read without a step in between, so the release alone accounts for the change: -6.33 becomes
    // about -2.22.
    EXPECT_NEAR(h.rigidbodyTaz->angularVelocity().z, 0.35f * c.start, 1e-3f);
  }
}

TEST_F(JumpEvents, TwistMirrorsTheFacingEveryHalfTurnAndEndsWithMoreSpin) {
  loadLevel(30, 40, -50);
  flipController& h = spawn(kBack);
  steps(2);
  h.setJump();
  steps(10);
  h.setJump();
  while (h.jumpState != "jump") steps(1);
  h.setFlipState(false, 5);
  const float start = h.currentStartFlipSpeed;
  EXPECT_EQ(h.basicQuartion, quatXYZW(1, 0, 0, 0));
  // 22 steps of 8 degrees make 176, the last value short of the half-turn, so the facing must
  // still be the old one.
  steps(22);
  EXPECT_EQ(h.basicQuartion, quatXYZW(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(h.currentTwistAngle, 176);
  // The 23rd step would reach 184. Passing 180 mirrors the facing and restarts the angle at 0,
  // without carrying the 4 degrees over.
  steps(1);
  EXPECT_EQ(h.basicQuartion, quatXYZW(0, 0, 1, 0));
  EXPECT_FLOAT_EQ(h.currentTwistAngle, 0);
  // With nothing carried over, the second half-turn also needs all 23 steps and brings the first
  // facing back.
  steps(23);
  EXPECT_EQ(h.basicQuartion, quatXYZW(1, 0, 0, 0));
  // Released just as a third half-turn begins, so the twist still has a whole one to run.
  h.setFlipState(true, 5);
  EXPECT_TRUE(h.inTwist);
  steps(23);
  EXPECT_FALSE(h.inTwist);
  // A finished twist keeps 0.55 of its starting spin, against 0.35 for a released flip: -9.495
  // becomes about -5.22.
  EXPECT_NEAR(h.rigidbodyTaz->angularVelocity().z, 0.55f * start, 1e-3f);
}

TEST_F(JumpEvents, NothingMovesAfterAFallOrWithFinalLanding) {
  loadLevel(30, 40, -50);
  flipController& h = spawn(kBack);
  // Set on this copy alone, before its first step; the second hero below is a new copy of the
  // template and starts with the flag false.
  h.finalLanding = true;
  steps(2);
  h.setJump();
  steps(5);
  EXPECT_EQ(h.jumpState, "");
  EXPECT_EQ(h.currentJumpTouch, 0);

  flipController& g = spawn(kBack);
  steps(2);
  g.setJump();
  // The crouch ends in the 34th step, so after 40 the hero is in the lean, well before it runs
  // out.
  steps(40);
  g.ragdollOn();  // a contact while leaning
  EXPECT_EQ(g.jumpState, "fall");
  g.setJump();
  g.setFlipState(false, 0);
  g.doJump();
  // Still the one touch made before the fall; the later press is not even counted.
  EXPECT_EQ(g.currentJumpTouch, 1);
  EXPECT_EQ(g.currentFlip, flipController::kNoFlip);
  // The flip press during the fall must not be queued either, or it would be left waiting for a
  // take-off.
  EXPECT_FALSE(g.doFlipAfterJumpFull);
}

}  // namespace
}  // namespace rf::test
