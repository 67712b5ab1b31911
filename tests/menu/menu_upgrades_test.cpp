// Page 1: the two upgrade tracks (refresh, selection, purchase) and the tricks.

#include "menu/menu_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

// One track, seen through the driver's fields and the saved game.
struct TrackView {
  const char* name;
  // This and the next pointer have the same type, as do the three buttons and the three operations
  // further down. A swapped pair in a track's initialiser still compiles, so the order there must
  // follow the order here.
  int statsData::*selected;
  int statsData::*bought;
  Ref<button> menuManager::*minus;
  Ref<button> menuManager::*plus;
  Ref<button> menuManager::*buy;
  std::vector<Ref<Image>> menuManager::*cells;
  // A purchase reads its price from this label, as the purchase cases show, so tests write to it
  // as well as read it.
  Ref<Text> menuManager::*priceText;
  void (*lower)(menuManager&);
  void (*raise)(menuManager&);
  void (*upgrade)(menuManager&);
  // The key of the level in use. The key after it holds the highest level bought, and the two are
  // written together only by a purchase.
  const char* selectedKey;
  const char* boughtKey;
};

const TrackView kJump{"jumpPower",
                      &statsData::jumpPower,
                      &statsData::jumpPowerMax,
                      &menuManager::jumpPowerMinusBut,
                      &menuManager::jumpPowerPlusBut,
                      &menuManager::jumpPlusBuyBut,
                      &menuManager::jumpPowerCells,
                      &menuManager::jumpPowerPriceText,
                      [](menuManager& d) { d.jumpPowerMinus(); },
                      [](menuManager& d) { d.jumpPowerPlus(); },
                      [](menuManager& d) { d.jumpPowerUpgrade(); },
                      "jumpPower",
                      "jumpPowerMax"};
const TrackView kFlip{"flipSpeed",
                      &statsData::flipSpeed,
                      &statsData::flipSpeedMax,
                      &menuManager::flipSpeedMinusBut,
                      &menuManager::flipSpeedPlusBut,
                      &menuManager::flipSpeedPlusBuyBut,
                      &menuManager::flipSpeedCells,
                      &menuManager::flipSpeedPriceText,
                      [](menuManager& d) { d.flipSpeedMinus(); },
                      [](menuManager& d) { d.flipSpeedPlus(); },
                      [](menuManager& d) { d.flipSpeedUpgrade(); },
                      "flipSpeed",
                      "flipSpeedMax"};

class UpgradesFixture : public MenuFixture {
 protected:
  // Writes straight to the saved game without going through the store. The tests call it before
  // load, so the menu starts with these levels.
  void setTrack(const TrackView& t, int selected, int bought) {
    stats().*t.selected = selected;
    stats().*t.bought = bought;
  }
  // The cells' colours as the shade numbers of the fixture's table: 0, 1 or 2.
  std::vector<int> shades(const TrackView& t) {
    std::vector<int> out;
    for (auto& cell : m->*t.cells) {
      const Color c = cell->color;
      // The red channel alone tells the three colours apart. Shade 0 marks levels up to the
      // selected one, 1 those bought beyond it and 2 those not bought. A colour that fits none
      // becomes -1, which no case expects.
      out.push_back(c.r == 1 ? 0 : c.r == 0.5f ? 1 : c.r < 0.2f ? 2 : -1);
    }
    return out;
  }
};

// --- the page's refresh -------------------------------------------------------------------

struct RefreshCase {
  const char* name;
  int selected, bought, coins;
  // The first three say whether each button is shown. buyActive says whether the coins suffice,
  // and is looked at only when the buy button is shown.
  bool minus, plus, buy, buyActive;
  std::vector<int> shades;
  const char* price;
};

class TrackRefresh : public UpgradesFixture,
                     public ::testing::WithParamInterface<std::tuple<TrackView, RefreshCase>> {};

