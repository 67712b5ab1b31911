// Placeholder until the level driver lands.
#include "level/level_manager.h"

#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "level/coin.h"
#include "scenery/audio_effects.h"
#include "ui/button.h"

namespace rf {

levelManager::levelManager() {}

void levelManager::describe(Fields& f) {
  RF_FIELDS(f, flipHero, gamePage, fallPage, pausePage, jumpButton, coinParticle, pauseButton,
            endLine0, endLine1, endPatricle, scoreText, coinCountText, levelCoinObject,
            audioSources, loadImage, gameSpeedButText, jumpHelperLocal, mainCanvasScaler,
            fallPage_coinText, endPage_scoreText, endPage_bestScoreText, fallPage_coinIcon,
            pausePage_coinText, pausePage_scoreText, pausePage_bestScoreText, pausePage_coinIcon,
            jumpInfoText, backPosBut, nextPosBut, recordedBut, swapStanceButton,
            swapFlipSideButton, swapFirstFlipButton, swapTwoFlipButton, firstFlipButton,
            twoFlipButton, currentFlipController, currentRagdollObject, currentLevelPosition,
            currentStartDirection, currentFlipDirection, score, coinCount, hideLoadImage,
            showLoadImage, gameSpeedFactor, inJumpHelp, strickRangeFactor, dontUpdateEndPosition,
            rangeEndPositions, xMin, flipRecorded, prevCameraTargetOffset, prevEndPositionTarget,
            startScaleTime, flipScore, coinActiveOn, numberStance, heroHandStay, isFrontSide,
            firstFlip, twoFlip);
}

void levelManager::awake() { currentLevelManager = this; }
void levelManager::start() {}
void levelManager::onDisable() {
  if (currentLevelManager == this) currentLevelManager.reset();
}
void levelManager::fixedUpdate() {}
void levelManager::update() {}
void levelManager::setLevel() {}
void levelManager::changeLevelPosition(bool) {}
void levelManager::instanceHero(Vec3) {}
void levelManager::setCloth() {}
void levelManager::screenOptimize() {}
void levelManager::muteAudioSources() {}
void levelManager::setGraphicSettings() {}
void levelManager::setJump() {}
void levelManager::touchFirstFlipButton(bool) {}
void levelManager::touchTwoFlipButton(bool) {}
void levelManager::jumpButtonOff() {}
void levelManager::flipButtonsOff() {}
void levelManager::swapStance() {}
void levelManager::swapFlipDirection() {}
void levelManager::swapFlipBut() {}
void levelManager::swapTwoFlipBut() {}
void levelManager::heroLanding(Vec3, Vec3, int, float, float) {}
void levelManager::fallOn() {}
void levelManager::clearJumpInfo() {}
void levelManager::getCoin() {}
void levelManager::showFallPage() {}
void levelManager::pauseOn() {}
void levelManager::pauseOff() {}
void levelManager::retryLevel() {}
void levelManager::home() {}
void levelManager::changeGameSpeed() {}
void levelManager::showRecordedFlip() {}
void levelManager::showRecordedFlipStop() {}
void levelManager::showRewardVideo() {}
void levelManager::rewardUser() {}
void levelManager::alignCoinCountTxt(Text*, RectTransform*) {}
void levelManager::gamePageOn() {}
void levelManager::bloodDisable() {}
cameraController* levelManager::followCamera() const { return nullptr; }
void levelManager::setBlur(bool) {}

}  // namespace rf
