// The driver's side of the input: the jump button, the two flip buttons in the air, and the
// choices made while the hero waits at the start (stance, flip side, the tricks of the buttons).
#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "level/landing_feedback.h"
#include "level/level_manager.h"
#include "level/level_widgets.h"
#include "platform/settings_store.h"
#include "tutorial/jump_helper.h"
#include "ui/button.h"

namespace rf {

using namespace level;

namespace {

// Shows trick n on a button: its swap image takes the trick's icon, its icon (child 1) the size.
void showTrick(button* b, int n) {
  const flipInfo* t = trick(n);
  if (!b || !t) return;
  b->swapSprite(t->icon);
  if (RectTransform* icon = rect(child(&b->object(), 1)))
    icon->sizeDelta = {trickIconSize(n), trickIconSize(n)};
}

// The next trick after `current` (wrapping from 5 to 0) that is unlocked and not `taken`;
// `current` itself when none is.
int nextFreeTrick(int current, int taken) {
  int n = current;
  for (int step = 0; step < 6; ++step) {
    n = n >= 5 ? 0 : n + 1;
    const flipInfo* t = trick(n);
    if (t && t->unlocked && n != taken) return n;
  }
  return n;
}

std::string turnedAround(const std::string& direction) {
  return direction == "right" ? "left" : "right";
}

}  // namespace

void levelManager::setJump() {
  flipController* hero = currentFlipController.get();
  if (!hero) return;
  // The press that starts a jump is the one that finds the choices still shown; its release and
  // later touches only reach the hero.
  if (shown(swapStanceButton) && !inJumpHelp) {
    clearLandingFeedback(*this);
    if (freeMode()) showFreeModeButtons(*this, false);
    showChoiceButtons(*this, false);
    show(recordedBut, false);
    show(firstFlipButton, true);
    if (twoFlip <= 5) {
      show(twoFlipButton, true);
      showTrick(twoFlipButton, twoFlip);
    }
    showTrick(firstFlipButton, firstFlip);
    if (cameraController* cam = followCamera()) {
      prevCameraTargetOffset = cam->targetOffset;
      prevEndPositionTarget = cam->endPositionTarget;
    }
    stats().jumps += 1;
    settings().setInt("stats_jumps", stats().jumps);
    if (gameSettings().captureFlip) {
      flipRecorded = true;
      if (flipRecorder* rec = flipRecorder::instance.get()) {
        const levelPositions& p = positions()[static_cast<size_t>(currentLevelPosition)];
        rec->resizeFrames = p.isHorizontalBar || p.dontRotate;
        rec->record(hero->transformPart);
      }
    }
  }
  if (inJumpHelp && jumpHelper::instance) jumpHelper::instance->setHelpStep(1);
  hero->setJump();
}

// In toggle mode (level_access.cpp) a tap passes on a press and the next one a release; the
// finger's own release passes nothing.
void levelManager::touchFirstFlipButton(bool touchUp) {
  flipController* hero = currentFlipController.get();
  if (!hero) return;
  const std::optional<bool> passed =
      firstFlipHold.touch(touchUp, gameSettings().toggleButtons && !inJumpHelp);
  if (!passed) {
    showHeld(firstFlipButton.get(), firstFlipHold.held());
    return;
  }
  touchUp = *passed;
  if (twoFlipButton) twoFlipButton->setActive(touchUp);
  if (inJumpHelp && jumpHelper::instance) jumpHelper::instance->setHelpStep(2);
  hero->setFlipState(touchUp, firstFlip);
}

void levelManager::touchTwoFlipButton(bool touchUp) {
  flipController* hero = currentFlipController.get();
  if (!hero) return;
  const std::optional<bool> passed =
      twoFlipHold.touch(touchUp, gameSettings().toggleButtons && !inJumpHelp);
  if (!passed) {
    showHeld(twoFlipButton.get(), twoFlipHold.held());
    return;
  }
  touchUp = *passed;
  if (firstFlipButton) firstFlipButton->setActive(touchUp);
  hero->setFlipState(touchUp, twoFlip);
}

void levelManager::jumpButtonOff() {
  show(jumpButton, false);
  if (firstFlipButton) firstFlipButton->setActive(true);
  if (twoFlipButton) twoFlipButton->setActive(true);
}

void levelManager::flipButtonsOff() {
  show(firstFlipButton, false);
  show(twoFlipButton, false);
  // A flip toggled on ends with the jump; the next jump starts with nothing held.
  if (firstFlipHold.held()) showHeld(firstFlipButton.get(), false);
  if (twoFlipHold.held()) showHeld(twoFlipButton.get(), false);
  firstFlipHold.reset();
  twoFlipHold.reset();
}

void levelManager::swapStance() {
  playEffect(*this, 7);
  flipController* hero = currentFlipController.get();
  if (!hero) return;
  const levelPositions& p = positions()[static_cast<size_t>(currentLevelPosition)];
  // On a bar only the facing changes: a hand stand there is the same hang.
  if (p.isHorizontalBar)
    numberStance = numberStance <= 1 ? 0 : 2;
  else
    numberStance = (numberStance + 1) % 4;
  hero->startDirection = turnedAround(hero->startDirection);
  if (swapStanceButton) swapStanceButton->swapSprite(hero->startDirection == "left" ? 0 : 1);
  hero->flipDirection = hero->flipDirection < 0 ? 1.0f : -1.0f;
  if (!p.isHorizontalBar) {
    heroHandStay = numberStance == 2 || numberStance == 3;
    turnStanceImage(*this, heroHandStay ? 180.0f : 0.0f);
  }
  currentStartDirection = hero->startDirection;
  currentFlipDirection = hero->flipDirection;
  hero->setup(hero->rotatePoint, hero->startColliderSide, heroHandStay);
}

void levelManager::swapFlipDirection() {
  playEffect(*this, 7);
  flipController* hero = currentFlipController.get();
  if (!hero) return;
  hero->flipDirection = hero->flipDirection < 0 ? 1.0f : -1.0f;
  if (isFrontSide) {
    if (swapFlipSideButton) swapFlipSideButton->swapSprite(0);
    setAnchored(child(swapFlipSideButton, 1), {-0.79998779f, 0.79998779f});
    isFrontSide = false;
  } else {
    if (swapFlipSideButton) swapFlipSideButton->swapSprite(1);
    setAnchored(child(swapFlipSideButton, 1), {8.0f, 0.79998779f});
    isFrontSide = true;
  }
  currentFlipDirection = hero->flipDirection;
}

void levelManager::swapFlipBut() {
  playEffect(*this, 7);
  const int n = nextFreeTrick(firstFlip, twoFlip);
  if (n == firstFlip) return;
  firstFlip = n;
  showTrick(swapFirstFlipButton, firstFlip);
}

void levelManager::swapTwoFlipBut() {
  playEffect(*this, 7);
  // Without a second trick the button is not touchable; a binding that reaches it anyway must
  // not turn "no second trick" into a trick number.
  if (twoFlip > 5) return;
  const int n = nextFreeTrick(twoFlip, firstFlip);
  if (n == twoFlip) return;
  twoFlip = n;
  showTrick(swapTwoFlipButton, twoFlip);
}

}  // namespace rf