// The rules behind the cases: minus shows above level 1, plus shows while the selection is below
// the level bought, and buy shows when the two are equal and below 6. The price is 30 times the
// level bought, so 2 selected of 4 shows 120, not 60.
TEST_P(TrackRefresh, ShowsTheButtonsAndCellsOfTheTrack) {
  const auto& [t, c] = GetParam();
  setTrack(t, c.selected, c.bought);
  stats().coinCount = c.coins;
  load();
  m->changePage(1);
  EXPECT_EQ(shown(m->*t.minus), c.minus);
  EXPECT_EQ(shown(m->*t.plus), c.plus);
  EXPECT_EQ(shown(m->*t.buy), c.buy);
  if (c.buy) {
    EXPECT_EQ((m->*t.buy)->activeState, c.buyActive);
  }
  EXPECT_EQ(shades(t), c.shades);
  EXPECT_EQ((m->*t.priceText)->text, c.price);

  // Refreshed again while the page is shown, the buy button follows the coins at once.
  if (c.buy) {
    // The coins are moved to the other side of the price: 0 buys nothing, and 100000 covers any
    // level. The button must then turn to the opposite state without the page being opened again.
    stats().coinCount = c.buyActive ? 0 : 100000;
    m->updatePage(1);
    EXPECT_EQ((m->*t.buy)->activeState, !c.buyActive);
  }
}

// Every case runs on both tracks. The pair with 90 and 89 coins at level 3 fixes the border: a
// price equal to the coins is affordable, and one coin less is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackRefresh,
    ::testing::Combine(
        ::testing::Values(kJump, kFlip),
        ::testing::Values(
            RefreshCase{"new player", 1, 1, 0, false, false, true, false, {0, 2, 2, 2, 2, 2},
                        "30"},
            RefreshCase{"selected 2 of 4", 2, 4, 1000, true, true, false, false,
                        {0, 0, 1, 1, 2, 2}, "120"},
            RefreshCase{"exactly enough for level 4", 3, 3, 90, true, false, true, true,
                        {0, 0, 0, 2, 2, 2}, "90"},
            RefreshCase{"one coin short of level 4", 3, 3, 89, true, false, true, false,
                        {0, 0, 0, 2, 2, 2}, "90"},
            RefreshCase{"top level", 6, 6, 1000, true, false, false, false, {0, 0, 0, 0, 0, 0},
                        "180"})),
    test::namedBy([](const std::tuple<TrackView, RefreshCase>& p) {
      return std::string(std::get<0>(p).name) + " " + std::get<1>(p).name;
    }));

// --- selection ----------------------------------------------------------------------------

struct SelectCase {
  const char* name;
  // The selection moves between 1 and bought, and bought itself must come out of the test
  // unchanged.
  int selected, bought;
  bool raise;
  int expected;
};

class TrackSelection
    : public UpgradesFixture,
      public ::testing::WithParamInterface<std::tuple<TrackView, SelectCase>> {};

TEST_P(TrackSelection, MovesWithinOneToTheLevelBoughtAndStoresEachStep) {
  const auto& [t, c] = GetParam();
  setTrack(t, c.selected, c.bought);
  load();
  m->changePage(1);
  store.writes.clear();
  // Taken after the page has opened, so the difference counts the sounds of this one press.
  const uint32_t before = plays();
  (c.raise ? t.raise : t.lower)(*m);
  EXPECT_EQ(plays(), before + 1);  // the click sounds whether or not the level moves
  EXPECT_EQ(lastClip(m->audioSource), 7);
  EXPECT_EQ(stats().*t.selected, c.expected);
  EXPECT_EQ(stats().*t.bought, c.bought);
  // A press at either end of the range leaves the level alone, and then nothing may be written,
  // not even the same value again.
  if (c.expected == c.selected) {
    EXPECT_TRUE(store.writes.empty());
  } else {
    // Only the selected level's key is written, since a change of selection does not touch the
    // level bought.
    EXPECT_EQ(store.writes, (std::vector<std::string>{t.selectedKey}));
    EXPECT_EQ(store.store.getInt(t.selectedKey), c.expected);
  }
}

// The two ends are level 1 and the level bought. Raising at 4 of 4 stays at 4 although the track
// goes on to 6, and raising at 6 of 6 stays at the top.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSelection,
    ::testing::Combine(::testing::Values(kJump, kFlip),
                       ::testing::Values(SelectCase{"lower from 3", 3, 4, false, 2},
                                         SelectCase{"lower at 1", 1, 4, false, 1},
                                         SelectCase{"raise from 2", 2, 4, true, 3},
                                         SelectCase{"raise at the level bought", 4, 4, true, 4},
                                         SelectCase{"raise at the top", 6, 6, true, 6})),
    test::namedBy([](const std::tuple<TrackView, SelectCase>& p) {
      return std::string(std::get<0>(p).name) + " " + std::get<1>(p).name;
    }));

// --- purchase -----------------------------------------------------------------------------

