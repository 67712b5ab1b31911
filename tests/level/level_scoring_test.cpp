// What a jump is worth: the zone test, landing points, trick points on the fixed step, the zone
// factor, the jump-information lines and the statistics of landings and falls.

#include "level/level_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

using LevelScoring = LevelFixture;

const char* kTrickColour = "<color=#ff1a66>技巧</color> + ";

// Places the zone at [x0, x1] with the right end line at height y1.
void zoneAt(levelManager& m, float x0, float x1, float y1 = 0) {
  // The end lines belong to the loaded level, so this has to run after load().
  m.endLine0->setPosition({x0, 0, 0});
  m.endLine1->setPosition({x1, y1, 0});
}

struct ZoneCase {
  std::string name;
  // Passed to heroLanding in this order; either point can put the landing inside.
  Vec3 anchor, foot;
  bool inside;
};

class ZoneTest : public LevelFixture, public ::testing::WithParamInterface<ZoneCase> {};

// No steps run after the landing, so the result is read from what is pending: setLevel and an
// advanced position for a hit, showFallPage and an unchanged position for a miss.
TEST_P(ZoneTest, CountsOnlyStrictlyBetweenTheEndLines) {
  const ZoneCase& c = GetParam();
  load();
  zoneAt(*m, -10, -6, 1);
  m->heroLanding(c.anchor, c.foot, 1, 8, 2);
  EXPECT_EQ(m->isInvoking("showFallPage"), !c.inside);
  EXPECT_EQ(m->isInvoking("setLevel"), c.inside);
  EXPECT_EQ(m->currentLevelPosition, c.inside ? 1 : 0);
}

// The zone spans -10 to -6 at height 1. An anchor strictly between the lines counts even at height
// 5, and -10 or -6 itself does not. A foot at -9 counts at the zone's height if the anchor is
// close above it: 1.04 passes and 1.06 fails. A foot exactly on -10 is outside.
INSTANTIATE_TEST_SUITE_P(
    Edges, ZoneTest,
    ::testing::Values(ZoneCase{"anchor inside", {-8, 5, 0}, {-20, 0, 0}, true},
                      ZoneCase{"anchor on the left line", {-10, 1, 0}, {-20, 0, 0}, false},
                      ZoneCase{"anchor on the right line", {-6, 1, 0}, {-20, 0, 0}, false},
                      ZoneCase{"foot inside at the zone height", {-11, 1.04f, 0}, {-9, 1, 0}, true},
                      ZoneCase{"foot inside anchor too high", {-11, 1.06f, 0}, {-9, 1, 0}, false},
                      ZoneCase{"foot on the line at the height", {-11, 1, 0}, {-10, 1, 0}, false}),
    byName);

struct LandingCase {
  std::string name;
  int flipCount;
  float distance, height;
  // What the landing itself pays, without the trick points added to it.
  int points;
  std::vector<std::string> lines;  // the three jump-information lines after the landing
};

class Landing : public LevelFixture, public ::testing::WithParamInterface<LandingCase> {};

// The held trick points join the score with their fraction cut off, 12.7 as 12, and flipScore goes
// back to 0. For the first case the score is 48 + 12 = 60, while the landing line names 48.
TEST_P(Landing, PaysDistanceHeightAndSomersaultsAndWritesTheLines) {
  const LandingCase& c = GetParam();
  load();
  zoneAt(*m, -10, -6);
  m->flipScore = 12.7f;
  // Stands in the first slot so that the cases can show how far the new lines push it down.
  m->jumpInfoText[0]->text = "trick line";
  m->heroLanding({-8, 0.02f, 0}, {-8, 0, 0}, c.flipCount, c.distance, c.height);
  EXPECT_EQ(m->score, c.points + 12);
  EXPECT_EQ(m->scoreText->text, std::to_string(c.points + 12));
  EXPECT_EQ(m->flipScore, 0);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(m->jumpInfoText[i]->text, c.lines[i]) << "line " << i;
  EXPECT_TRUE(m->isInvoking("clearJumpInfo"));
}

// From two somersaults on, a name line and a landing line come first and the trick line drops to
// the third slot. A single somersault has no name line, so the trick line lands in the second. A
// landing worth 0 adds no line and the trick line stays put. Five somersaults are named by their
// number.
INSTANTIATE_TEST_SUITE_P(
    Worked, Landing,
    ::testing::Values(LandingCase{"double at 7.9 and 3.9",
                                  2,
                                  7.9f,
                                  3.9f,
                                  48,
                                  {"<color=#FFC175>双翻转</color>",
                                   "<color=#FF6B6B>落地</color> + 48 分", "trick line"}},
                      LandingCase{"none at 0.5 and 1.5", 0, 0.5f, 1.5f, 0, {"trick line", "", ""}},
                      LandingCase{"single at 4 and 2",
                                  1,
                                  4,
                                  2,
                                  15,
                                  {"<color=#FF6B6B>落地</color> + 15 分", "trick line", ""}},
                      LandingCase{"triple",
                                  3,
                                  2,
                                  0,
                                  18,
                                  {"<color=#FFC175>三翻转</color>",
                                   "<color=#FF6B6B>落地</color> + 18 分", "trick line"}},
                      LandingCase{"five somersaults",
                                  5,
                                  1,
                                  0,
                                  15,
                                  {"<color=#FFC175>5x 翻转</color>",
                                   "<color=#FF6B6B>落地</color> + 15 分", "trick line"}}),
    byName);

