// The level page's actions: browsing the levels, unlocking one through a rewarded video,
// starting it, and the game mode and day time it is played with.
#include <string>

#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/settings_store.h"
#include "scenery/audio_effects.h"
#include "services/open_ad.h"
#include "ui/button.h"

namespace rf {

using namespace menu;

namespace {
constexpr int kLevelPage = 0;
}  // namespace

void menuManager::changeCurrentLevel(bool next) {
  playEffect(*this, kClick);
  // The page hides the buttons at the table's ends; a press that still arrives from there
  // leaves the selection where it is.
  const int to = globalManager::currentLevel + (next ? 1 : -1);
  if (at(levels(), to)) globalManager::currentLevel = to;
  updatePage(kLevelPage);
}

void menuManager::loadLevel() {
  playEffect(*this, kClick);
  show(loadImage, true);
  showLoadImage = true;
}

// The unlock button is active only while the coins reach the level's price; the price itself
// is never taken. The host answers a watched video with UnLockLevel.
void menuManager::buyLevel() {
  OpenAD::Instance().ADVideo("JavaUnLockLevel", [this] { UnLockLevel(); });
}

void menuManager::UnLockLevel() {
  levelInfo* level = at(levels(), globalManager::currentLevel);
  playEffect(*this, kCoin);
  if (!level) return;
  level->unlocked = true;
  settings().setInt("levelUnlocked" + std::to_string(globalManager::currentLevel), 1);
  updatePage(kLevelPage);
}

void menuManager::changeGameMode(int gameModeNumber) {
  playEffect(*this, kClick);
  if (gameModeNumber != 0 && gameModeNumber != 1) return;
  const bool free = gameModeNumber == 1;
  globalManager::gameMode =
      free ? globalManager::gameModeInfo::free : globalManager::gameModeInfo::arcade;
  // The chosen mode's button shows pressed and takes no touches. The mode is not stored.
  if (arcadeModeBut) arcadeModeBut->setActive(free);
  if (freeModeBut) freeModeBut->setActive(!free);
}

void menuManager::changeDayTime() {
  playEffect(*this, kClick);
  globalManager::dayTimeNumber = globalManager::dayTimeNumber != 0 ? 0 : 1;
  settings().setInt("dayTimeNumber", globalManager::dayTimeNumber);
  updatePage(kLevelPage);
}

}  // namespace rf
