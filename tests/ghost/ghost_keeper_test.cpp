// The ghosts in play, through the real game loop (headless): which landings are kept, that only
// more landing points replace a kept ghost, and that a ghost playing beside the hero leaves the
// hero's physics exactly as it is without one.
#include "ghost/ghost_keeper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "engine/app/dump.h"
#include "playability/level_session.h"
#include "platform/rendering.h"
#include "state/global_manager.h"
#include "support/case_names.h"

namespace rf {
namespace {

namespace fs = std::filesystem;
using play::JumpControl;
using play::JumpOutcome;
using play::LevelSession;

constexpr float kSixth = 1.0f / 6.0f;
// Level 0, position 0: a standing somersault that lands inside the zone, and one held too long.
const JumpControl kClean{5 * kSixth, 0, 6 * kSixth, 2 * kSixth};
const JumpControl kFalls{5 * kSixth, 0, 6 * kSixth, 5 * kSixth};

ghostKeeper& keeper() {
  ghostKeeper* k = ghostKeeper::instance.get();
  if (!k) throw std::runtime_error("the level has no ghost keeper");
  return *k;
}

fs::path ghostPath(const LevelSession& s) { return ghostFile::pathFor(s.dataDir(), 0); }

// The level's first frames: its start makes the keeper, which reads the ghost file as it is
// now (a session runs no frame before this).
void startLevel(LevelSession& s) { s.frames(10); }

// Plays `c` at position 0 and lets the landing's tail be recorded and kept.
play::JumpResult playAndSettle(LevelSession& s, const JumpControl& c,
                               std::optional<float> zone = {}) {
  play::JumpResult r = s.playJump(0, c, zone);
  s.frames(60);
  return r;
}

// A kept jump whose three steps no real jump has, so that a replacement shows.
ghostJump planted(int points) {
  ghostJump j;
  j.position = 0;
  j.points = points;
  j.start = globalManager::levelPositionsInfo[0].point;
  for (int s = 0; s < 3; ++s) {
    j.pelvisPosition.push_back({0, 100.0f + static_cast<float>(s), 0});
    j.pelvisRotation.push_back(Quat(1, 0, 0, 0));
    j.rotation.insert(j.rotation.end(), ghostJump::kParts, Quat(1, 0, 0, 0));
  }
  return j;
}

// The points of the clean jump, found once.
int cleanPoints() {
  static const int points = [] {
    LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
    s.frames(10);
    const play::JumpResult r = playAndSettle(s, kClean);
    if (r.outcome != JumpOutcome::InZone) throw std::runtime_error("the clean jump missed");
    const ghostJump* j = keeper().jumpAt(0);
    return j ? j->points : -1;
  }();
  return points;
}

TEST(GhostKeeper, ACleanLandingInsideTheZoneIsKeptEvenWithoutReplays) {
  play::Progress progress;
  progress.captureFlip = false;  // the ghost records for itself
  LevelSession s(0, progress, 60, RAGFLIP_ASSETS_DIR);
  s.frames(10);
  EXPECT_FALSE(fs::exists(ghostPath(s)));
  const play::JumpResult r = playAndSettle(s, kClean);
  ASSERT_EQ(r.outcome, JumpOutcome::InZone);

  ghostFile::LoadResult file = ghostFile::loadGhostFile(ghostPath(s), 0);
  ASSERT_EQ(file.outcome, ghostFile::LoadOutcome::loaded) << file.reason;
  ASSERT_EQ(file.jumps.size(), 1u);
  const ghostJump& j = file.jumps[0];
  EXPECT_EQ(j.position, 0);
  EXPECT_EQ(j.start, globalManager::levelPositionsInfo[0].point);
  EXPECT_GE(j.points, 0);
  // From the first press through the flight to the settled landing (0.8 s after it).
  EXPECT_GT(j.steps(), 100);
  EXPECT_LT(j.steps(), 400);
  EXPECT_NEAR(j.pelvisPosition.front().x, globalManager::levelPositionsInfo[0].point.x, 1.0f);
  EXPECT_NEAR(j.pelvisPosition.back().x, r.anchor.x, 1.0f);
}

struct Landing {
  const char* name;
  JumpControl control;
  bool freeMode;
  std::optional<float> zone;  // the zone's left end, when placed away from the landing
};

class GhostKeeperIgnores : public ::testing::TestWithParam<Landing> {};

TEST_P(GhostKeeperIgnores, AnythingButACleanArcadeLandingInTheZone) {
  LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
  s.frames(10);
  if (GetParam().freeMode) globalManager::gameMode = globalManager::gameModeInfo::free;
  const play::JumpResult r = playAndSettle(s, GetParam().control, GetParam().zone);
  EXPECT_NE(r.outcome, JumpOutcome::Timeout);
  EXPECT_EQ(keeper().jumpAt(0), nullptr);
  EXPECT_FALSE(fs::exists(ghostPath(s)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GhostKeeperIgnores,
    ::testing::Values(Landing{"a fall", kFalls, false, {}},
                      Landing{"a landing outside the zone", kClean, false, -300.0f},
                      Landing{"a clean landing in free mode", kClean, true, {}}),
    test::byName);

struct Rivalry {
  const char* name;
  int storedAbove;  // the kept ghost's points minus the new landing's
  bool replaced;
};

class GhostKeeperBest : public ::testing::TestWithParam<Rivalry> {};

TEST_P(GhostKeeperBest, OnlyMorePointsReplaceTheKeptGhost) {
  const int points = cleanPoints();
  ASSERT_GE(points, 0);
  LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
  ASSERT_TRUE(ghostFile::writeGhostFile(ghostPath(s), 0, {planted(points + GetParam().storedAbove)}));
  startLevel(s);
  ASSERT_NE(keeper().jumpAt(0), nullptr);
  ASSERT_EQ(playAndSettle(s, kClean).outcome, JumpOutcome::InZone);

  ghostFile::LoadResult file = ghostFile::loadGhostFile(ghostPath(s), 0);
  ASSERT_EQ(file.outcome, ghostFile::LoadOutcome::loaded) << file.reason;
  ASSERT_EQ(file.jumps.size(), 1u);
  if (GetParam().replaced) {
    EXPECT_EQ(file.jumps[0].points, points);
    EXPECT_GT(file.jumps[0].steps(), 3);
  } else {
    EXPECT_EQ(file.jumps[0].points, points + GetParam().storedAbove);
    EXPECT_EQ(file.jumps[0].steps(), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GhostKeeperBest,
                         ::testing::Values(Rivalry{"kept one scored less", -1, true},
                                           Rivalry{"a tie keeps the older", 0, false},
                                           Rivalry{"kept one scored more", 1, false}),
                         test::byName);

TEST(GhostKeeper, ADamagedFileIsMovedAsideAndPlayGoesOn) {
  LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
  fs::create_directories(ghostPath(s).parent_path());
  std::ofstream(ghostPath(s)) << "not ghosts at all";
  startLevel(s);
  EXPECT_FALSE(keeper().fileProblem.empty());
  EXPECT_FALSE(keeper().showing);
  size_t aside = 0;
  for (const auto& e : fs::directory_iterator(ghostPath(s).parent_path()))
    if (e.path().filename().string().rfind("level0.ghost.damaged-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1u);
  // The next best is kept in a fresh file.
  ASSERT_EQ(playAndSettle(s, kClean).outcome, JumpOutcome::InZone);
  EXPECT_EQ(ghostFile::loadGhostFile(ghostPath(s), 0).outcome, ghostFile::LoadOutcome::loaded);
}

// Every object the dump lists but the keeper's own.
nlohmann::ordered_json heroState(LevelSession& s) {
  nlohmann::ordered_json objects = engine::dumpState(s.app().world())["objects"];
  objects.erase("ghostKeeper");
  return objects;
}

TEST(GhostKeeper, AGhostBesideTheHeroLeavesHisPhysicsAsItIs) {
  std::vector<uint8_t> ghost;
  {
    LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
    s.frames(10);
    ASSERT_EQ(playAndSettle(s, kClean).outcome, JumpOutcome::InZone);
    std::ifstream in(ghostPath(s), std::ios::binary);
    ghost.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(ghost.empty());

  // The same run twice, from a start that holds no ghost and from one that holds it; the
  // falling jump and the clean one both, step for step the same.
  auto run = [&](bool withGhost, bool& shown) {
    LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
    if (withGhost) {
      fs::create_directories(ghostPath(s).parent_path());
      std::ofstream(ghostPath(s), std::ios::binary)
          .write(reinterpret_cast<const char*>(ghost.data()),
                 static_cast<std::streamsize>(ghost.size()));
    }
    startLevel(s);
    std::vector<nlohmann::ordered_json> states;
    shown = keeper().showing;
    for (const JumpControl& c : {kFalls, kClean}) {
      s.playJump(0, c);
      shown = shown && keeper().showing;
      states.push_back(heroState(s));
    }
    if (withGhost) {
      // A copy of the hero's look only: nothing of its physics, its animation or its sounds.
      Object* model = keeper().ghostModel();
      EXPECT_NE(model, nullptr);
      std::vector<Object*> walk = {model};
      while (!walk.empty()) {
        Object* o = walk.back();
        walk.pop_back();
        for (const auto& c : o->components())
          EXPECT_NE(dynamic_cast<SkinnedMeshRenderer*>(c.get()), nullptr)
              << o->path() << " carries a " << c->typeName();
        for (Transform* t : o->transform().children()) walk.push_back(&t->object());
      }
      EXPECT_LT(model->getComponent<SkinnedMeshRenderer>()->tint.a, 1.0f);
      // The setting hides it.
      globalManager::tzGameData.gameSettings.ghostsOn = false;
      s.frames(2);
      EXPECT_FALSE(keeper().showing);
      EXPECT_FALSE(model->activeSelf());
    }
    return states;
  };
  bool shownWithout = true, shownWith = false;
  const auto without = run(false, shownWithout);
  const auto with = run(true, shownWith);
  EXPECT_FALSE(shownWithout);
  EXPECT_TRUE(shownWith);
  ASSERT_EQ(without.size(), with.size());
  // The states hold the hero, and the two jumps end apart.
  bool hasHero = false;
  for (const auto& [path, o] : without[1].items()) hasHero = hasHero || o.contains("flipController");
  EXPECT_TRUE(hasHero);
  EXPECT_NE(without[0], without[1]);
  for (size_t i = 0; i < without.size(); ++i) EXPECT_EQ(without[i], with[i]) << "jump " << i;
}

}  // namespace
}  // namespace rf
