// The menu's start-up, the cover, pages and the menu bar, the level and statistics pages, the
// total score, the tutorial replay, the leaderboard, the privacy policy and quitting.

#include "engine/app/dump.h"
#include "menu/menu_fixture.h"
#include "services/social_manager.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

using MenuPages = MenuFixture;

// The scene refers to these operations by string, so renaming a method or failing to publish it is
// not caught by the compiler. The loop streams the name, so a failure says which binding would be
// lost.
TEST_F(MenuPages, EveryOperationTheSceneBindsIsPublishedByName) {
  load();
  for (const char* name : {"changePage",
                           "changeCurrentLevel",
                           "loadLevel",
                           "buyLevel",
                           "UnLockLevel",
                           "changeGameMode",
                           "changeDayTime",
                           "replayTutorial",
                           "showLeaderboard",
                           "showPrivacyPolice",
                           "jumpPowerMinus",
                           "jumpPowerPlus",
                           "jumpPowerUpgrade",
                           "flipSpeedMinus",
                           "flipSpeedPlus",
                           "flipSpeedUpgrade",
                           "unlockTrick",
                           "clothPageBack",
                           "clothPageNext",
                           "clothButtonPressed",
                           "changeSkinMaterial",
                           "changeHairMaterial",
                           "changeAudioMusicState",
                           "changeAudioEffectsState",
                           "changeGraphicQuality",
                           "changeRecordGameplay",
                           "changeLanguage",
                           "askQuit",
                           "cancelQuit",
                           "quitGame",
                           "closeNotice"})
    EXPECT_NE(m->findMethod(name), nullptr) << name;
}

// The comparison covers names and order together, so adding, renaming or moving a field of the
// driver means changing this list as well.
TEST_F(MenuPages, TheDumpShowsEveryFieldOfTheDriverInOrder) {
  load();
  const Json dump = engine::dumpState(world_);
  std::vector<std::string> fields;
  for (auto& [key, value] : dump["objects"]["menuManager"]["menuManager"].items())
    fields.push_back(key);
  EXPECT_EQ(fields, (std::vector<std::string>{"coinCountText",
                                              "audioSource",
                                              "audioMusicSource",
                                              "loadImage",
                                              "hideLoadImage",
                                              "showLoadImage",
                                              "mainCanvasScaler",
                                              "backgroundImage",
                                              "menuBarButtons",
                                              "menuPages",
                                              "currentPage",
                                              "levelNameText",
                                              "bestScoreLevelText",
                                              "buyLevelButText",
                                              "levelNamePanel",
                                              "levelBestScorePanel",
                                              "arcadeModeBut",
                                              "freeModeBut",
                                              "buyLevelBut",
                                              "nextLevelBut",
                                              "prevLevelBut",
                                              "levelPanelPreviewImage",
                                              "playButton",
                                              "levelIndexCircle",
                                              "jumpPowerMinusBut",
                                              "jumpPowerPlusBut",
                                              "jumpPlusBuyBut",
                                              "flipSpeedMinusBut",
                                              "flipSpeedPlusBut",
                                              "flipSpeedPlusBuyBut",
                                              "jumpPowerCells",
                                              "flipSpeedCells",
                                              "jumpPowerCellColor",
                                              "flipSpeedCellColor",
                                              "jumpPowerPriceText",
                                              "flipSpeedPriceText",
                                              "statsValues",
                                              "settingMusicText",
                                              "settingAudioEffectsText",
                                              "settingsGraphicsQText",
                                              "recordGameplayButText",
                                              "languageText",
                                              "trickBut",
                                              "trickButColors",
                                              "shopHeroMeshRenderer",
                                              "skinColorBorder",
                                              "hairColorBorder",
                                              "clothBorder",
                                              "skinColorCells",
                                              "hairColorCells",
                                              "clothPageStatusText",
                                              "clothPageIndex",
                                              "clothPageIndexMax",
                                              "clothBut",
                                              "clothPageBackBut",
                                              "clothPageNextBut",
                                              "sunImage",
                                              "moonImage",
                                              "quitConfirmPage",
                                              "noticePage",
                                              "noticeText",
                                              "noticeCheckIn"}));
  // Slot 3 of the page table is empty and is dumped as null. It keeps its place so that pages 4 to
  // 6 stay at their own indices; code that walks menuPages has to expect the gap.
  EXPECT_EQ(dump["objects"]["menuManager"]["menuManager"]["menuPages"][3], nullptr);
  // load() leaves the opening cover up, and sign-in waits for it to go, so no login has been tried
  // at this point.
  EXPECT_EQ(dump["state"]["socialManager"],
            (Json{{"scoreReported", 0}, {"tryLoginCompleted", false}}));
}

