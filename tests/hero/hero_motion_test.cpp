// The hero's motion on the fixed step: the lean in closed form, the bar swing, the stand-up
// check, pinning, and what stands still at time scale 0.

#include <cmath>

#include "hero/hero_scene.h"
#include "platform/time.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

class HeroMotion : public HeroScene {
 protected:
  // Presses and steps until the crouch has frozen into the lean.
  void untilLeaning(flipController& h) {
    h.setJump();
    while (h.jumpState == "prepare") steps(1);
    ASSERT_EQ(h.jumpState, "prepareRotate");
  }
};

struct LeanCase {
  const char* name;
  Stance stance;
  float leanTime;  // seconds
  float endAngle;  // 1.3 * (t + 50 t^2) at the lean time, degrees
};
void PrintTo(const LeanCase& c, std::ostream* os) { *os << c.name; }

class HeroLean : public HeroMotion, public ::testing::WithParamInterface<LeanCase> {};

// After t seconds of leaning the body has turned 1.3 * (t + 50 t^2) degrees about the jump
// position's point, step by step and not only at the end; at the lean time the hero stands up by
// himself.
TEST_P(HeroLean, TurnsByTheClosedFormAndEndsAtTheLeanTime) {
  const LeanCase& c = GetParam();
  loadLevel();
  flipController& h = spawn(c.stance);
  steps(2);
  untilLeaning(h);
  const Quat start = pelvis(h).rotation();
  const float radius = glm::distance(pelvis(h).position(), h.rotatePoint);
  EXPECT_FLOAT_EQ(h.prepareRotateRange, c.leanTime);
  int n = 0;
  while (h.jumpState == "prepareRotate") {
    const float t = h.prepareRotateTimer;
    ASSERT_LE(t, c.leanTime);
    EXPECT_NEAR(angleBetween(start, pelvis(h).rotation()), 1.3f * (t + 50 * t * t), 0.02f) << t;
    EXPECT_NEAR(h.prepareRotateSpeed, 1 + 100 * t, 1e-3f) << t;
    EXPECT_NEAR(glm::distance(pelvis(h).position(), h.rotatePoint), radius, 1e-4f) << t;
    steps(1);
    ++n;
  }
  EXPECT_EQ(h.jumpState, "standUpToJump");
  EXPECT_EQ(h.currentJumpTouch, 2);
  EXPECT_FLOAT_EQ(h.prepareRotateTimer, c.leanTime);
  // The steps of the lean and the one that stands him up.
  EXPECT_EQ(n, static_cast<int>(std::ceil(c.leanTime / 0.02f - 1e-3f)) + 1);
  EXPECT_NEAR(angleBetween(start, pelvis(h).rotation()), c.endAngle, 0.02f);
}

const LeanCase kLeans[] = {
    {"standing facing left", {"left", -1, "rightSide"}, 1.3f, 111.54f},
    {"hand stand facing left", {"left", -1, "rightSide", true}, 1.05f, 73.0275f},
    {"standing facing right", {"right", 1, "leftSide"}, 1.1f, 80.08f},
    {"hand stand facing right", {"right", 1, "leftSide", true}, 0.95f, 59.8975f},
};

INSTANTIATE_TEST_SUITE_P(Stances, HeroLean, ::testing::ValuesIn(kLeans),
                         namedBy([](const LeanCase& c) { return std::string(c.name); }));

// The lean turns the head over the edge, away from the platform: toward +x on a right side,
// toward -x on a left side.
TEST_F(HeroMotion, LeansOverTheEdgeOfItsSide) {
  for (const Stance& s : {Stance{"left", -1, "rightSide"}, Stance{"right", 1, "leftSide"}}) {
    loadLevel();
    flipController& h = spawn(s);
    steps(2);
    untilLeaning(h);
    const Vec3 head0 = h.transformPart[19]->position();
    steps(40);
    const float moved = h.transformPart[19]->position().x - head0.x;
    if (s.colliderSide == "rightSide")
      EXPECT_GT(moved, 0.3f);
    else
      EXPECT_LT(moved, -0.3f);
  }
}

