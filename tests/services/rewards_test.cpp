// The reward offer's wait and the menu's coin reward.

#include <gtest/gtest.h>

#include "engine/app/dump.h"
#include "platform/time.h"
#include "services/ads_manager.h"
#include "menu/menu_manager.h"
#include "services/services_fixture.h"
#include "support/case_names.h"

namespace rf {
namespace {

using test::ServicesFixture;

// Places an adsManager in the scene before each test body runs, because the wait counts only while
// one exists. The timer and the ready flag are statics of adsManager, so the tests read them
// without holding the component.
class Rewards : public ServicesFixture {
 protected:
  Rewards() { world_.createObject("adsManager")->addComponent<adsManager>(); }
};

// --- the offer's wait ---------------------------------------------------------------------------

struct WaitCase {
  const char* name;
  double frameSeconds;  // real seconds of each frame
  float timeScale;
  // Frames needed to count 90 s of game time, plus one. At 0.2 s a frame and scale 1.25 each frame
  // counts 0.25 s, so 360 frames reach 90 and frame 361 finds it.
  int raisedAtFrame;  // the first frame that finds 90 s counted
};

class RewardWait : public Rewards, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RewardWait, TheOfferIsReadyOneFrameAfterNinetySecondsOfGameTime) {
  const WaitCase& c = GetParam();
  time().setTimeScale(c.timeScale);
  // Stops on the frame that brings the timer to 90. The offer must still be down there, which pins
  // the check to the following frame.
  frames(c.raisedAtFrame - 1, c.frameSeconds);
  EXPECT_FALSE(adsManager::rewardIsReady);
  EXPECT_FLOAT_EQ(adsManager::rewardTimer, 90) << "counted to 90, not yet raised";
  frames(1, c.frameSeconds);
  EXPECT_TRUE(adsManager::rewardIsReady);
  EXPECT_EQ(adsManager::rewardTimer, 0);
  frames(10, c.frameSeconds);
  EXPECT_EQ(adsManager::rewardTimer, 0) << "the wait stands still while the offer is ready";

  // The state dump must show the same two values as the statics.
  nlohmann::ordered_json d = engine::dumpState(world_);
  EXPECT_EQ(d["state"]["adsManager"]["rewardIsReady"], true);
  EXPECT_EQ(d["state"]["adsManager"]["rewardTimer"], 0);
}

// The last three rows all count 0.25 s of game time a frame by different products (0.25 x 1, 0.2 x
// 1.25, 0.5 x 0.5), so they share frame 361.
INSTANTIATE_TEST_SUITE_P(Frames, RewardWait,
                         ::testing::Values(WaitCase{"whole seconds", 1.0, 1, 91},
                                           WaitCase{"quarter seconds", 0.25, 1, 361},
                                           WaitCase{"play speed", 0.2, 1.25f, 361},
                                           WaitCase{"half speed", 0.5, 0.5f, 361}),
                         test::byName);

TEST_F(Rewards, TheWaitDoesNotRunWhileTimeStandsStill) {
  frames(45, 1.0);
  time().setTimeScale(0);
  frames(1000, 1.0);
  EXPECT_FLOAT_EQ(adsManager::rewardTimer, 45);
  EXPECT_FALSE(adsManager::rewardIsReady);
  time().setTimeScale(1);
  // The 45 s counted before the pause are kept: 45 more frames reach 90 and the 46th raises the
  // offer.
  frames(46, 1.0);
  EXPECT_TRUE(adsManager::rewardIsReady);
}

TEST_F(Rewards, TheWaitRunsOnlyInAScenePlacingAnAdsManager) {
  // Removes the adsManager that the fixture's constructor placed, so nothing is left to advance
  // the timer.
  world_.clearScene();
  frames(200, 1.0);
  EXPECT_EQ(adsManager::rewardTimer, 0);
  EXPECT_FALSE(adsManager::rewardIsReady);
}

// --- the menu's coin reward ---------------------------------------------------------------------

struct MenuCase {
  const char* name;
  bool menu;       // a menu driver in the scene
  bool active;     // its object active
  bool enabled;    // the driver enabled
  bool refreshed;  // the reward refreshes it
};

class CoinReward : public Rewards, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(CoinReward, AddsExactlyAHundredStoresThemAndRefreshesALiveMenu) {
  const MenuCase& c = GetParam();
  // Stays null in the row without a menu, which then checks only the counts and the store.
  Text* coinLabel = nullptr;
  if (c.menu) {
    Object* o = world_.createObject("menuManager");
    auto* menu = o->addComponent<menuManager>();
    coinLabel = world_.createObject("coinCountText")->addComponent<Text>();
    // Matches the starting count, so a menu that is passed over still reads "40" and a refreshed
    // one reads "140".
    coinLabel->text = "40";
    menu->coinCountText = coinLabel;
    menu->currentPage = 3;
    menu->setEnabled(c.enabled);
    o->setActive(c.active);
  }
  auto& helper = *world_.createObject("AdHelper")->addComponent<AdHelper>();
  stats().coinCount = 40;
  stats().totalCoinsReceived = 40;

  helper.AddCoin();
  EXPECT_EQ(stats().coinCount, 140);
  EXPECT_EQ(store_.getInt("coinCount"), 140);
  EXPECT_EQ(stats().totalCoinsReceived, 40) << "a reward is not a coin collected in play";
  EXPECT_FALSE(store_.hasKey("stats_totalCoinsReceived"));
  if (coinLabel) {
    EXPECT_EQ(coinLabel->text, c.refreshed ? "140" : "40") << "the menu bar";
  }
}

// The label follows the reward only when the object is active and the driver is enabled; either
// one being off leaves the old text, while the coins are still added and stored.
INSTANTIATE_TEST_SUITE_P(
    Menus, CoinReward,
    ::testing::Values(MenuCase{"no menu", false, false, false, false},
                      MenuCase{"menu shown", true, true, true, true},
                      MenuCase{"menu object inactive", true, false, true, false},
                      MenuCase{"menu driver disabled", true, true, false, false}),
    test::byName);

// Follows the whole path: the Ad2Coin message makes the helper call the host's JavaAddCoin, and
// the host's answer is a posted message that runs AddCoin in a later frame.
TEST_F(Rewards, AWatchedVideoReachesAddCoinThroughTheHostOnce) {
  world_.createObject("AdHelper")->addComponent<AdHelper>();
  // Must be set before Ad2Coin is sent, since the recording host answers at the moment of the
  // call.
  payRewards("JavaAddCoin", "AdHelper", "AddCoin");
  stats().coinCount = 5;

  world_.sendMessage("AdHelper", "Ad2Coin", "");
  EXPECT_EQ(callNames(), std::vector<std::string>{"JavaAddCoin"});
  EXPECT_EQ(stats().coinCount, 5) << "the reward comes with the host's answer, not with the ask";
  frames(2);
  EXPECT_EQ(stats().coinCount, 105);
  EXPECT_EQ(store_.getInt("coinCount"), 105);
}

TEST_F(Rewards, TheVideoServiceCarriesTheGamesIdentifier) {
  auto* ads = world_.createObject("videoAds")->addComponent<videoAds>();
  EXPECT_EQ(ads->gameId, "4700001");
  EXPECT_EQ(ads->gameId.size(), 7u);
}

}  // namespace
}  // namespace rf
