// The level's pages and flow: banking a game at the fall page and from the pause page, pause and
// resume, retry, home, the game speed, the coin icon's place and the fall page's layout.

#include "level/level_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

using LevelPages = LevelFixture;

// The rectangle of child i of a page.
RectTransform* rect(Object* page, size_t i) {
  // The index is the child's place in the page, so reordering a page's children in the scene
  // changes which element these tests measure.
  return page->transform().child(i).object().getComponent<RectTransform>().get();
}

// Returns a reference, so a test can set the stored best score before the level loads. Index 3
// goes with the key levelScore3.
levelInfo& level3() { return globalManager::tzGameData.levels[3]; }

// Banking adds the game's 3 coins to both totals, 100 to 103 and 40 to 43, and replaces the best
// score of 30 by 55. Comparing the whole write log checks that the three keys go out together, in
// this order.
TEST_F(LevelPages, TheFallPageBanksTheBestScoreAndTheCoinsInOneWrite) {
  stats().coinCount = 100;
  stats().totalCoinsReceived = 40;
  level3().score = 30;
  load();
  m->score = 55;
  m->coinCount = 3;
  // Loading has already logged stats_mathes; clearing leaves just the writes of the fall page.
  log_.writes.clear();
  m->showFallPage();
  EXPECT_EQ(log_.writes,
            (std::vector<std::string>{"levelScore3 + coinCount + stats_totalCoinsReceived"}));
  EXPECT_EQ(log_.store.getInt("levelScore3"), 55);
  EXPECT_EQ(log_.store.getInt("coinCount"), 103);
  EXPECT_EQ(log_.store.getInt("stats_totalCoinsReceived"), 43);
  EXPECT_EQ(m->endPage_scoreText->text, "得分: 55");
  EXPECT_EQ(m->endPage_bestScoreText->text, "最好得分: 55");
  EXPECT_EQ(m->fallPage_coinText->text, "103");
  // "103" has three characters, which puts the icon at 77.
  EXPECT_EQ(m->fallPage_coinIcon->anchoredPosition.x, 77);
  EXPECT_TRUE(shown(m->fallPage));
  EXPECT_FALSE(shown(m->gamePage));
  EXPECT_TRUE(object("Main Camera").getComponent<Camera>()->blur);
  // No video is ready: the page is laid out without the offer.
  EXPECT_FALSE(shown("mainCanvasScaler/fallPage/rewardOffer"));
  EXPECT_EQ(rect(m->fallPage, 1)->anchoredPosition, Vec2(0, 242.25f));
  EXPECT_EQ(rect(m->fallPage, 6)->anchoredPosition, Vec2(110, -204.41f));

  // A second lost-game call banks nothing more; a retry from the fall page neither.
  m->showFallPage();
  m->retryLevel();
  EXPECT_EQ(stats().coinCount, 103);
  EXPECT_EQ(log_.store.getInt("coinCount"), 103);
  EXPECT_EQ(m->coinCount, 0);
  EXPECT_EQ(m->score, 0);
  EXPECT_FALSE(shown(m->fallPage));
}

// The best score is replaced by a strictly higher one, so a tie leaves levelScore3 out of the
// write. The two coin keys are still written, although this game collected no coins.
TEST_F(LevelPages, AScoreEqualToTheBestIsNotWrittenAgain) {
  level3().score = 55;
  load();
  m->score = 55;
  log_.writes.clear();
  m->showFallPage();
  EXPECT_EQ(log_.writes, (std::vector<std::string>{"coinCount + stats_totalCoinsReceived"}));
  EXPECT_EQ(m->endPage_bestScoreText->text, "最好得分: 55");
}

TEST_F(LevelPages, RetryFromThePausePageBanksTheGameOnceAndStartsAnother) {
  stats().coinCount = 10;
  // The load counts one game and the retry another, so 1 becomes 3.
  stats().mathes = 1;
  load();
  m->score = 20;
  m->coinCount = 2;
  // This and the next lines move each piece of jump state away from its starting value, so that
  // the checks below can tell a reset from a value that was never touched.
  m->currentLevelPosition = 2;
  m->strickRangeFactor = 0.5f;
  m->numberStance = 3;
  m->heroHandStay = true;
  m->isFrontSide = true;
  m->pauseOn();
  m->retryLevel();
  EXPECT_EQ(log_.store.getInt("coinCount"), 12);
  EXPECT_EQ(log_.store.getInt("levelScore3"), 20);
  EXPECT_EQ(log_.store.getInt("stats_mathes"), 3) << "the start and the retry";
  EXPECT_EQ(m->coinCount, 0);
  EXPECT_EQ(m->currentLevelPosition, 0);
  EXPECT_EQ(m->strickRangeFactor, 1);
  EXPECT_EQ(m->numberStance, 0);
  EXPECT_FALSE(m->heroHandStay);
  EXPECT_FALSE(m->isFrontSide);
  EXPECT_EQ(m->currentStartDirection, "left") << "position 0 lies to the right";
  EXPECT_EQ(time().timeScale(), 1.25f) << "the set-up restores it";
  EXPECT_FALSE(shown(m->pausePage));
  // The pause page is hidden by now, so this retry comes from the game page and must leave the 12
  // banked coins alone.
  m->retryLevel();
  EXPECT_EQ(log_.store.getInt("coinCount"), 12) << "not from the game page";
}