struct BuyCase {
  const char* name;
  // Stands for both the bought and the selected level, as the buy button shows only when the two
  // are equal.
  int bought, coins;
  const char* label;  // nullptr: as the refresh wrote it
  bool buys;
  int coinsLeft;
};

class TrackPurchase : public UpgradesFixture,
                      public ::testing::WithParamInterface<std::tuple<TrackView, BuyCase>> {};

TEST_P(TrackPurchase, ChargesTheShownPriceAndStoresCoinsAndLevelsTogether) {
  const auto& [t, c] = GetParam();
  setTrack(t, c.bought, c.bought);
  stats().coinCount = c.coins;
  load();
  m->changePage(1);
  // Replaced after the page has opened, because a refresh would write the regular price over it.
  if (c.label) (m->*t.priceText)->text = c.label;
  store.writes.clear();
  const uint32_t before = plays();
  t.upgrade(*m);
  // The coin sound comes first, bought or not.
  EXPECT_EQ(plays(), before + 1);
  EXPECT_EQ(lastClip(m->audioSource), 6);
  EXPECT_EQ(stats().coinCount, c.coinsLeft);
  // A purchase raises the level bought and selects the new level at once, so both fields are
  // expected to hold the same number.
  const int level = c.buys ? c.bought + 1 : c.bought;
  EXPECT_EQ(stats().*t.selected, level);
  EXPECT_EQ(stats().*t.bought, level);
  if (c.buys) {
    // The keys of one joint write are logged as a single entry joined by " + ". Three separate
    // writes would give three entries and fail here, and a stop between them could leave coins
    // paid without the level.
    EXPECT_EQ(store.writes, (std::vector<std::string>{std::string("coinCount + ") + t.selectedKey +
                                                      " + " + t.boughtKey}));
    EXPECT_EQ(store.store.getInt("coinCount"), c.coinsLeft);
    EXPECT_EQ(store.store.getInt(t.selectedKey), level);
    EXPECT_EQ(store.store.getInt(t.boughtKey), level);
    EXPECT_EQ(m->coinCountText->text, std::to_string(c.coinsLeft));
  } else {
    EXPECT_TRUE(store.writes.empty());
  }
}

// Level 3 costs 30 * 3 = 90, so 100 coins leave 10. The label decides the charge: "10" takes 10
// from 50 and leaves 40. Text that is not wholly a number is refused, even with a leading space,
// and so is 99999999999, which does not fit an int. A label of "-30" would turn 50 coins into 80
// if it were taken. At level 6 the limit of the track refuses the purchase, however many coins
// there are.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackPurchase,
    ::testing::Combine(
        ::testing::Values(kJump, kFlip),
        ::testing::Values(BuyCase{"enough", 3, 100, nullptr, true, 10},
                          BuyCase{"exact coins", 3, 90, nullptr, true, 0},
                          BuyCase{"too few", 3, 89, nullptr, false, 89},
                          BuyCase{"the last level", 5, 150, nullptr, true, 0},
                          BuyCase{"at the top", 6, 100000, "180", false, 100000},
                          BuyCase{"the label is what is paid", 3, 50, "10", true, 40},
                          BuyCase{"a negative label", 3, 50, "-30", false, 50},
                          BuyCase{"a label of words", 3, 500, "ninety", false, 500},
                          BuyCase{"an empty label", 3, 500, "", false, 500},
                          BuyCase{"a label with a space", 3, 500, " 90", false, 500},
                          BuyCase{"a label beyond the int range", 3, 500, "99999999999", false,
                                  500})),
    test::namedBy([](const std::tuple<TrackView, BuyCase>& p) {
      return std::string(std::get<0>(p).name) + " " + std::get<1>(p).name;
    }));

// The five steps from level 1 to 6 cost 30 + 60 + 90 + 120 + 150 = 450. This also shows that each
// purchase refreshes the price label, as the next press charges what the label then says.
TEST_F(UpgradesFixture, BuyingEveryLevelCostsFourHundredAndFiftyAndEndsAtSix) {
  stats().coinCount = 450;
  load();
  m->changePage(1);
  // Two presses more than the five levels need, which must change neither coins nor level.
  for (int i = 0; i < 7; ++i) m->jumpPowerUpgrade();
  EXPECT_EQ(stats().coinCount, 0);
  EXPECT_EQ(stats().jumpPowerMax, 6);
  EXPECT_EQ(stats().jumpPower, 6);
  EXPECT_FALSE(shown(m->jumpPlusBuyBut));
}