// The first landing is inside the zone and the second, at -30, far outside it. Both are counted,
// and in free mode even the miss schedules the next set-up instead of the fall page.
TEST_F(LevelScoring, LandingsOfTwoAndThreeSomersaultsCountInAnyModeAndZone) {
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  zoneAt(*m, -10, -6);
  m->heroLanding({-8, 0, 0}, {-8, 0, 0}, 2, 8, 2);
  m->heroLanding({-30, 0, 0}, {-30, 0, 0}, 3, 8, 2);
  EXPECT_EQ(log_.store.getInt("stats_doubleFlips"), 1);
  EXPECT_EQ(log_.store.getInt("stats_tripleFlips"), 1);
  EXPECT_EQ(m->score, 0) << "free mode scores nothing";
  EXPECT_EQ(m->jumpInfoText[1]->text, "");
  EXPECT_TRUE(m->isInvoking("setLevel"));
  EXPECT_FALSE(m->isInvoking("showFallPage"));
}

// Twenty landings bring the factor down to 0.08 and the next one must leave it there. The
// comparison allows for float rounding, which builds up over repeated changes.
TEST_F(LevelScoring, TheZoneNarrowsPerCleanLandingDownToItsFloor) {
  load();
  for (int i = 0; i < 20; ++i) {
    // Placed anew for each landing, so that -8 counts as inside whatever the factor has become.
    zoneAt(*m, -10, -6);
    m->heroLanding({-8, 0, 0}, {-8, 0, 0}, 0, 0, 0);
  }
  EXPECT_FLOAT_EQ(m->strickRangeFactor, 0.08f);
  m->heroLanding({-8, 0, 0}, {-8, 0, 0}, 0, 0, 0);
  EXPECT_FLOAT_EQ(m->strickRangeFactor, 0.08f);
}

TEST_F(LevelScoring, ACleanLandingOnTheLastPositionSetsTheFirstUpNext) {
  load();
  m->currentLevelPosition = 2;
  zoneAt(*m, -10, -6);
  m->heroLanding({-8, 0, 0}, {-8, 0, 0}, 0, 0, 0);
  EXPECT_EQ(m->currentLevelPosition, 0);
}

// 25 steps of 0.02 s are 0.5 s and give 15 points, a rate of 30 per second. The sum is a float, so
// it is cut to a whole number before comparing.
TEST_F(LevelScoring, TrickPointsGrowOnTheFixedStepWhileATrickIsHeld) {
  load();
  hero().currentFlip = 2;
  steps(25);  // 0.5 s of game time
  EXPECT_EQ(static_cast<int>(m->flipScore), 15);
  EXPECT_EQ(m->jumpInfoText[0]->text, std::string(kTrickColour) + "15 分");
  EXPECT_EQ(m->score, 0) << "only a clean landing adds them";
  // Letting go of the trick stops the growth but keeps the points for the landing.
  hero().currentFlip = flipController::kNoFlip;
  steps(10);
  EXPECT_EQ(static_cast<int>(m->flipScore), 15);
}

TEST_F(LevelScoring, NoTrickPointsInFreeMode) {
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  hero().currentFlip = 5;
  steps(10);
  EXPECT_EQ(m->flipScore, 0);
}

TEST_F(LevelScoring, AFallIsCountedAtOnceAndLeadsToTheFallPageOnlyInArcadeMode) {
  for (auto mode : {globalManager::gameModeInfo::arcade, globalManager::gameModeInfo::free}) {
    globalManager::gameMode = mode;
    load();
    // Read afresh in each round, so the check does not depend on what the round before it wrote.
    const int before = log_.store.getInt("stats_falls");
    m->jumpInfoText[0]->text = "trick line";
    m->flipScore = 7;
    m->fallOn();
    EXPECT_EQ(log_.store.getInt("stats_falls"), before + 1);
    EXPECT_FALSE(shown(m->pauseButton));
    EXPECT_EQ(m->jumpInfoText[0]->text, "");
    // Arcade mode schedules the fall page and free mode the next set-up; in each mode the other
    // call must not be pending.
    const bool arcade = mode == globalManager::gameModeInfo::arcade;
    EXPECT_EQ(m->isInvoking("showFallPage"), arcade);
    EXPECT_EQ(m->isInvoking("setLevel"), !arcade);
    EXPECT_EQ(m->flipScore, 7) << "kept until a retry";
  }
}

// 99 steps are 1.98 s and 101 are 2.02 s. The test stays one step clear of the exact two seconds
// on both sides, where rounding could decide which step fires the call.
TEST_F(LevelScoring, TheFallPageComesTwoSecondsOfGameTimeAfterAFall) {
  load();
  m->fallOn();
  steps(99);
  EXPECT_FALSE(shown(m->fallPage));
  steps(2);
  EXPECT_TRUE(shown(m->fallPage));
}

}  // namespace
}  // namespace rf::test
