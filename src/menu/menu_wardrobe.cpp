// Page 2, the wardrobe: the dressed preview hero, outfits six to a page (bought once, then
// worn), and the free skin and hair colours.
#include <string>

#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/animation.h"
#include "platform/settings_store.h"
#include "scenery/audio_effects.h"
#include "ui/button.h"

namespace rf {

using namespace menu;

namespace {

constexpr int kSlotsPerPage = 6;
constexpr int kWardrobePage = 2;

// Enables or disables an outfit slot: at once when the slot and the wardrobe are on screen,
// else through the state the widget applies when it next appears.
void enableSlot(menuManager& m, button& slot, bool on) {
  if (slot.object().activeSelf() && shown(at(m.menuPages, kWardrobePage)))
    slot.setActive(on);
  else
    slot.interactable = on;
}

void frameCell(const Ref<RectTransform>& border, const std::vector<Ref<RectTransform>>& cells,
               int index) {
  const RectTransform* cell = at(cells, index);
  if (!border || !cell) return;
  border->anchoredPosition = {cell->anchoredPosition.x + 0.4f, cell->anchoredPosition.y};
}

}  // namespace

void menuManager::calculateClothPageMax() {
  clothPageIndex = 1;
  clothPageIndexMax = 1;
  int counter = 0;
  const int worn = stats().skinInf.currentCloth;
  for (int j = 0; j < static_cast<int>(clothes().size()); ++j) {
    if (counter == kSlotsPerPage) {
      clothPageIndexMax += 1;
      counter = 0;
    }
    if (j == worn) clothPageIndex = clothPageIndexMax;
    counter += 1;
  }
}

void menuManager::refreshWardrobePage() {
  const skinInfo& skin = stats().skinInf;
  SharedArray<cloth>& table = clothes();

  // The start-up load keeps the three indices inside their tables; a menu without the tables
  // (no globalManager in its scene) leaves the hero as the scene dressed it.
  if (Object* hero = wardrobeHero(*this)) {
    const cloth* outfit = at(table, skin.currentCloth);
    if (shopHeroMeshRenderer && outfit) {
      shopHeroMeshRenderer->sharedMesh = outfit->mesh;
      const Material* const* skinMat = at(stats().skinInf.skinMaterials, skin.currentSkin);
      const Material* const* hairMat = at(stats().skinInf.hairMaterials, skin.currentHair);
      shopHeroMeshRenderer->materials = {skinMat ? *skinMat : nullptr, hairMat ? *hairMat : nullptr,
                                         outfit->mat};
    }
    if (auto animator = hero->getComponent<Animator>()) animator->speed = 0.3f;
    show(hero, true);
  }

  frameCell(skinColorBorder, skinColorCells, skin.currentSkin);
  frameCell(hairColorBorder, hairColorCells, skin.currentHair);

  setText(clothPageStatusText,
          std::to_string(clothPageIndex) + "/" + std::to_string(clothPageIndexMax));
  show(clothPageBackBut, clothPageIndex != 1);
  show(clothPageNextBut, clothPageIndex != clothPageIndexMax);

  bool framed = false;
  for (int s = 0; s < kSlotsPerPage; ++s) {
    button* slot = at(clothBut, s);
    if (!slot) continue;
    const int i = (clothPageIndex - 1) * kSlotsPerPage + s;
    const cloth* outfit = at(table, i);
    if (!outfit) {
      show(&slot->object(), false);
      continue;
    }
    Object* priceTag = child(&slot->object(), 0);
    if (Object* label = child(priceTag, 0))
      setText(label->getComponent<Text>().get(), std::to_string(outfit->price));
    if (auto image = slot->object().getComponent<Image>()) image->sprite = outfit->image;
    if (outfit->purchased) {
      show(priceTag, false);
      enableSlot(*this, *slot, true);
    } else {
      show(priceTag, true);
      enableSlot(*this, *slot, stats().coinCount >= outfit->price);
    }
    show(&slot->object(), true);
    if (i == skin.currentCloth) {
      if (clothBorder)
        if (auto r = slot->object().getComponent<RectTransform>())
          clothBorder->anchoredPosition = r->anchoredPosition;
      show(clothBorder, true);
      framed = true;
    }
  }
  if (!framed) show(clothBorder, false);
}

void menuManager::clothPageBack() {
  if (clothPageIndex <= 1) return;
  playEffect(*this, kClick);
  clothPageIndex -= 1;
  updatePage(kWardrobePage);
}

void menuManager::clothPageNext() {
  if (clothPageIndex >= clothPageIndexMax) return;
  playEffect(*this, kClick);
  clothPageIndex += 1;
  updatePage(kWardrobePage);
}

void menuManager::clothButtonPressed(int buttonNumber) {
  statsData& s = stats();
  const int i = buttonNumber + clothPageIndex * kSlotsPerPage - kSlotsPerPage;
  // A slot number outside the page, or a slot past the table's end, holds no outfit.
  cloth* outfit = buttonNumber >= 0 && buttonNumber < kSlotsPerPage ? at(clothes(), i) : nullptr;
  if (outfit && outfit->purchased) {
    playEffect(*this, kClick);
    s.skinInf.currentCloth = i;
    settings().setInt("currentCloth", i);
  } else if (outfit && outfit->price >= 0 && s.coinCount >= outfit->price) {
    playEffect(*this, kCoin);
    s.coinCount -= outfit->price;
    outfit->purchased = true;
    s.skinInf.currentCloth = i;  // a bought outfit is worn at once
    const std::string key = "clothPurchased" + std::to_string(i);
    settings().setInts({{"coinCount", s.coinCount}, {key, 1}, {"currentCloth", i}});
  }
  updateMenuBar();
  updatePage(kWardrobePage);
}

void menuManager::changeSkinMaterial(int numberSkin) {
  playEffect(*this, kClick);
  // A colour button past the table would dress the hero in nothing.
  if (!at(stats().skinInf.skinMaterials, numberSkin)) return;
  stats().skinInf.currentSkin = numberSkin;
  settings().setInt("currentSkin", numberSkin);
  updatePage(kWardrobePage);
}

void menuManager::changeHairMaterial(int numberHair) {
  playEffect(*this, kClick);
  if (!at(stats().skinInf.hairMaterials, numberHair)) return;
  stats().skinInf.currentHair = numberHair;
  settings().setInt("currentHair", numberHair);
  updatePage(kWardrobePage);
}

}  // namespace rf