TEST_F(MenuPages, AReturningPlayerSeesTheCoverFadeOutAndIsThenSignedIn) {
  load();
  EXPECT_EQ(screenUrls.fps, 60);
  EXPECT_FLOAT_EQ(time().timeScale(), 1);
  EXPECT_TRUE(m->hideLoadImage);
  EXPECT_TRUE(shown(m->loadImage));
  EXPECT_TRUE(shown(m->menuPages[0]));
  EXPECT_EQ(games.signIns, 0);  // not while the cover hides the menu

  // At 60 frames a second, 70 frames are about 1.17 seconds, enough for the whole fade with a
  // small margin.
  frames(70);  // a fade of about one second
  EXPECT_FALSE(shown(m->loadImage));
  EXPECT_FLOAT_EQ(m->loadImage->color.a, 0);
  EXPECT_FALSE(m->hideLoadImage);
  // The end of the fade is what triggers the sign-in: the count was 0 while the cover was up and
  // is exactly 1 now.
  EXPECT_EQ(games.signIns, 1);
  EXPECT_EQ(world_.sceneName(), "menu");
  EXPECT_TRUE(gameSettings().jumpHelpCompleted);
  // A returning player's flag is already true in memory, so the start-up has no reason to write it
  // again.
  EXPECT_FALSE(store.hasKey("jumpHelpCompleted"));
}

TEST_F(MenuPages, AFirstRunLoadsLevelZeroOnTheFirstFrameAndStoresTheTutorialAsDone) {
  gameSettings().jumpHelpCompleted = false;
  // Any level other than 0 would do here; it makes the reset to level 0 visible below.
  globalManager::currentLevel = 3;
  load(false);
  EXPECT_EQ(world_.sceneName(), "level0");
  EXPECT_EQ(globalManager::currentLevel, 0);
  // The store already says done while the flag in memory still says otherwise. The two must not be
  // brought into line here, or level 0 would see a completed tutorial and not run it.
  EXPECT_EQ(store.store.getInt("jumpHelpCompleted"), 1);
  // In memory the tutorial is still to run: the level scene starts it.
  EXPECT_FALSE(gameSettings().jumpHelpCompleted);
}

TEST_F(MenuPages, AFirstRunMutesTheMenuMusicOnly) {
  gameSettings().jumpHelpCompleted = false;
  globalManager::currentLevel = 3;
  // The page shows a level's name only when the level is unlocked, so level 3 has to be open for
  // its name to be checked below.
  level(3).unlocked = true;
  levelScenes = false;  // the menu stays, to be looked at
  load();
  // The level page was refreshed before the level was asked for.
  EXPECT_EQ(m->levelNameText->text, "关卡 4");
  // Two sources are involved: the music is muted because the menu is about to be left, while the
  // effects source stays audible.
  EXPECT_TRUE(m->audioMusicSource->thisAudioSource->mute);
  EXPECT_FALSE(m->audioSource->thisAudioSource->mute);
  // The cover is not faded out on a first run, since the player goes straight on to level 0.
  EXPECT_FALSE(m->hideLoadImage);
}

TEST_F(MenuPages, WithoutACoverTheSceneChangesAtOnce) {
  // The driver is the last object of the scene and its first component. Its cover reference has to
  // be cleared in the scene data before load() builds the object from it.
  scene["objects"].back()["components"][0]["loadImage"] = nullptr;
  load();
  frames(1);
  // With no fade to wait for, the sign-in comes without the delay of about a second that the cover
  // causes.
  EXPECT_EQ(games.signIns, 1);
  m->loadLevel();
  // A single frame is enough here, whereas with a cover the change waits for the fade-in.
  frames(1);
  EXPECT_EQ(world_.sceneName(), "level0");
}

