// The level page's actions: browsing, the unlock through a rewarded video, the game mode and the
// day time.

#include "menu/menu_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

using MenuLevels = MenuFixture;

// One press on the browse buttons: `from` and `to` are zero-based level indices and `next` gives
// the direction. Where the two are equal, the press goes past an end of the table and must be
// ignored, as in {5, true, 5}.
struct BrowseCase {
  int from;
  bool next;
  int to;
};

class LevelBrowsing : public MenuFixture, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(LevelBrowsing, StepsThroughTheTableAndStoresNothing) {
  globalManager::currentLevel = GetParam().from;
  load();
  // Anything load() stored is dropped here, so the empty check at the end covers the browsing step
  // alone.
  store.writes.clear();
  m->changeCurrentLevel(GetParam().next);
  EXPECT_EQ(lastClip(m->audioSource), 7);
  EXPECT_EQ(globalManager::currentLevel, GetParam().to);
  EXPECT_FLOAT_EQ(m->levelIndexCircle[static_cast<size_t>(GetParam().to)]->color.a, 0.65f);
  EXPECT_TRUE(store.writes.empty());
}

// The ends of the table hide their buttons; a press that still arrives keeps the level.
INSTANTIATE_TEST_SUITE_P(Steps, LevelBrowsing,
                         ::testing::Values(BrowseCase{0, true, 1}, BrowseCase{3, false, 2},
                                           BrowseCase{4, true, 5}, BrowseCase{5, true, 5},
                                           BrowseCase{0, false, 0}),
                         test::namedBy([](const BrowseCase& c) {
                           return std::to_string(c.from) + (c.next ? " next" : " previous");
                         }));

TEST_F(MenuLevels, TheUnlockButtonAsksTheHostForTheVideoAndNothingElse) {
  globalManager::currentLevel = 1;
  stats().coinCount = 150;
  load();
  store.writes.clear();
  // The sound count is taken after load(), so the comparison below shows that the button itself
  // stays silent.
  const uint32_t before = plays();
  m->buyLevel();
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].method, "JavaUnLockLevel");
  EXPECT_TRUE(host.calls()[0].args.empty());
  EXPECT_EQ(plays(), before);
  // Asking is not unlocking: the level stays locked until the host answers with UnLockLevel, which
  // the next test covers.
  EXPECT_FALSE(level(1).unlocked);
  EXPECT_EQ(stats().coinCount, 150);
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(MenuLevels, TheWatchedVideoUnlocksTheLevelWithoutTakingCoins) {
  globalManager::currentLevel = 2;
  stats().coinCount = 0;
  load();
  store.writes.clear();
  // The host's answer arrives as a message to the driver's object, between frames.
  world_.postMessage("menuManager", "UnLockLevel", "");
  // The message is only posted above, so a frame has to run before the level can change.
  frames(1);
  EXPECT_TRUE(level(2).unlocked);
  EXPECT_EQ(lastClip(m->audioSource), 6);
  EXPECT_EQ(stats().coinCount, 0);
  // The key is the prefix plus the level's index, and comparing the whole list also proves that no
  // coin count was written.
  EXPECT_EQ(store.writes, (std::vector<std::string>{"levelUnlocked2"}));
  EXPECT_EQ(store.store.getInt("levelUnlocked2"), 1);
  // The page refreshes itself as part of the unlock: the play button takes the place of the buy
  // button without a new load().
  EXPECT_TRUE(shown(m->playButton));
  EXPECT_FALSE(shown(m->buyLevelBut));
}

// `number` is the argument of changeGameMode and `mode` the expected result. The button of the
// chosen mode is the inactive one, so arcade expects false for arcadeActive and true for
// freeActive.
struct ModeCase {
  int number;
  globalManager::gameModeInfo mode;
  bool arcadeActive, freeActive;
};

class GameMode : public MenuFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GameMode, MarksTheChosenModeAndStoresNothing) {
  // Starting from free makes number 0 a real change, while number 2, which names no mode, has to
  // leave free in place.
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  store.writes.clear();
  const bool arcadeBefore = m->arcadeModeBut->activeState;
  m->changeGameMode(GetParam().number);
  EXPECT_EQ(lastClip(m->audioSource), 7);
  EXPECT_EQ(globalManager::gameMode, GetParam().mode);
  if (GetParam().number == 2) {
    EXPECT_EQ(m->arcadeModeBut->activeState, arcadeBefore);
  } else {
    EXPECT_EQ(m->arcadeModeBut->activeState, GetParam().arcadeActive);
    EXPECT_EQ(m->freeModeBut->activeState, GetParam().freeActive);
  }
  EXPECT_TRUE(store.writes.empty());
}

using Mode = globalManager::gameModeInfo;
INSTANTIATE_TEST_SUITE_P(Numbers, GameMode,
                         ::testing::Values(ModeCase{0, Mode::arcade, false, true},
                                           ModeCase{1, Mode::free, true, false},
                                           ModeCase{2, Mode::free, true, false}),
                         test::namedBy([](const ModeCase& c) {
                           return "mode " + std::to_string(c.number);
                         }));

TEST_F(MenuLevels, TheDayTimeSwitchesBackAndForthAndIsStoredEachTime) {
  load();
  store.writes.clear();
  m->changeDayTime();
  EXPECT_EQ(globalManager::dayTimeNumber, 1);
  EXPECT_EQ(store.store.getInt("dayTimeNumber"), 1);
  EXPECT_FLOAT_EQ(m->sunImage->color.a, 1.0f);
  // Preview sprites come in pairs, 2 * level by day and 2 * level + 1 by night, so sprite(1) is
  // level 0 by night.
  EXPECT_EQ(m->levelPanelPreviewImage->sprite, sprite(1));
  m->changeDayTime();
  EXPECT_EQ(globalManager::dayTimeNumber, 0);
  // The fallback of 7 tells a stored 0 from a missing key.
  EXPECT_EQ(store.store.getInt("dayTimeNumber", 7), 0);
  EXPECT_EQ(store.writes, (std::vector<std::string>{"dayTimeNumber", "dayTimeNumber"}));
  EXPECT_EQ(lastClip(m->audioSource), 7);
}

}  // namespace
}  // namespace rf::test
