// A jump depends on when the player pressed and released, in game time, never on the frame rate:
// the same inputs at 30, 60 and 144 frames a second give the same landing, the same somersault
// count and the same score. Every input time is a whole number of frames at each of those rates
// (multiples of 1/6 s).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playability/level_session.h"
#include "support/case_names.h"

namespace rf {
namespace {

using play::JumpControl;
using play::JumpResult;
using play::LevelSession;

struct FairJump {
  const char* name;
  int level, position;
  JumpControl control;  // times in sixths of a second below
  play::JumpOutcome outcome;
  std::vector<int> tricks = {0};
};

constexpr float kSixth = 1.0f / 6.0f;
using play::JumpOutcome;

// Jumps of the real levels: a standing somersault, a hand stand, a double from the bar, a twist,
// and one that falls.
const FairJump kJumps[] = {
    {"StandingSomersault", 0, 0, {5 * kSixth, 0, 6 * kSixth, 2 * kSixth}, JumpOutcome::InZone},
    {"HandStand", 0, 2, {6 * kSixth, 0, 6 * kSixth, 1 * kSixth, false, true, true},
     JumpOutcome::InZone},
    {"BarDouble", 1, 4, {9 * kSixth, 0, 11 * kSixth, 6 * kSixth}, JumpOutcome::InZone},
    {"StandingTwist", 0, 0, {5 * kSixth, 5, 6 * kSixth, 2 * kSixth}, JumpOutcome::InZone,
     {0, 5}},
    {"HeldTooLongFalls", 0, 0, {5 * kSixth, 0, 6 * kSixth, 5 * kSixth}, JumpOutcome::Fall},
};

class FairFrameRateTest : public ::testing::TestWithParam<FairJump> {};

TEST_P(FairFrameRateTest, SameInputsLandTheSameAtEveryRate) {
  const FairJump& jump = GetParam();
  play::Progress progress;
  progress.tricks = jump.tricks;

  std::optional<JumpResult> first;
  for (int fps : {30, 60, 144}) {
    LevelSession s(jump.level, progress, fps, RAGFLIP_ASSETS_DIR);
    s.frames(fps / 6);
    const JumpResult r = s.playJump(jump.position, jump.control);
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    EXPECT_EQ(r.outcome, jump.outcome) << play::outcomeName(r.outcome);
    if (!first) {
      first = r;
      continue;
    }
    EXPECT_EQ(r.outcome, first->outcome);
    EXPECT_EQ(r.flips, first->flips);
    EXPECT_EQ(r.score, first->score);
    // The body went through the same steps: where it touched down is the same to the bit.
    EXPECT_EQ(r.anchor, first->anchor);
    EXPECT_EQ(r.contact, first->contact);
  }
}

INSTANTIATE_TEST_SUITE_P(Jumps, FairFrameRateTest, ::testing::ValuesIn(kJumps),
                         test::byName);

}  // namespace
}  // namespace rf
