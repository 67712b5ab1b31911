// The driver's life: what scene bindings may call, the start-up, the cover's fades, pages and
// the menu bar, the level and statistics pages, the total score, the tutorial replay, the
// leaderboard, the privacy policy and quitting.
#include "menu/menu_manager.h"

#include "scenery/audio_effects.h"
#include "ui/button.h"

namespace rf {

menuManager::menuManager() {
  // The names scene bindings and host answers use.
  registerMethod("changePage", &menuManager::changePage);
  registerMethod("changeCurrentLevel", &menuManager::changeCurrentLevel);
  registerMethod("loadLevel", &menuManager::loadLevel);
  registerMethod("buyLevel", &menuManager::buyLevel);
  registerMethod("UnLockLevel", &menuManager::UnLockLevel);
  registerMethod("changeGameMode", &menuManager::changeGameMode);
  registerMethod("changeDayTime", &menuManager::changeDayTime);
  registerMethod("replayTutorial", &menuManager::replayTutorial);
  registerMethod("showLeaderboard", &menuManager::showLeaderboard);
  registerMethod("showPrivacyPolice", &menuManager::showPrivacyPolice);
  registerMethod("jumpPowerMinus", &menuManager::jumpPowerMinus);
  registerMethod("jumpPowerPlus", &menuManager::jumpPowerPlus);
  registerMethod("jumpPowerUpgrade", &menuManager::jumpPowerUpgrade);
  registerMethod("flipSpeedMinus", &menuManager::flipSpeedMinus);
  registerMethod("flipSpeedPlus", &menuManager::flipSpeedPlus);
  registerMethod("flipSpeedUpgrade", &menuManager::flipSpeedUpgrade);
  registerMethod("unlockTrick", &menuManager::unlockTrick);
  registerMethod("clothPageBack", &menuManager::clothPageBack);
  registerMethod("clothPageNext", &menuManager::clothPageNext);
  registerMethod("clothButtonPressed", &menuManager::clothButtonPressed);
  registerMethod("changeSkinMaterial", &menuManager::changeSkinMaterial);
  registerMethod("changeHairMaterial", &menuManager::changeHairMaterial);
  registerMethod("changeAudioMusicState", &menuManager::changeAudioMusicState);
  registerMethod("changeAudioEffectsState", &menuManager::changeAudioEffectsState);
  registerMethod("changeGraphicQuality", &menuManager::changeGraphicQuality);
  registerMethod("changeRecordGameplay", &menuManager::changeRecordGameplay);
  registerMethod("askQuit", &menuManager::askQuit);
  registerMethod("cancelQuit", &menuManager::cancelQuit);
  registerMethod("quitGame", &menuManager::quitGame);
  registerMethod("closeNotice", &menuManager::closeNotice);
}

void menuManager::describe(Fields& f) {
  RF_FIELDS(f, coinCountText, audioSource, audioMusicSource, loadImage, hideLoadImage,
            showLoadImage, mainCanvasScaler, backgroundImage, menuBarButtons, menuPages,
            currentPage, levelNameText, bestScoreLevelText, buyLevelButText, levelNamePanel,
            levelBestScorePanel, arcadeModeBut, freeModeBut, buyLevelBut, nextLevelBut,
            prevLevelBut, levelPanelPreviewImage, playButton, levelIndexCircle, jumpPowerMinusBut,
            jumpPowerPlusBut, jumpPlusBuyBut, flipSpeedMinusBut, flipSpeedPlusBut,
            flipSpeedPlusBuyBut, jumpPowerCells, flipSpeedCells, jumpPowerCellColor,
            flipSpeedCellColor, jumpPowerPriceText, flipSpeedPriceText, statsValues,
            settingMusicText, settingAudioEffectsText, settingsGraphicsQText,
            recordGameplayButText, trickBut, trickButColors, shopHeroMeshRenderer,
            skinColorBorder, hairColorBorder, clothBorder, skinColorCells, hairColorCells,
            clothPageStatusText, clothPageIndex, clothPageIndexMax, clothBut, clothPageBackBut,
            clothPageNextBut, sunImage, moonImage, quitConfirmPage, noticePage, noticeText,
            noticeSaveStatus, noticeCheckIn);
}

void menuManager::awake() { instance = this; }

void menuManager::onDisable() {
  if (instance == this) instance.reset();
}

void menuManager::start() {}
void menuManager::update() {}
void menuManager::changePage(int) {}
void menuManager::updatePage(int) {}
void menuManager::updateMenuBar() {}
void menuManager::calculateTotalScore() {}
void menuManager::replayTutorial() {}
void menuManager::showLeaderboard() {}
void menuManager::showPrivacyPolice() {}
void menuManager::askQuit() {}
void menuManager::cancelQuit() {}
void menuManager::quitGame() {}
void menuManager::refreshLevelPage() {}
void menuManager::refreshStatisticsPage() {}
void menuManager::jumpPowerMinus() {}
void menuManager::jumpPowerPlus() {}
void menuManager::jumpPowerUpgrade() {}
void menuManager::flipSpeedMinus() {}
void menuManager::flipSpeedPlus() {}
void menuManager::flipSpeedUpgrade() {}
void menuManager::unlockTrick(int) {}
void menuManager::refreshUpgradesPage() {}
void menuManager::calculateClothPageMax() {}
void menuManager::clothPageBack() {}
void menuManager::clothPageNext() {}
void menuManager::clothButtonPressed(int) {}
void menuManager::changeSkinMaterial(int) {}
void menuManager::changeHairMaterial(int) {}
void menuManager::refreshWardrobePage() {}
void menuManager::changeCurrentLevel(bool) {}
void menuManager::loadLevel() {}
void menuManager::buyLevel() {}
void menuManager::UnLockLevel() {}
void menuManager::changeGameMode(int) {}
void menuManager::changeDayTime() {}
void menuManager::changeAudioMusicState() {}
void menuManager::changeAudioEffectsState() {}
void menuManager::changeGraphicQuality() {}
void menuManager::changeRecordGameplay() {}
void menuManager::muteAudioSources() {}
void menuManager::setQualityLevel() {}
void menuManager::screenOptimize() {}
void menuManager::refreshSettingsPage() {}
void menuManager::showStartupNotice() {}
void menuManager::checkSaveStatus(float) {}
void menuManager::closeNotice() {}

}  // namespace rf
