// The same jump at 30, 60 and 144 frames a second: with its inputs at the same game times (whole
// frames at every rate: multiples of 1/6 s), it ends the same way, with the same somersault
// count, at the same place.

#include "hero/hero_scene.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

// Input times are in sixths of a second from the hero's creation.
struct RateCase {
  const char* name;
  Stance stance;
  int press, release;
  int trick;                 // -1: no flip
  int flipDown, flipUp;      // sixths
  float landingFrom = 0.5f;  // the landing platform
  float landingTo = 14;
  float landingTop = -1;
  const char* outcome = "success";
  int flipCount = 1;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

struct Outcome {
  std::string jumpState;
  int flipCount = 0;
  Vec3 pelvis{0};
  Quat rotation{1, 0, 0, 0};
};

std::string text(const Vec3& v) {
  return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

class HeroFrameRate : public HeroScene, public ::testing::WithParamInterface<RateCase> {
 protected:
  Outcome play(const RateCase& c, int rate) {
    loadLevel(c.landingFrom, c.landingTo, c.landingTop, !c.stance.bar);
    flipController& h = spawn(c.stance);
    const int perSixth = rate / 6;
    const float dt = 1.0f / static_cast<float>(rate);
    for (int sixth = 0; sixth < 6 * 5; ++sixth) {  // five seconds
      if (sixth == c.press || sixth == c.release) h.setJump();
      if (c.trick >= 0 && sixth == c.flipDown) h.setFlipState(false, c.trick);
      if (c.trick >= 0 && sixth == c.flipUp) h.setFlipState(true, c.trick);
      frames(perSixth, dt);
    }
    Transform& p = h.jumpState == "fall" ? *h.transformPartRagdoll[1] : pelvis(h);
    return {h.jumpState, h.flipCount, p.position(), p.rotation()};
  }
};

TEST_P(HeroFrameRate, SameGameTimesGiveTheSameJump) {
  const RateCase& c = GetParam();
  const Outcome at60 = play(c, 60);
  std::printf("%s: %s %d at %s\n", c.name, at60.jumpState.c_str(), at60.flipCount,
              text(at60.pelvis).c_str());
  EXPECT_TRUE(at60.jumpState == "success" || at60.jumpState == "fall") << at60.jumpState;
  for (int rate : {30, 144}) {
    const Outcome o = play(c, rate);
    EXPECT_EQ(o.jumpState, at60.jumpState) << rate;
    EXPECT_EQ(o.flipCount, at60.flipCount) << rate;
    // Bit for bit: the same steps with the same inputs.
    EXPECT_TRUE(o.pelvis == at60.pelvis)
        << rate << ": " << text(o.pelvis) << " at 60 " << text(at60.pelvis);
    EXPECT_TRUE(o.rotation == at60.rotation) << rate;
  }
}

// The inputs in sixths of a second: press, release, trick, flip press, flip release.
const RateCase kRates[] = {
    {"standing back flip", {"left", -1, "rightSide"}, 1, 8, 0, 1, 12},
    {"standing front flip", {"left", 1, "rightSide"}, 1, 9, 0, 1, 14},
    {"standing twist, a double",
     {"left", -1, "rightSide"},
     1,
     4,
     5,
     1,
     7,
     0.5f,
     14,
     -1,
     "success",
     2},
    {"hand stand flip", {"left", 1, "rightSide", true}, 1, 5, 0, 1, 7, 0.5f, 14, -1, "success", 0},
    {"bar flip", {"left", -1, "rightSide", false, true}, 1, 2, 0, 1, 6, 1, 20, -3.5f},
    {"twist held to the ground",
     {"left", -1, "rightSide"},
     1,
     8,
     5,
     1,
     14,
     0.5f,
     14,
     -1,
     "fall",
     2},
    {"lean runs out", {"left", -1, "rightSide"}, 1, 20, 1, 2, 16, 0.5f, 14, -1, "fall", 0},
};

INSTANTIATE_TEST_SUITE_P(Jumps, HeroFrameRate, ::testing::ValuesIn(kRates),
                         namedBy([](const RateCase& c) { return std::string(c.name); }));

}  // namespace
}  // namespace rf::test
