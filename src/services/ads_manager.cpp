/*
 * Counts game time towards the next reward offer and pays out coins for a watched video. The two
 * parts share no state: the offer lives in adsManager's statics, while AdHelper changes the global
 * statistics and the stored settings.
 */
#include "services/ads_manager.h"

#include "platform/settings_store.h"
#include "platform/static_state.h"
#include "platform/time.h"
#include "menu/menu_manager.h"
#include "services/open_ad.h"
#include "services/service_ids.h"
#include "state/global_manager.h"

namespace rf {

// --- adsManager -------------------------------------------------------------------------------

void adsManager::update() {
  // While an offer stands nothing is counted, so time spent before it is taken does not shorten
  // the next wait.
  if (rewardIsReady) return;
  if (rewardTimer < kRewardWait) {
    rewardTimer += time().deltaTime();
  } else {
    rewardIsReady = true;
    rewardTimer = 0;
  }
}

void adsManager::describeState(Fields& f) { RF_FIELDS(f, rewardTimer, rewardIsReady); }

namespace {
// Initialising this constant registers the reset during static initialisation, so no other code
// has to call for it.
const bool kAdsResetListed = addStaticStateReset(&adsManager::resetForTests);
}

void adsManager::resetForTests() {
  rewardTimer = 0;
  rewardIsReady = false;
}

// --- videoAds ---------------------------------------------------------------------------------

videoAds::videoAds() : gameId(ServiceIds::load().rewardedVideoGameId) {}

void videoAds::describe(Fields& f) { RF_FIELDS(f, gameId); }

// --- AdHelper ---------------------------------------------------------------------------------

AdHelper::AdHelper() {
  registerMethod("Ad2Coin", &AdHelper::Ad2Coin);
  registerMethod("AddCoin", &AdHelper::AddCoin);
}

void AdHelper::Ad2Coin() {
  OpenAD::Instance().ADVideo("JavaAddCoin", [this] { AddCoin(); });
}

void AdHelper::AddCoin() {
  statsData& s = globalManager::tzGameData.stats;
  s.coinCount += kRewardCoins;
  // Stores the new total, not the amount added: 250 coins become 350 in memory, and 350 is
  // written.
  settings().setInt("coinCount", s.coinCount);
  // A reward that arrives while the menu is up shows at once; the click of changePage tells
  // the player something happened.
  if (Ref<menuManager> menu = menuManager::instance) {
    menu->updateMenuBar();
    menu->changePage(menu->currentPage);
  }
}

}  // namespace rf