// Index 5 has a page object and a bar button, but changePage treats it as a command: it plays the
// click, signs in and returns without touching the current page or the bar.
TEST_F(MenuPages, SelectingPageFiveOpensTheLeaderboardAndKeepsThePage) {
  load();
  // Page 1 is chosen first so that keeping the page can be told from falling back to page 0.
  m->changePage(1);
  const uint32_t before = plays();
  m->changePage(5);
  EXPECT_EQ(plays(), before + 1);
  EXPECT_EQ(lastClip(m->audioSource), 7);
  // No frames have run since load(), so the cover is still up and this one sign-in can only come
  // from selecting page 5.
  EXPECT_EQ(games.signIns, 1);
  EXPECT_EQ(m->CurrentPage(), 1);
  EXPECT_TRUE(shown(m->menuPages[1]));
  EXPECT_FALSE(shown(m->menuPages[5]));
  // On the bar, inactive marks the selected page: button 1 stays marked and button 5 does not
  // become so.
  EXPECT_FALSE(m->menuBarButtons[1]->activeState);
  EXPECT_TRUE(m->menuBarButtons[5]->activeState);
}

// Called directly, showLeaderboard is silent; the click heard when page 5 is selected belongs to
// changePage.
TEST_F(MenuPages, TheLeaderboardButtonSignsInWithoutASound) {
  load();
  const uint32_t before = plays();
  m->showLeaderboard();
  EXPECT_EQ(plays(), before);
  EXPECT_EQ(games.signIns, 1);
}

TEST_F(MenuPages, ChangingPageShowsOnlyThatPageAndMarksItsBarButton) {
  stats().coinCount = 321;
  load();
  // Page 3 is left out because its slot is empty, and page 5 because it opens the leaderboard
  // instead of a page. Ending on 0 also checks the way back to the page shown at the start.
  for (int page : {1, 2, 4, 6, 0}) {
    m->changePage(page);
    EXPECT_EQ(m->CurrentPage(), page);
    // Page 5 is still checked here, since it has to stay hidden whichever page is selected.
    for (int i : {0, 1, 2, 4, 5, 6}) {
      EXPECT_EQ(shown(m->menuPages[static_cast<size_t>(i)]), i == page) << page << " " << i;
      EXPECT_EQ(m->menuBarButtons[static_cast<size_t>(i)]->activeState, i != page);
    }
    // The wardrobe hero stands only in the wardrobe.
    EXPECT_EQ(shown("shopHero"), page == 2);
  }
  EXPECT_EQ(m->coinCountText->text, "321");
}

// Selecting the current page must not be cut short as a change to nothing. The jumps are altered
// after the first visit, so the text can read 12 only if the second call fills the page again.
TEST_F(MenuPages, SelectingThePageShownRefreshesIt) {
  load();
  m->changePage(6);
  stats().jumps = 12;
  m->changePage(6);
  EXPECT_EQ(m->statsValues[1]->text, "12");
  EXPECT_TRUE(shown(m->menuPages[6]));
}

TEST_F(MenuPages, TheStatisticsPageShowsTheSevenStatistics) {
  statsData& s = stats();
  // Each statistic gets a different value, so two swapped slots would show up in the list. The 700
  // survives load() because the total is only raised when the sum of the best scores exceeds it.
  s.totalScore = 700;
  s.jumps = 1;
  s.doubleFlips = 2;
  s.tripleFlips = 3;
  s.mathes = 4;
  s.totalCoinsReceived = 5;
  s.falls = 6;
  load();
  m->changePage(6);
  std::vector<std::string> shownValues;
  for (auto& t : m->statsValues) shownValues.push_back(t->text);
  EXPECT_EQ(shownValues, (std::vector<std::string>{"700", "1", "2", "3", "4", "5", "6"}));
}

// --- level page ---------------------------------------------------------------------------

struct LevelPageCase {
  // Becomes part of the test's name, so it has to differ from row to row.
  const char* name;
  int level;
  bool unlocked;
  // 0 is day and 1 is night.
  int dayTime;
  // Checked only in unlocked rows, since a locked level hides both mode buttons.
  globalManager::gameModeInfo mode;
};

// The state is set before load(), so these rows check the refresh made at start-up; the steps
// between levels are covered by the browsing tests.
class LevelPageRefresh : public MenuFixture, public ::testing::WithParamInterface<LevelPageCase> {};