// Pausing keeps the running time scale in startScaleTime before setting the scale to 0, and
// resuming puts it back. With the x0.75 speed that is 1.25 * 0.75 = 0.9375. The play count is
// compared across the resume because isPlaying alone would also hold for music started again from
// the beginning.
TEST_F(LevelPages, PauseStopsTimeAndMusicAndResumeGivesBothBack) {
  load();
  AudioSource& music = *m->audioSources[2]->thisAudioSource;
  // If the music were not playing here, the pause checks below would say nothing, so the test
  // stops.
  ASSERT_TRUE(music.isPlaying());
  m->changeGameSpeed();  // 0.75: the resume must give back this scale, not the default
  m->pauseOn();
  EXPECT_EQ(time().timeScale(), 0);
  EXPECT_EQ(m->startScaleTime, 0.9375f);
  EXPECT_TRUE(music.isPaused());
  EXPECT_TRUE(shown(m->pausePage));
  EXPECT_FALSE(shown(m->gamePage));
  EXPECT_EQ(m->pausePage_scoreText->text, "分数: 0");
  EXPECT_EQ(m->pausePage_bestScoreText->text, "最好分数: 0");
  const uint32_t starts = music.playCount();
  m->pauseOff();
  EXPECT_EQ(time().timeScale(), 0.9375f);
  EXPECT_FALSE(music.isPaused());
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(music.playCount(), starts) << "the music goes on, it does not start over";
  EXPECT_FALSE(shown(m->pausePage));
  EXPECT_TRUE(shown(m->gamePage));
  EXPECT_FALSE(object("Main Camera").getComponent<Camera>()->blur);
}

TEST_F(LevelPages, FreeModePauseHidesTheScoresAndMovesTheButtonsUp) {
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  m->pauseOn();
  EXPECT_FALSE(shown(m->pausePage_scoreText));
  EXPECT_FALSE(shown(m->pausePage_coinText));
  EXPECT_EQ(rect(m->pausePage, 0)->anchoredPosition, Vec2(0, 147));
  // Children 4, 5 and 6 share one height; their x is not looked at.
  for (size_t i : {4, 5, 6}) EXPECT_EQ(rect(m->pausePage, i)->anchoredPosition.y, -96);
}

// Each factor applies to the base scale of 1.25 and not to the scale before it: 1.25 * 0.5 =
// 0.625, where chaining would give 0.46875. The values are exact in binary, so plain equality
// works.
TEST_F(LevelPages, TheGameSpeedCyclesThroughThreeFactors) {
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  for (auto [label, scale] : {std::pair{"x0.75", 0.9375f}, {"x0.5", 0.625f}, {"x1", 1.25f}}) {
    m->changeGameSpeed();
    EXPECT_EQ(m->gameSpeedButText->text, label);
    EXPECT_EQ(time().timeScale(), scale);
  }
}

// The scene change waits for the overlay: after 10 frames the level is still loaded, after 50 the
// menu is. The time scale must be 1 by then, since the pause had set it to 0 and the scale
// outlives the page. Once the level is gone, the static currentLevelManager must be empty.
TEST_F(LevelPages, HomeFromThePausePageBanksTheGameAndLoadsTheMenuOnceTheOverlayIsOpaque) {
  load();
  frames(40);  // the overlay has faded out
  m->coinCount = 4;
  m->pauseOn();
  m->home();
  EXPECT_EQ(log_.store.getInt("coinCount"), 4);
  EXPECT_EQ(time().timeScale(), 1);
  EXPECT_TRUE(shown(m->loadImage));
  frames(10);
  EXPECT_EQ(world_.sceneName(), "level3") << "still fading in";
  frames(40);
  EXPECT_EQ(world_.sceneName(), "menu");
  EXPECT_FALSE(levelManager::currentLevelManager);
}

struct CoinIconCase {
  std::string label;
  float x;  // 5 is where the icon starts
};

class CoinIcon : public LevelFixture, public ::testing::WithParamInterface<CoinIconCase> {};

