// Whole jumps on real physics: a hero at the edge of the take-off platform is pressed, held,
// released, flips or not, and lands cleanly on the landing platform or falls.

#include "hero/hero_scene.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

struct JumpCase {
  const char* name;
  Stance stance;
  float hold;         // seconds the jump button is held
  float flipRelease;  // seconds after take-off the flip button (pressed with the jump button)
                      // is released; 0: no flip
  const char* outcome;
  int flipCount;  // as reported (a hand stand reports one less than it turns)
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class HeroJump : public HeroScene, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(HeroJump, LandsOrFalls) {
  const JumpCase& c = GetParam();
  loadLevel(0.5f, 14, -1);
  flipController& h = spawn(c.stance);
  steps(2);
  h.setJump();
  if (c.flipRelease > 0) h.setFlipState(false, 0);
  steps(static_cast<int>(std::lround(c.hold / 0.02f)));
  h.setJump();
  int takeOff = -1, t = 0;
  float atTakeOff = 0, rise = 0;
  while (t < 300 && h.jumpState != "success" && h.jumpState != "fall") {
    steps(1);
    ++t;
    if (takeOff < 0 && h.jumpState == "jump") {
      takeOff = t;
      atTakeOff = pelvis(h).position().y;
    }
    if (takeOff >= 0) rise = std::max(rise, pelvis(h).position().y - atTakeOff);
    if (c.flipRelease > 0 && takeOff >= 0 && t - takeOff == std::lround(c.flipRelease / 0.02f))
      h.setFlipState(true, 0);
  }
  ASSERT_GE(takeOff, 0);
  EXPECT_GT(rise, 0.5f);  // it flew
  EXPECT_EQ(h.jumpState, c.outcome);
  if (std::string(c.outcome) != "success") return;
  EXPECT_EQ(h.flipCount, c.flipCount);
  // On the landing platform, settling upright on the foot that touched.
  const Vec3 foot = h.rpevRightStopaVec;
  EXPECT_GT(foot.x, 0.5f);
  EXPECT_LT(foot.x, 14.0f);
  EXPECT_FLOAT_EQ(h.targetOnGandY, -1);
  steps(100);
  EXPECT_EQ(h.jumpState, "success");
  EXPECT_LT(angleBetween(pelvis(h).rotation(), h.basicQuartion), 2.0f);
  const int end = h.rightFoot ? flipController::kRightFootEnd : flipController::kLeftFootEnd;
  EXPECT_NEAR(h.transformPart[static_cast<size_t>(end)]->position().y, -1 + 0.02f, 0.01f);
}

const Stance kBack{"left", -1, "rightSide"};
const Stance kFront{"left", 1, "rightSide"};
const Stance kHandFront{"left", 1, "rightSide", true};

const JumpCase kJumps[] = {
    {"back somersault lands", kBack, 1.2f, 0.5f, "success", 1},
    {"front somersault lands", kFront, 1.3f, 0.8f, "success", 1},
    {"hand stand somersault lands", kHandFront, 1.2f, 0.3f, "success", 0},
    {"without a flip it turns too little", kBack, 1.2f, 0, "fall", 0},
    {"a flip held too long turns too far", kBack, 1.2f, 1.0f, "fall", 0},
};

INSTANTIATE_TEST_SUITE_P(Inputs, HeroJump, ::testing::ValuesIn(kJumps),
                         namedBy([](const JumpCase& c) { return std::string(c.name); }));

}  // namespace
}  // namespace rf::test