TEST_F(HeroMotion, BarSwingTurns230DegreesASecondAndTogglesTheLegsInTheirWindows) {
  loadLevel(2, 9, -1, false);
  flipController& h = spawn({"left", -1, "rightSide", false, true});
  steps(2);
  const Quat start = pelvis(h).rotation();
  const float radius = glm::distance(pelvis(h).position(), h.rotatePoint);
  h.setJump();
  EXPECT_TRUE(h.heroAnimator->getBool("legUp"));
  steps(30);
  EXPECT_NEAR(angleBetween(start, pelvis(h).rotation()), 30 * 0.02f * 230, 0.05f);
  EXPECT_NEAR(glm::distance(pelvis(h).position(), h.rotatePoint), radius, 1e-3f);
  // Over two turns the legs go down and up again, each time inside its window.
  int downs = 0, ups = 0;
  bool legUp = h.heroAnimator->getBool("legUp");
  for (int i = 0; i < 160; ++i) {
    steps(1);
    const bool now = h.heroAnimator->getBool("legUp");
    const float z = pelvis(h).localEulerAngles().z;
    if (now != legUp) {
      if (now) {
        ++ups;
        EXPECT_TRUE(z > 130 && z < 140) << z;
      } else {
        ++downs;
        EXPECT_TRUE(z > 270 && z < 280) << z;
      }
    }
    legUp = now;
  }
  EXPECT_GE(downs, 1);
  EXPECT_GE(ups, 1);
}

// Standing, the take-off waits for the stand-up animation to straighten the right leg past 55
// degrees, with the foot held where it stood; a hand stand or a bar takes off at once.
TEST_F(HeroMotion, StandingTakeOffWaitsForTheStraightLegOthersGoAtOnce) {
  struct Case {
    Stance stance;
    int leanSteps;
    int mostSteps;  // to take-off
  };
  const Case cases[] = {{{"left", -1, "rightSide"}, 20, 20},
                        {{"left", -1, "rightSide", true}, 20, 1},
                        {{"left", -1, "rightSide", false, true}, 20, 1}};
  for (const Case& c : cases) {
    loadLevel(2, 9, -1, !c.stance.bar);
    flipController& h = spawn(c.stance);
    steps(2);
    h.setJump();
    steps(40 + c.leanSteps);
    h.setJump();
    const Vec3 anchor = h.rpevRightStopaVec;
    int n = 0;
    while (h.jumpState == "standUpToJump" && n < 100) {
      const Vec3 foot = h.transformPart[flipController::kRightFootEnd]->position();
      if (n > 0 && !c.stance.handStay && !c.stance.bar) {
        EXPECT_LT(h.transformPart[flipController::kRightUpperLeg]->localEulerAngles().x, 55.0f);
        EXPECT_NEAR(foot.x, anchor.x, 1e-4f);
        EXPECT_NEAR(foot.y, anchor.y, 1e-4f);
      }
      steps(1);
      ++n;
    }
    EXPECT_EQ(h.jumpState, "jump");
    EXPECT_LE(n, c.mostSteps);
    if (!c.stance.handStay && !c.stance.bar) {
      EXPECT_GE(n, 3);
      EXPECT_GE(h.transformPart[flipController::kRightUpperLeg]->localEulerAngles().x, 55.0f);
    }
    EXPECT_FALSE(h.rigidbodyTaz->isKinematic());
  }
}

// While crouching the right foot's end point stays where it stood, whatever the animation does
// with the body.
TEST_F(HeroMotion, CrouchKeepsTheFootOnItsAnchor) {
  loadLevel();
  flipController& h = spawn();
  steps(2);
  h.setJump();
  const Vec3 anchor = h.rpevRightStopaVec;
  for (int i = 0; i < 30; ++i) {
    steps(1);
    const Vec3 foot = h.transformPart[flipController::kRightFootEnd]->position();
    EXPECT_NEAR(foot.x, anchor.x, 1e-4f);
    EXPECT_NEAR(foot.y, anchor.y, 1e-4f);
  }
}

// With the game time stopped no step runs: the crouch, the lean and the flight wait.
TEST_F(HeroMotion, NothingMovesWhileTheGameTimeStands) {
  loadLevel();
  flipController& h = spawn();
  steps(2);
  untilLeaning(h);
  steps(10);
  const Quat q = pelvis(h).rotation();
  const float t = h.prepareRotateTimer;
  time().setTimeScale(0);
  frames(60, 1.0f / 60);
  EXPECT_EQ(pelvis(h).rotation(), q);
  EXPECT_EQ(h.prepareRotateTimer, t);
  time().setTimeScale(1);
  steps(1);
  EXPECT_GT(h.prepareRotateTimer, t);
}

}  // namespace
}  // namespace rf::test
