// A process whose first scene is a level plays that level, as if the menu had chosen it.

#include "state/game_state_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

// A scene to start in and the level that must be current afterwards; a case that expects 2 keeps
// the stored choice.
struct FirstSceneCase {
  std::string name;
  std::string scene;
  int currentLevel;  // with "currentLevel" stored as 2 and a level table of six
};

class FirstScene : public GameStateFixture, public ::testing::WithParamInterface<FirstSceneCase> {};

// Six empty entries make 0 to 5 the valid level numbers.
const char* kGlobalManager = R"({"objects": [{"name": "globalManager", "components": [
  {"type": "globalManager", "levels": [{}, {}, {}, {}, {}, {}]}]}]})";

TEST_P(FirstScene, DecidesTheCurrentLevel) {
  store_.setInt("currentLevel", 2);
  loadSceneText(GetParam().scene, kGlobalManager);
  EXPECT_EQ(globalManager::currentLevel, GetParam().currentLevel);
  // The level taken from the scene's name holds for this run only, so the player's saved choice
  // survives.
  EXPECT_EQ(store_.getInt("currentLevel"), 2) << "the choice is not stored";
}

// The name level5 reaches the last entry, while level9 falls back to 0 and not to the stored 2. A
// name without a plain number after "level", such as level3b, leaves the stored choice alone.
INSTANTIATE_TEST_SUITE_P(Names, FirstScene,
                         ::testing::Values(FirstSceneCase{"menu", "menu", 2},
                                           FirstSceneCase{"level3", "level3", 3},
                                           FirstSceneCase{"level0", "level0", 0},
                                           FirstSceneCase{"level5", "level5", 5},
                                           FirstSceneCase{"beyond the table", "level9", 0},
                                           FirstSceneCase{"no number", "level", 2},
                                           FirstSceneCase{"not a number", "level3b", 2},
                                           FirstSceneCase{"a lab", "lab_outfits", 2}),
                         byName);

using StartInLevel = GameStateFixture;

// Three different numbers tell the sources apart: 1 is stored, 4 is chosen in the menu and 2 is in
// the scene's name. Only the first scene of a process may set the level by its name, so 4 must
// remain.
TEST_F(StartInLevel, ALaterLevelSceneChangesNothing) {
  store_.setInt("currentLevel", 1);
  loadSceneText("menu", kGlobalManager);
  globalManager::currentLevel = 4;  // the menu's choice
  loadSceneText("level2", kGlobalManager);
  EXPECT_EQ(globalManager::currentLevel, 4);
}

}  // namespace
}  // namespace rf::test
