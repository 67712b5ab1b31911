// Upgrade levels as the start-up load takes them from the store, before the upgrades page prices
// the next one: a level bought outside 1 to 6, or a selection outside 1 to the level bought,
// is the new player's level 1, and the stored key is left as it is.

#include <gtest/gtest.h>

#include "state/game_state_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

struct LevelsCase {
  const char* name;
  int selected, bought;         // stored
  int loadedSelected, loadedBought;
};

class StoredUpgradeLevels : public GameStateFixture,
                            public ::testing::WithParamInterface<LevelsCase> {};

TEST_P(StoredUpgradeLevels, OutsideTheirRangeLoadAsTheNewPlayersLevel) {
  const LevelsCase& c = GetParam();
  for (const char* track : {"jumpPower", "flipSpeed"}) {
    store_.setInt(track, c.selected);
    store_.setInt(std::string(track) + "Max", c.bought);
  }
  createGlobalManager([](globalManager&) {});
  const statsData& s = globalManager::tzGameData.stats;
  EXPECT_EQ(s.jumpPower, c.loadedSelected);
  EXPECT_EQ(s.jumpPowerMax, c.loadedBought);
  EXPECT_EQ(s.flipSpeed, c.loadedSelected);
  EXPECT_EQ(s.flipSpeedMax, c.loadedBought);
  for (const char* track : {"jumpPower", "flipSpeed"}) {
    EXPECT_EQ(store_.getInt(track), c.selected);
    EXPECT_EQ(store_.getInt(std::string(track) + "Max"), c.bought);
  }
  // The next level's price is never below nothing.
  EXPECT_GE(globalManager::jumpUpgradePrice * s.jumpPowerMax, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, StoredUpgradeLevels,
    ::testing::Values(LevelsCase{"inside", 3, 5, 3, 5}, LevelsCase{"top", 6, 6, 6, 6},
                      LevelsCase{"bought minus one", 1, -1, 1, 1},
                      LevelsCase{"bought zero", 1, 0, 1, 1},
                      LevelsCase{"bought seven", 7, 7, 1, 1},
                      LevelsCase{"selected above bought", 5, 3, 1, 3},
                      LevelsCase{"selected zero", 0, 4, 1, 4},
                      LevelsCase{"selected inside a bought level outside", 4, 9, 1, 1}),
    test::namedBy([](const LevelsCase& c) { return std::string(c.name); }));

}  // namespace
}  // namespace rf::test
