// An attempt is a function of its button times only: the same controls at the same zone play the
// same jump as the first of a fresh session and after any earlier jumps of a session, to the bit.
// The earlier jumps differ in how long they last (so the attempt starts at another point of the
// run's fixed steps) and in what they draw from the random numbers (so the coin, placed at
// random with every attempt, hangs somewhere else).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "playability/level_session.h"
#include "state/global_manager.h"
#include "support/case_names.h"

namespace rf {
namespace {

using play::JumpControl;
using play::JumpOutcome;
using play::JumpResult;
using play::LevelSession;

constexpr int kFps = 50;

struct RepeatCase {
  const char* name;
  int level, position;
  JumpControl control;  // flipAt from the press
};

// A standing jump with a somersault (the jump of the report: held 0.7 s, trick 0 for 0.3 s),
// one with a later and longer flip, a hand stand, and a bar swing.
const RepeatCase kCases[] = {
    {"standing somersault", 1, 0, {0.7f, 0, 0.7f, 0.3f}},
    {"standing late flip", 1, 0, {1.0f, 0, 1.2f, 0.6f}},
    {"hand stand", 0, 2, {0.5f, 0, 0.6f, 0.3f, false, true}},
    {"bar swing", 1, 4, {1.5f, 0, 1.6f, 1.0f}},
};

// Jumps played before the repeated one: a fall, a clean landing, a flip held long, and frames of
// standing by between them.
const JumpControl kEarlier[] = {
    {0.3f, -1}, {1.2f, -1}, {0.9f, 0, 0.9f, 0.6f}, {0.5f, 0, 0.5f, 1.2f, true}};

// What a jump ended as: where the hero touched and came to rest, and how he was turned.
struct Played {
  JumpResult result;
  Quat pelvisRotation{1, 0, 0, 0};
  bodyPart firstContact = bodyPart::none;
  float uprightError = 0;
};

// The zone's near end at the left of its range, so that every play meets the same zone.
float zoneFrom(int position) {
  return globalManager::levelPositionsInfo[static_cast<size_t>(position)]
      .endPositions.leftPosition.x;
}

Played playAndLook(LevelSession& s, int position, const JumpControl& c) {
  Played p;
  p.result = s.playJump(position, c, zoneFrom(position));
  if (const flipController* hero = s.driver().currentFlipController.get()) {
    if (hero->rigidbodyTaz) p.pelvisRotation = hero->rigidbodyTaz->transform().rotation();
    p.firstContact = hero->facts.firstContact;
    p.uprightError = hero->facts.uprightError;
  }
  return p;
}

std::string text(const Vec3& v) {
  char s[96];
  std::snprintf(s, sizeof s, "(%.9g, %.9g, %.9g)", v.x, v.y, v.z);
  return s;
}

void expectSame(const Played& x, const Played& y) {
  const JumpResult& a = x.result;
  const JumpResult& b = y.result;
  EXPECT_EQ(play::outcomeName(a.outcome), play::outcomeName(b.outcome));
  EXPECT_EQ(a.flips, b.flips);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.jumpState, b.jumpState);
  // To the bit: the body went through the same steps.
  const auto same = [](const char* what, const Vec3& u, const Vec3& v) {
    EXPECT_TRUE(u == v) << what << " " << text(u) << " and " << text(v);
  };
  same("anchor", a.anchor, b.anchor);
  same("contact", a.contact, b.contact);
  same("pelvis", a.pelvis, b.pelvis);
  EXPECT_TRUE(x.pelvisRotation == y.pelvisRotation);
  EXPECT_EQ(x.firstContact, y.firstContact);
  EXPECT_EQ(x.uprightError, y.uprightError);
}

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class AttemptRepeat : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(AttemptRepeat, SameControlsPlayTheSameAfterAnyEarlierJumps) {
  const RepeatCase& c = GetParam();
  // The first jump of fresh sessions started a few frames apart.
  std::vector<Played> fresh;
  for (int idle = 0; idle < 2; ++idle) {
    LevelSession s(c.level, play::Progress{}, kFps, RAGFLIP_ASSETS_DIR);
    s.frames(5 + idle);
    fresh.push_back(playAndLook(s, c.position, c.control));
  }
  {
    SCOPED_TRACE("fresh sessions started a frame apart");
    expectSame(fresh[0], fresh[1]);
  }

  LevelSession s(c.level, play::Progress{}, kFps, RAGFLIP_ASSETS_DIR);
  s.frames(5);
  for (size_t i = 0; i < std::size(kEarlier); ++i) {
    playAndLook(s, c.position, kEarlier[i]);
    s.frames(static_cast<int>(i));
    const Played r = playAndLook(s, c.position, c.control);
    SCOPED_TRACE("after " + std::to_string(2 * i + 1) + " earlier jumps");
    expectSame(r, fresh[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Jumps, AttemptRepeat, ::testing::ValuesIn(kCases), test::byName);

}  // namespace
}  // namespace rf