TEST_P(LevelPageRefresh, ShowsWhatTheLevelAllows) {
  const LevelPageCase& c = GetParam();
  globalManager::currentLevel = c.level;
  globalManager::dayTimeNumber = c.dayTime;
  globalManager::gameMode = c.mode;
  level(c.level).unlocked = c.unlocked;
  level(c.level).score = 42;
  // Enough coins for the locked rows, so that their unlock button comes out active. What happens
  // with too few is a test of its own below.
  stats().coinCount = 10000;
  load();

  const bool night = c.dayTime == 1;
  // The image of the current day time is opaque and the other one is dimmed to 0.3.
  EXPECT_FLOAT_EQ(m->sunImage->color.a, night ? 1.0f : 0.3f);
  EXPECT_FLOAT_EQ(m->moonImage->color.a, night ? 0.3f : 1.0f);
  // Two sprites per level, day first: level 2 by night is sprite 5, level 3 by day is sprite 6 and
  // level 5 by night is sprite 11.
  EXPECT_EQ(m->levelPanelPreviewImage->sprite, sprite(2 * c.level + (night ? 1 : 0)));
  for (int i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(m->levelIndexCircle[static_cast<size_t>(i)]->color.a,
                    i == c.level ? 0.65f : 0.2f);

  // These objects belong to an unlocked level and appear or vanish together; the buy button is
  // their exact opposite.
  for (const char* n : {"dayTimeSwitch", "levelBestScorePanel", "arcadeModeBut", "freeModeBut",
                        "levelNamePanel", "playButton"})
    EXPECT_EQ(shown(n), c.unlocked) << n;
  EXPECT_EQ(shown("buyLevelBut"), !c.unlocked);
  if (c.unlocked) {
    // Levels are counted from 0 in the code and from 1 for the player, so index 2 reads as level
    // 3.
    EXPECT_EQ(m->levelNameText->text, "关卡 " + std::to_string(c.level + 1));
    EXPECT_EQ(m->bestScoreLevelText->text, "最好成绩: 42");
    const bool free = c.mode == globalManager::gameModeInfo::free;
    // The chosen mode's button is the inactive one, as on the menu bar.
    EXPECT_EQ(m->arcadeModeBut->activeState, free);
    EXPECT_EQ(m->freeModeBut->activeState, !free);
  } else {
    EXPECT_EQ(m->buyLevelButText->text, std::to_string(level(c.level).unlockPrice));
    EXPECT_TRUE(m->buyLevelBut->activeState);
  }
  // The first level has nothing before it and the last, index 5, nothing after it, so each end
  // hides one button.
  EXPECT_EQ(shown("prevLevelBut"), c.level != 0);
  EXPECT_EQ(shown("nextLevelBut"), c.level != 5);
}

using Mode = globalManager::gameModeInfo;
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelPageRefresh,
    ::testing::Values(LevelPageCase{"first level by day, arcade", 0, true, 0, Mode::arcade},
                      LevelPageCase{"unlocked middle level by night, free", 2, true, 1, Mode::free},
                      LevelPageCase{"locked middle level by day", 3, false, 0, Mode::arcade},
                      LevelPageCase{"locked last level by night", 5, false, 1, Mode::arcade},
                      LevelPageCase{"unlocked last level", 5, true, 0, Mode::free}),
    test::namedBy([](const LevelPageCase& c) { return std::string(c.name); }));

// The refresh only ever turns the unlock button active, when the coins suffice. For a dearer level
// it leaves the state alone, so what is seen depends on the level shown before.
TEST_F(MenuPages, ALockedLevelBeyondTheCoinsLeavesTheUnlockButtonAsItWas) {
  stats().coinCount = 500;
  globalManager::currentLevel = 2;  // 400 coins: affordable
  load();
  ASSERT_TRUE(m->buyLevelBut->activeState);
  // 500 coins do not cover 800, yet the button keeps the active state it got from level 2.
  m->changeCurrentLevel(true);  // level 3, 800 coins
  EXPECT_EQ(m->buyLevelButText->text, "800");
  EXPECT_TRUE(m->buyLevelBut->activeState);

  // The same rule from the other side: set inactive by hand, the button is not switched back on by
  // a level that costs 1500.
  m->buyLevelBut->setActive(false);
  m->changeCurrentLevel(true);  // level 4, 1500 coins
  EXPECT_FALSE(m->buyLevelBut->activeState);
}

