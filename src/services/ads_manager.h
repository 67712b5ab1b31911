#pragma once
// Rewarded videos and the coin reward.
//
// adsManager: the readiness of the level's reward offer. Its state is process-wide and outlives
// every scene: an adsManager object in a scene only makes the wait run while that scene is
// loaded. Waiting (the timer counts game seconds) -> ready (raised in the first frame that finds
// 90 s counted, the timer back at 0; the timer stands still while ready) -> waiting again when
// the level takes the offer (its driver clears rewardIsReady). Nothing of it is stored.
//
// videoAds: the advert service's wrapper. Its show is empty: no advert and no reward follow from
// it (the level routes its offer through the host's rewarded video as well).
//
// AdHelper: the menu's coin reward. Ad2Coin asks the host for the rewarded video "JavaAddCoin";
// the host, once the video has been watched, sends AddCoin to this object by name.

#include <string>

#include "platform/scene.h"

namespace rf {

class adsManager : public Component {
  RF_COMPONENT(adsManager)
 public:
  static constexpr float kRewardWait = 90;  // game seconds from one offer to the next

  inline static float rewardTimer = 0;  // game seconds counted towards the next offer
  inline static bool rewardIsReady = false;

  void update() override;

  // The statics as the state dump shows them.
  static void describeState(Fields& f);
  // Puts both back to their process-start values (listed for resetStaticState()).
  static void resetForTests();
};

class videoAds : public Component {
  RF_COMPONENT(videoAds)
 public:
  // The advert service's game identifier (7 decimal digits, from content/services.json).
  std::string gameId;

  videoAds();
  void describe(Fields& f) override;

  static void showRewardedVideo() {}
};

class AdHelper : public Component {
  RF_COMPONENT(AdHelper)
 public:
  static constexpr int kRewardCoins = 100;

  AdHelper();

  void Ad2Coin();
  // The reward: kRewardCoins onto the saved coins (stored at once; the statistic of coins
  // received is not changed), then the menu, when it is there, refreshed.
  void AddCoin();
};

}  // namespace rf
