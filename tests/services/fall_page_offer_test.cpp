// The fall page's reward offer: shown when the wait is over, taken through the host's rewarded
// video, paid out by the level's rewardUser; once on a small level scene with a recording host,
// once in a real level on the desktop's host.

#include <gtest/gtest.h>

#include "engine/app/recording_host.h"
#include "level/level_fixture.h"
#include "platform/ui.h"
#include "playability/level_session.h"
#include "services/ads_manager.h"
#include "support/program_run.h"

namespace rf {
namespace {

class FallPageOffer : public test::LevelFixture {
 protected:
  FallPageOffer() {
    engine::Services s = engine::installedServices();
    s.host = &host_;
    engine::installServices(s);
  }
  Object* offer() { return &m->fallPage->transform().child(5).object(); }
  Vec2 at(size_t child) {
    return m->fallPage->transform()
        .child(child)
        .object()
        .getComponent<RectTransform>()
        ->anchoredPosition;
  }
  engine::RecordingHost host_;
};

TEST_F(FallPageOffer, AReadyVideoIsOfferedAndTakingItAsksTheHostAndRestartsTheWait) {
  load();
  adsManager::rewardIsReady = true;
  m->showFallPage();
  EXPECT_TRUE(offer()->activeSelf());
  EXPECT_EQ(at(5), Vec2(0, -83.11f));
  EXPECT_EQ(at(1), Vec2(0, 308.14f)) << "the taller layout";

  m->showRewardVideo();
  EXPECT_FALSE(adsManager::rewardIsReady);
  EXPECT_FALSE(offer()->activeSelf()) << "hidden at once";
  ASSERT_EQ(host_.calls().size(), 1u);
  EXPECT_EQ(host_.calls()[0].method, "JavaRewardUser");
  EXPECT_TRUE(host_.calls()[0].args.empty());
}

// The whole road on the desktop: the wait runs out in a real level, the hero falls, the fall
// page offers the video, a click on the offer is answered by the desktop host at once, and the
// 50 coins are in the save.
TEST(FallPageOfferOnTheDesktop, TheOfferGrantsFiftyCoinsInARealLevel) {
  play::LevelSession s(1, {}, 60, RAGFLIP_ASSETS_DIR);
  s.frames(2);
  // The last second of the wait: the level's own adsManager counts it.
  adsManager::rewardTimer = adsManager::kRewardWait - 1;
  for (int i = 0; i < 120 && !adsManager::rewardIsReady; ++i) s.frames(1);
  ASSERT_TRUE(adsManager::rewardIsReady);

  levelManager& lm = s.driver();
  lm.setJump();
  s.frames(50);
  lm.setJump();  // no flip: this one falls
  for (int i = 0; i < 900 && !(lm.fallPage && lm.fallPage->activeSelf()); ++i) s.frames(1);
  ASSERT_TRUE(lm.fallPage->activeSelf());
  Object& offer = lm.fallPage->transform().child(5).object();
  ASSERT_TRUE(offer.activeSelf());
  const int banked = globalManager::tzGameData.stats.coinCount;
  const int received = globalManager::tzGameData.stats.totalCoinsReceived;
  ASSERT_EQ(test::storedValue(s.dataDir(), "coinCount").value_or(0), banked);

  const Vec2 c = offer.getComponent<RectTransform>()->screenRect().center();
  ASSERT_EQ(uiInput().hitTest(c), &offer) << "the offer takes the touch";
  uiInput().pointerDown(0, c);
  uiInput().pointerUp(0, c);
  EXPECT_FALSE(offer.activeSelf());
  EXPECT_FALSE(adsManager::rewardIsReady);
  s.frames(2);
  EXPECT_EQ(globalManager::tzGameData.stats.coinCount, banked + 50);
  EXPECT_EQ(test::storedValue(s.dataDir(), "coinCount"), banked + 50);
  EXPECT_EQ(globalManager::tzGameData.stats.totalCoinsReceived, received);
  EXPECT_EQ(lm.fallPage_coinText->text, std::to_string(banked + 50));
  s.frames(60);
  EXPECT_EQ(globalManager::tzGameData.stats.coinCount, banked + 50) << "paid once";
  EXPECT_GT(adsManager::rewardTimer, 0) << "the wait for the next offer runs";
}

}  // namespace
}  // namespace rf