// The expected panel for a score on level 0. In rows that are not fitted, x and width are ignored
// and the values set in the scene are expected instead.
struct PanelCase {
  int score;
  // Fitting starts at 13 units of text: 123456 makes 6 + 6 = 12 and leaves the panel alone,
  // 1234567 makes 13 and is the first to be fitted.
  bool fitted;
  // In the fitted rows x minus half the width stays near -564.76, for example -396.79 - 167.97, so
  // a panel with a centred pivot grows to the right while its left edge stands still.
  float x, width;
};

class BestScorePanel : public MenuFixture, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(BestScorePanel, IsFittedToTheLengthOfItsText) {
  level(0).score = GetParam().score;
  // This path goes by position through the scene data to the best score panel's transform; moving
  // objects in the scene breaks it. The edit has to come before load().
  auto& panel = scene["objects"][4]["children"][1]["children"][1]["components"][0];
  // The starting position and size differ from every fitted result, so an untouched panel cannot
  // be taken for a fitted one.
  panel["anchoredPosition"] = {-500, 12};
  panel["sizeDelta"] = {200, 64};
  load();
  RectTransform& r = *m->levelBestScorePanel;
  EXPECT_FLOAT_EQ(r.anchoredPosition.x, GetParam().fitted ? GetParam().x : -500);
  EXPECT_FLOAT_EQ(r.sizeDelta.x, GetParam().fitted ? GetParam().width : 200);
  // Fitting changes the horizontal values only; the vertical position and the height stay as the
  // scene has them.
  EXPECT_FLOAT_EQ(r.anchoredPosition.y, 12);
  EXPECT_FLOAT_EQ(r.sizeDelta.y, 64);
}

// The label "最好成绩: " is 6 UTF-16 units; a score of d digits makes a text of 6 + d units.
INSTANTIATE_TEST_SUITE_P(Scores, BestScorePanel,
                         ::testing::Values(PanelCase{999, false, 0, 0},
                                           PanelCase{123456, false, 0, 0},
                                           PanelCase{1234567, true, -396.79f, 335.93f},
                                           PanelCase{12345678, true, -385.78f, 357.96f},
                                           PanelCase{123456789, true, -374.68f, 380.17f},
                                           PanelCase{1234567890, true, -364.54f, 400.45f}),
                         test::namedBy([](const PanelCase& c) { return std::to_string(c.score); }));

// --- total score --------------------------------------------------------------------------

struct TotalCase {
  const char* name;
  // The total as it stands before the menu starts.
  int stored;
  // Best scores by level index, beginning at level 0. Levels past the end of the list keep what
  // the fixture gave them.
  std::vector<int> best;
  int expected;
  // Whether the start-up should write the total, which it does only when the total rises; an equal
  // sum writes nothing.
  bool written;
};

class TotalScore : public MenuFixture, public ::testing::WithParamInterface<TotalCase> {};

// load() alone does the work: the start-up sums the best scores and takes the sum if it is above
// the stored total. A total higher than the sum is kept, as 500 is against 100 + 200.
TEST_P(TotalScore, RisesToTheSumOfTheBestScoresAndNeverFalls) {
  const TotalCase& c = GetParam();
  stats().totalScore = c.stored;
  for (size_t i = 0; i < c.best.size(); ++i) level(static_cast<int>(i)).score = c.best[i];
  load();
  EXPECT_EQ(stats().totalScore, c.expected);
  // The test sets the total in memory only, so the key can exist only if the start-up wrote it.
  EXPECT_EQ(store.hasKey("stats_totalScore"), c.written);
  if (c.written) {
    EXPECT_EQ(store.store.getInt("stats_totalScore"), c.expected);
  }
}

// The last row adds up to 4294967299, which would wrap to 3 in 32 bits. The sum therefore needs a
// wider type and is capped at 2147483647 before it becomes the total.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalScore,
    ::testing::Values(
        TotalCase{"stored above the sum", 500, {100, 200}, 500, false},
        TotalCase{"stored equal to the sum", 300, {100, 200}, 300, false},
        TotalCase{"stored below the sum", 250, {100, 200}, 300, true},
        TotalCase{"sum beyond the int range", 0, {2147483647, 2147483647, 5}, 2147483647, true}),
    test::namedBy([](const TotalCase& c) { return std::string(c.name); }));