// --- tricks -------------------------------------------------------------------------------

using Tricks = UpgradesFixture;

// On a trick button the tag is the second child, and its text sits on the tag's first child.
// Reordering the button's children in the scene breaks both helpers.
Object& priceTag(button& b) { return b.object().transform().child(1).object(); }
std::string priceText(button& b) {
  return priceTag(b).transform().child(0).object().getComponent<Text>()->text;
}

TEST_F(Tricks, AnOwnedTrickTakesNoTouchesAndShowsNoPrice) {
  stats().flips[2].unlocked = true;
  stats().coinCount = 300;
  load();
  m->changePage(1);
  button& owned = *m->trickBut[2];
  // An owned trick is switched off as a component, which differs from activeState: a trick that is
  // too dear keeps its button enabled and only turns inactive.
  EXPECT_FALSE(owned.enabled());
  EXPECT_EQ(owned.object().getComponent<Image>()->color, m->trickButColors[0]);
  EXPECT_FALSE(priceTag(owned).activeSelf());

  // Affordable (100, 250) and not (500, 900, 1500), as the page appears.
  for (int t = 1; t < 6; ++t) {
    // Trick 2 is the owned one, checked above with the opposite expectations.
    if (t == 2) continue;
    button& b = *m->trickBut[static_cast<size_t>(t)];
    EXPECT_TRUE(b.enabled()) << t;
    EXPECT_TRUE(priceTag(b).activeSelf()) << t;
    EXPECT_EQ(priceText(b), std::to_string(stats().flips[static_cast<size_t>(t)].price));
    // With 300 coins, trick 1 at 100 is active and trick 3 at 500 is not.
    EXPECT_EQ(b.activeState, stats().flips[static_cast<size_t>(t)].price <= 300) << t;
  }
  // Trick 0's button is the scene's to set.
  EXPECT_TRUE(m->trickBut[0]->enabled());
  EXPECT_TRUE(priceTag(*m->trickBut[0]).activeSelf());
}

TEST_F(Tricks, BuyingATrickStoresTheCoinsAndTheTrickTogether) {
  stats().coinCount = 250;  // exactly trick 2's price
  load();
  m->changePage(1);
  store.writes.clear();
  m->unlockTrick(2);
  EXPECT_EQ(lastClip(m->audioSource), 6);
  EXPECT_EQ(stats().coinCount, 0);
  EXPECT_TRUE(stats().flips[2].unlocked);
  // Coins and trick go into one write, so the save cannot hold the payment without the trick.
  EXPECT_EQ(store.writes, (std::vector<std::string>{"coinCount + flipUnlocked2"}));
  EXPECT_EQ(store.store.getInt("flipUnlocked2"), 1);
  EXPECT_EQ(store.store.getInt("coinCount"), 0);
  EXPECT_FALSE(m->trickBut[2]->enabled());
  EXPECT_EQ(m->coinCountText->text, "0");
  // The others are now beyond the coins, on the page shown.
  EXPECT_FALSE(m->trickBut[1]->activeState);
}

TEST_F(Tricks, TooFewCoinsOrATrickOwnedAlreadyBuyNothingAndMakeNoSound) {
  // One coin short of trick 3's price, yet enough for trick 1 at 100, so trick 1 is refused for
  // being owned and not for its price.
  stats().coinCount = 499;
  stats().flips[1].unlocked = true;
  load();
  m->changePage(1);
  store.writes.clear();
  const uint32_t before = plays();
  m->unlockTrick(3);   // 500
  m->unlockTrick(1);   // owned
  m->unlockTrick(9);   // no such trick
  m->unlockTrick(-1);
  // Unlike the upgrade tracks, which sound on every press, a refused trick stays silent.
  EXPECT_EQ(plays(), before);
  EXPECT_EQ(stats().coinCount, 499);
  EXPECT_FALSE(stats().flips[3].unlocked);
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(Tricks, ANegativePriceNeverHandsOutCoins) {
  // With 10 coins a price of -50 passes a plain comparison of price and coins, and the charge
  // would then raise the coins to 60. The purchase has to refuse the negative price itself.
  stats().flips[4].price = -50;
  stats().coinCount = 10;
  load();
  m->unlockTrick(4);
  EXPECT_EQ(stats().coinCount, 10);
  EXPECT_FALSE(stats().flips[4].unlocked);
}

}  // namespace
}  // namespace rf::test
