// Purchases under hard kills: a child process starts the menu on a real save file, as the game
// does (the start-up load, then the menu), and buys everything there is to buy in a fixed order,
// each purchase a press of the driver's operation; the test kills it with SIGKILL at a random
// moment and opens the save after every kill. Each start finds coins and items agreeing: the
// coins left are the budget less the prices of exactly the items owned, whichever moment the
// kill fell on. The next child starts from that save, so the kills land all along the sequence.

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/store/sqlite_store.h"
#include "menu/menu_fixture.h"
#include "platform/static_state.h"

namespace rf::test {
namespace {

constexpr int kUpgradeBase = 30;
const int kTrickPrices[] = {0, 100, 250, 500, 900, 1500};
constexpr int kOutfits = 13;  // outfit i costs 100 i; outfit 0 is owned from the start
constexpr int kBudget = 2 * kUpgradeBase * (1 + 2 + 3 + 4 + 5) + (100 + 250 + 500 + 900 + 1500) +
                        100 * (kOutfits - 1) * kOutfits / 2;

void tables(globalManager& gm) {
  for (int i = 0; i < 6; ++i) gm.levels.push_back(levelInfo{.unlocked = i == 0});
  for (size_t i = 0; i < 6; ++i) gm.defaultFlipInfo[i].price = kTrickPrices[i];
  gm.defaultFlipInfo[0].unlocked = true;
  for (int i = 0; i < kOutfits; ++i)
    gm.defaultClothes.push_back(cloth{.purchased = i == 0, .price = 100 * i});
}

// What one start of the save finds.
struct Save {
  int coins = 0, jumpPower = 0, jumpPowerMax = 0, flipSpeed = 0, flipSpeedMax = 0;
  int tricks = 0, trickPrices = 0, outfits = 0, outfitPrices = 0;
  int currentCloth = 0;
  bool currentClothOwned = false;

  int spent() const {
    auto upgrades = [](int bought) { return kUpgradeBase * (bought - 1) * bought / 2; };
    return upgrades(jumpPowerMax) + upgrades(flipSpeedMax) + trickPrices + outfitPrices;
  }
};

Save readSave(const std::filesystem::path& dir) {
  engine::StoreOpenResult opened = engine::openSettingsStore(dir);
  if (opened.outcome != engine::StoreOpenResult::Outcome::opened)
    ADD_FAILURE() << "the save did not open as it is: " << opened.notice;
  SettingsStore& s = *opened.store;
  Save save;
  save.coins = s.getInt("coinCount");
  save.jumpPower = s.getInt("jumpPower", 1);
  save.jumpPowerMax = s.getInt("jumpPowerMax", 1);
  save.flipSpeed = s.getInt("flipSpeed", 1);
  save.flipSpeedMax = s.getInt("flipSpeedMax", 1);
  for (int t = 1; t < 6; ++t)
    if (s.getInt("flipUnlocked" + std::to_string(t)) == 1) {
      ++save.tricks;
      save.trickPrices += kTrickPrices[t];
    }
  for (int i = 1; i < kOutfits; ++i)
    if (s.getInt("clothPurchased" + std::to_string(i)) == 1) {
      ++save.outfits;
      save.outfitPrices += 100 * i;
    }
  save.currentCloth = s.getInt("currentCloth");
  save.currentClothOwned =
      save.currentCloth == 0 || s.getInt("clothPurchased" + std::to_string(save.currentCloth)) == 1;
  return save;
}

class PurchaseKill : public MenuFixture {
 protected:
  // The child: the game's start on the save in `dir`, then every purchase in order. Never
  // returns.
  // Writes one byte to `ready` once the menu has started, before the first purchase.
  [[noreturn]] void buyEverything(const std::filesystem::path& dir, int ready) {
    engine::StoreOpenResult opened = engine::openSettingsStore(dir);
    engine::Services s = engine::installedServices();
    s.settings = opened.store.get();
    engine::installServices(s);
    resetStaticState();
    createGlobalManager(tables);
    menuManager& menu = *start();
    const char started = 1;
    if (write(ready, &started, 1) != 1) _exit(4);
    menu.changePage(1);
    while (stats().jumpPowerMax < 6) menu.jumpPowerUpgrade();
    while (stats().flipSpeedMax < 6) menu.flipSpeedUpgrade();
    for (int t = 1; t < 6; ++t) menu.unlockTrick(t);
    menu.changePage(2);
    for (int i = 1; i < kOutfits; ++i) {
      if (skin().clothes[static_cast<size_t>(i)].purchased) continue;
      while (menu.clothPageIndex < i / 6 + 1) menu.clothPageNext();
      menu.clothButtonPressed(i % 6);
    }
    _exit(stats().coinCount == 0 ? 0 : 3);
  }
};

TEST_F(PurchaseKill, EveryStartAfterAKillFindsCoinsAndItemsAgreeing) {
  TempDir data;
  {
    engine::StoreOpenResult opened = engine::openSettingsStore(data.path());
    opened.store->setInts(
        {{"coinCount", kBudget}, {"firstTimeInTheGame", 1}, {"jumpHelpCompleted", 1}});
  }
  writeScenes();

  // Kills fall within the purchases, timed from the moment the menu has started, a little
  // later each round, so that they land all along the sequence until a child gets to its end.
  std::mt19937 delays(20261224);
  int kills = 0;
  bool finished = false;
  for (int round = 0; round < 400 && !finished; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      buyEverything(data.path(), ready[1]);
    }
    close(ready[1]);
    char started = 0;
    const bool menuStarted = read(ready[0], &started, 1) == 1;
    close(ready[0]);
    std::uniform_int_distribution<int> microseconds(0, 40 * (round + 1));
    if (menuStarted) std::this_thread::sleep_for(std::chrono::microseconds(microseconds(delays)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
      finished = true;
    } else {
      ++kills;
    }

    const Save save = readSave(data.path());
    ASSERT_EQ(save.coins, kBudget - save.spent())
        << "round " << round << ": " << save.jumpPowerMax << " " << save.flipSpeedMax << " "
        << save.tricks << " tricks, " << save.outfits << " outfits";
    EXPECT_EQ(save.jumpPower, save.jumpPowerMax) << "round " << round;
    EXPECT_EQ(save.flipSpeed, save.flipSpeedMax) << "round " << round;
    EXPECT_TRUE(save.currentClothOwned) << "round " << round << ": outfit " << save.currentCloth;
  }
  ASSERT_TRUE(finished) << "the purchases never ran to their end";
  EXPECT_GT(kills, 0);
  RecordProperty("kills", kills);

  const Save all = readSave(data.path());
  EXPECT_EQ(all.coins, 0);
  EXPECT_EQ(all.jumpPowerMax, 6);
  EXPECT_EQ(all.flipSpeedMax, 6);
  EXPECT_EQ(all.tricks, 5);
  EXPECT_EQ(all.outfits, kOutfits - 1);
}

}  // namespace
}  // namespace rf::test