TEST_F(MenuPages, WithoutALevelTableTheTotalScoreIsLeftAlone) {
  // An empty table stands for level data that is not there. The start-up has to get through
  // without indexing it, and the total keeps its 5.
  globalManager::tzGameData.levels = SharedArray<levelInfo>{};
  stats().totalScore = 5;
  load();
  EXPECT_EQ(stats().totalScore, 5);
}

// --- tutorial replay, privacy policy, quitting --------------------------------------------

TEST_F(MenuPages, ReplayingTheTutorialFadesTheCoverInAndLoadsLevelZero) {
  // A level other than 0, so that the reset made by replayTutorial can be seen.
  globalManager::currentLevel = 4;
  load();
  // The opening fade has to finish first, or the cover seen after replayTutorial could be the one
  // left from the start.
  frames(70);
  ASSERT_FALSE(shown(m->loadImage));
  m->replayTutorial();
  EXPECT_EQ(lastClip(m->audioSource), 7);
  // Clearing the flag in memory is what makes level 0 run the tutorial again. The store is not
  // touched, so the replay leaves no trace in the save.
  EXPECT_FALSE(gameSettings().jumpHelpCompleted);
  EXPECT_FALSE(store.hasKey("jumpHelpCompleted"));
  EXPECT_EQ(globalManager::currentLevel, 0);
  EXPECT_TRUE(shown(m->loadImage));
  frames(10);  // 3 x frame time a frame: about a third of a second
  EXPECT_EQ(world_.sceneName(), "menu");
  // Each frame adds 3/60 = 0.05 to the cover, so ten frames reach about half and the menu is still
  // there. Twenty fill it, and thirty in all leave a margin for the scene change.
  frames(20);
  EXPECT_EQ(world_.sceneName(), "level0");
}

TEST_F(MenuPages, PlayingALevelLoadsItsScene) {
  globalManager::currentLevel = 2;
  level(2).unlocked = true;
  load();
  m->loadLevel();
  EXPECT_EQ(lastClip(m->audioSource), 7);
  // loadLevel is called while the opening cover is still up, so this also shows that the fade-out
  // under way does not hold back the fade-in. Thirty frames exceed the twenty or so that a full
  // fade takes.
  frames(30);
  // The scene's name is "level" followed by the current index, with no shift by one as in the text
  // shown to the player.
  EXPECT_EQ(world_.sceneName(), "level2");
}

TEST_F(MenuPages, ThePrivacyPolicyOpensInTheBrowser) {
  load();
  m->showPrivacyPolice();
  EXPECT_EQ(lastClip(m->audioSource), 7);
  // The fixture records the address instead of opening a browser, and the whole list is compared,
  // so a second opening would fail too.
  EXPECT_EQ(screenUrls.opened, (std::vector<std::string>{"https://ragflip.example/privacypolicy"}));
}

TEST_F(MenuPages, QuittingAsksFirstAndCanBeCancelled) {
  load();
  EXPECT_FALSE(shown(m->quitConfirmPage));
  m->askQuit();
  EXPECT_TRUE(shown(m->quitConfirmPage));
  m->cancelQuit();
  EXPECT_FALSE(shown(m->quitConfirmPage));
  // Neither asking nor cancelling may reach the platform; only quitGame makes the request.
  EXPECT_FALSE(screenUrls.quitRequested());
  // The page was closed by the cancel, so the player's path starts again from the question.
  m->askQuit();
  m->quitGame();
  EXPECT_TRUE(screenUrls.quitRequested());
}

// Other code reaches the driver through the static instance. It is set by the time load() returns
// and cleared when the object is deactivated, so a user has to test it before each use.
TEST_F(MenuPages, TheDriverIsTheInstanceUntilItIsDisabled) {
  load();
  EXPECT_EQ(menuManager::instance.get(), m);
  m->object().setActive(false);
  EXPECT_FALSE(menuManager::instance);
}

}  // namespace
}  // namespace rf::test