// The icon starts at x 5 and y 9, values the alignment does not use, so an untouched x shows up as
// 5 and the y must survive.
TEST_P(CoinIcon, FollowsTheLengthOfItsLabel) {
  load();
  m->fallPage_coinText->text = GetParam().label;
  m->fallPage_coinIcon->anchoredPosition = {5, 9};
  m->alignCoinCountTxt(m->fallPage_coinText, m->fallPage_coinIcon);
  EXPECT_EQ(m->fallPage_coinIcon->anchoredPosition, Vec2(GetParam().x, 9));
}

// Two to six characters each have their own x. One and seven characters have none, so the icon
// stays where it was.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CoinIcon,
    ::testing::Values(CoinIconCase{"1", 5}, CoinIconCase{"12", 65.7f}, CoinIconCase{"123", 77},
                      CoinIconCase{"1234", 93.8f}, CoinIconCase{"12345", 107.8f},
                      CoinIconCase{"123456", 121.6f}, CoinIconCase{"1234567", 5}),
    namedBy([](const CoinIconCase& c) { return std::to_string(c.label.size()) + " characters"; }));

// The 50 coins go to the balance, 7 to 57, and not to totalCoinsReceived, unlike coins banked from
// a game. The label is now two characters long, so the icon moves to 65.7.
TEST_F(LevelPages, TheRewardAddsFiftyCoinsAndLaysThePageOutWithoutTheOffer) {
  stats().coinCount = 7;
  stats().totalCoinsReceived = 7;
  load();
  m->showFallPage();
  m->rewardUser();
  EXPECT_EQ(log_.store.getInt("coinCount"), 57);
  EXPECT_EQ(stats().totalCoinsReceived, 7);
  EXPECT_EQ(m->fallPage_coinText->text, "57");
  EXPECT_EQ(m->fallPage_coinIcon->anchoredPosition.x, 65.7f);
  EXPECT_EQ(rect(m->fallPage, 3)->anchoredPosition, Vec2(0, 41.90997f));
}

// The replay hides the coin and its end shows it again, with coinActiveOn set in between. The end
// line and the coin are compared with their places from before the replay, because ending one in
// this mode must not lay out a new zone.
TEST_F(LevelPages, AReplayHidesTheControlsAndItsEndKeepsTheZoneInArcadeMode) {
  load();
  // A jump followed by the next set-up leaves something to replay, which is what brings up
  // recordedBut.
  m->setJump();
  m->setLevel();
  ASSERT_TRUE(shown(m->recordedBut));
  const float x0 = m->endLine0->position().x;
  const Vec3 coinAt = m->levelCoinObject->transform().position();
  m->showRecordedFlip();
  EXPECT_TRUE(m->coinActiveOn);
  EXPECT_FALSE(shown(m->levelCoinObject));
  for (auto* b : {&m->swapStanceButton, &m->jumpButton}) EXPECT_FALSE(shown(*b));
  EXPECT_FALSE(shown(m->recordedBut));
  EXPECT_FALSE(shown(m->scoreText));
  m->showRecordedFlipStop();
  EXPECT_TRUE(shown(m->levelCoinObject));
  EXPECT_TRUE(shown(m->scoreText));
  EXPECT_TRUE(shown(m->jumpButton));
  EXPECT_EQ(m->endLine0->position().x, x0);
  EXPECT_EQ(m->levelCoinObject->transform().position(), coinAt);
}

}  // namespace
}  // namespace rf::test

namespace rf::test {
namespace {

// One game from the level's start to the fall page and back to the menu, the hero's calls made
// by hand: every key is written when the game says, the game is banked once.
TEST_F(LevelPages, AGameFromTheStartToTheFallPageAndHome) {
  stats().coinCount = 5;
  load();
  frames(40);
  m->setJump();
  m->setJump();
  m->jumpButtonOff();
  // The coin is held by the game for now: the write log checked below has no coin key until the
  // fall page banks it.
  m->levelCoinObject->get();
  m->flipButtonsOff();
  m->fallOn();
  EXPECT_EQ(log_.writes, (std::vector<std::string>{"stats_mathes", "stats_jumps", "stats_falls"}));
  // At 0.02 s a step this is 2.02 s, just past the two seconds between a fall and its page.
  steps(101);
  ASSERT_TRUE(shown(m->fallPage));
  EXPECT_EQ(log_.store.getInt("coinCount"), 6);
  m->home();
  frames(40);
  EXPECT_EQ(world_.sceneName(), "menu");
  EXPECT_EQ(log_.store.getInt("coinCount"), 6) << "home from the fall page banks nothing more";
  // The fourth write is the fall page's banking, so going home must have added none.
  EXPECT_EQ(log_.writes.size(), 4u);
}

}  // namespace
}  // namespace rf::test
