// Page 1: the jump power and flip speed tracks (six levels each, the next level bought for
// coins, a lower one selectable among those bought) and the tricks, bought once each.
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>

#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/settings_store.h"
#include "scenery/audio_effects.h"
#include "ui/button.h"

namespace rf {

using namespace menu;

namespace {

constexpr int kTopLevel = 6;
constexpr int kFirstTrickSold = 1;  // trick 0, the basic flip, is always owned

// One upgrade track: its state in the saved game, its keys, its base price and its widgets.
struct Track {
  int statsData::*selected;
  int statsData::*bought;
  const char* selectedKey;
  const char* boughtKey;
  int* basePrice;
  Ref<button> menuManager::*minus;
  Ref<button> menuManager::*plus;
  Ref<button> menuManager::*buy;
  std::vector<Ref<Image>> menuManager::*cells;
  std::vector<Color> menuManager::*cellColor;
  Ref<Text> menuManager::*priceText;
};

const Track kJumpPower{&statsData::jumpPower,
                       &statsData::jumpPowerMax,
                       "jumpPower",
                       "jumpPowerMax",
                       &globalManager::jumpUpgradePrice,
                       &menuManager::jumpPowerMinusBut,
                       &menuManager::jumpPowerPlusBut,
                       &menuManager::jumpPlusBuyBut,
                       &menuManager::jumpPowerCells,
                       &menuManager::jumpPowerCellColor,
                       &menuManager::jumpPowerPriceText};
const Track kFlipSpeed{&statsData::flipSpeed,
                       &statsData::flipSpeedMax,
                       "flipSpeed",
                       "flipSpeedMax",
                       &globalManager::flipSpeedUpdgradePrice,
                       &menuManager::flipSpeedMinusBut,
                       &menuManager::flipSpeedPlusBut,
                       &menuManager::flipSpeedPlusBuyBut,
                       &menuManager::flipSpeedCells,
                       &menuManager::flipSpeedCellColor,
                       &menuManager::flipSpeedPriceText};

// The next level's price: base price times the level bought (30, 60, ... 150 coins). The
// product is taken wide, so that no scaled base price can overflow it.
int nextLevelPrice(const Track& t) {
  const int64_t p = static_cast<int64_t>(*t.basePrice) * (stats().*t.bought);
  return p > INT_MAX ? INT_MAX : p < INT_MIN ? INT_MIN : static_cast<int>(p);
}

// The price a label shows: a decimal of digits only; -1 for anything else (empty, signed,
// spaced, beyond the int range), which buys nothing.
int shownPrice(const Ref<Text>& label) {
  if (!label || label->text.empty()) return -1;
  const std::string& s = label->text;
  int value = -1;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size() || s.front() == '-') return -1;
  return value;
}

void refreshTrack(menuManager& m, const Track& t) {
  const statsData& s = stats();
  const int selected = s.*t.selected;
  const int bought = s.*t.bought;
  const int price = nextLevelPrice(t);
  button* buy = (m.*t.buy).get();

  show(m.*t.minus, selected != 1);
  if (selected == bought) {
    if (selected < kTopLevel) {
      const bool affordable = s.coinCount >= price;
      if (buy) {
        buy->interactable = affordable;
        if (!affordable && buy->object().activeSelf()) buy->setActive(false);
        if (affordable) buy->setActive(true);
      }
      show(m.*t.buy, true);
    } else {
      show(m.*t.buy, false);
    }
    show(m.*t.plus, false);
  } else {
    show(m.*t.plus, true);
    show(m.*t.buy, false);
  }

  const std::vector<Color>& colors = m.*t.cellColor;
  const std::vector<Ref<Image>>& cells = m.*t.cells;
  for (int k = 0; k < static_cast<int>(cells.size()); ++k) {
    const size_t shade = k < selected ? 0 : k < bought ? 1 : 2;
    if (Image* cell = at(cells, k); cell && shade < colors.size()) cell->color = colors[shade];
  }
  setText(m.*t.priceText, std::to_string(price));
}

void lower(menuManager& m, const Track& t) {
  playEffect(m, kClick);
  int& selected = stats().*t.selected;
  if (selected <= 1) return;
  selected -= 1;
  settings().setInt(t.selectedKey, selected);
  m.updatePage(1);
}

void raise(menuManager& m, const Track& t) {
  playEffect(m, kClick);
  statsData& s = stats();
  int& selected = s.*t.selected;
  if (selected >= s.*t.bought) return;
  selected += 1;
  settings().setInt(t.selectedKey, selected);
  m.updatePage(1);
}

// Charges what the price label shows: what the player saw is what is paid.
void upgrade(menuManager& m, const Track& t) {
  playEffect(m, kCoin);  // before any test: it sounds even when nothing is bought
  const int price = shownPrice(m.*t.priceText);
  statsData& s = stats();
  if (price < 0 || s.*t.bought >= kTopLevel || s.coinCount < price) return;
  s.coinCount -= price;
  s.*t.selected += 1;
  s.*t.bought += 1;
  settings().setInts(
      {{"coinCount", s.coinCount}, {t.selectedKey, s.*t.selected}, {t.boughtKey, s.*t.bought}});
  m.updateMenuBar();
  m.updatePage(1);
}

}  // namespace

void menuManager::refreshUpgradesPage() {
  refreshTrack(*this, kJumpPower);
  refreshTrack(*this, kFlipSpeed);

  const bool pageShown = shown(at(menuPages, 1));
  for (int t = kFirstTrickSold; t < static_cast<int>(trickBut.size()); ++t) {
    button* b = at(trickBut, t);
    const flipInfo* trick = at(stats().flips, t);
    if (!b || !trick) continue;
    Object* priceTag = child(&b->object(), 1);
    if (trick->unlocked) {
      b->setEnabled(false);  // an owned trick's button no longer takes touches
      if (auto image = b->object().getComponent<Image>(); image && !trickButColors.empty())
        image->color = trickButColors[0];
      show(priceTag, false);
      continue;
    }
    if (Object* label = child(priceTag, 0))
      setText(label->getComponent<Text>().get(), std::to_string(trick->price));
    const bool affordable = stats().coinCount >= trick->price;
    if (pageShown)
      b->setActive(affordable);
    else
      b->interactable = affordable;
  }
}

void menuManager::jumpPowerMinus() { lower(*this, kJumpPower); }
void menuManager::jumpPowerPlus() { raise(*this, kJumpPower); }
void menuManager::jumpPowerUpgrade() { upgrade(*this, kJumpPower); }
void menuManager::flipSpeedMinus() { lower(*this, kFlipSpeed); }
void menuManager::flipSpeedPlus() { raise(*this, kFlipSpeed); }
void menuManager::flipSpeedUpgrade() { upgrade(*this, kFlipSpeed); }

void menuManager::unlockTrick(int trickNumber) {
  statsData& s = stats();
  flipInfo* trick = at(s.flips, trickNumber);
  // An owned trick is never paid for again, and a price below 0 would hand out coins.
  if (!trick || trick->unlocked || trick->price < 0 || s.coinCount < trick->price) return;
  playEffect(*this, kCoin);
  s.coinCount -= trick->price;
  trick->unlocked = true;
  const std::string key = "flipUnlocked" + std::to_string(trickNumber);
  settings().setInts({{"coinCount", s.coinCount}, {key, 1}});
  updateMenuBar();
  updatePage(1);
}

}  // namespace rf
