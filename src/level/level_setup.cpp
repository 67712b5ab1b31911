// Setting a jump position up: the landing zone, the coin, a fresh hero copy and the camera's
// targets; the free mode's position buttons; the settings applied at start-up.
#include <cmath>

#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "level/coin.h"
#include "level/level_manager.h"
#include "level/level_widgets.h"
#include "platform/rendering.h"
#include "platform/time.h"
#include "scenery/audio_effects.h"
#include "tutorial/jump_helper.h"
#include "ui/button.h"

namespace rf {

using namespace level;

namespace level {

void playEffect(levelManager& m, int clip, float volume) {
  if (m.audioSources.size() > 0 && m.audioSources[0]) m.audioSources[0]->playClip(clip, volume);
}

void turnStanceImage(levelManager& m, float z) {
  if (!m.swapStanceButton || !m.swapStanceButton->swapSpriteGraphics) return;
  if (RectTransform* r = rect(&m.swapStanceButton->swapSpriteGraphics->object())) r->zRotation = z;
}

Object* gameSpeedButton(const levelManager& m) {
  return m.gameSpeedButText ? m.gameSpeedButText->object().parent() : nullptr;
}

void showChoiceButtons(levelManager& m, bool on) {
  show(m.swapStanceButton, on);
  show(m.swapFlipSideButton, on);
  show(m.swapFirstFlipButton, on);
  show(m.swapTwoFlipButton, on);
}

void showFreeModeButtons(levelManager& m, bool on) {
  show(m.backPosBut, on);
  show(m.nextPosBut, on);
  show(gameSpeedButton(m), on);
}

// Reads entry 0 without a check, so the table must not be empty. It sets up the pairing of "left"
// with -1 and "right" with 1.
bool faceFirstPosition(levelManager& m) {
  const bool right = positions()[0].direction == positionDirection::right;
  m.currentStartDirection = right ? "left" : "right";
  m.currentFlipDirection = right ? -1.0f : 1.0f;
  return right;
}

// Both indices must already lie inside the table. They are passed in, so it does not matter
// whether the caller stores the new position before or after this call.
void changePosition(levelManager& m, int from, int to) {
  const levelPositions& o = positions()[static_cast<size_t>(from)];
  const levelPositions& n = positions()[static_cast<size_t>(to)];
  if (positionChangeSwaps(o, n)) {
    const bool wasRight = m.currentStartDirection == "right";
    if (m.swapStanceButton) m.swapStanceButton->swapSprite(wasRight ? 0 : 1);
    m.currentStartDirection = wasRight ? "left" : "right";
    // Turned together with the start direction, so the pairing made by faceFirstPosition survives
    // every swap.
    m.currentFlipDirection = m.currentFlipDirection < 0 ? 1.0f : -1.0f;
  }
  // Runs even without a swap: stances 2 and 3 show the image upside down, except at a horizontal
  // bar, where it stands upright.
  const bool handStand = m.numberStance == 2 || m.numberStance == 3;
  turnStanceImage(m, !n.isHorizontalBar && handStand ? 180.0f : 0.0f);
}

}  // namespace level

// Starts one attempt at currentLevelPosition. The zone is placed before the hero is made, because
// instanceHero aims the camera from the end lines; the facing must also be settled by then, since
// the new hero copies it.
void levelManager::setLevel() {
  const levelPositions& p = positions()[static_cast<size_t>(currentLevelPosition)];
  if (flipRecorder::instance && flipRecorder::instance->isRecording)
    flipRecorder::instance->stopRecording();
  for (auto& e : endPatricle)
    if (e) e->clear();

  if (!inJumpHelp) {
    time().setTimeScale(gameSpeedFactor * 1.25f);
    show(jumpButton, true);
    showChoiceButtons(*this, true);
    show(firstFlipButton, false);
    show(twoFlipButton, false);
    if (freeMode()) showFreeModeButtons(*this, true);
    show(pauseButton, true);
    if (flipRecorded) show(recordedBut, true);
  } else if (jumpHelper::instance) {
    // The tutorial shows its own controls. At the start-up's set-up its object is not active
    // yet, so it is not there; it starts at step 0 when the start-up activates it.
    jumpHelper::instance->resetHelper();
  }

  setBlur(false);
  show(fallPage, false);
  show(pausePage, false);
  show(gamePage, false);

  // While the flag is set the zone and coin stay where they were. A landing inside the zone clears
  // it, so the next position gets a zone of its own.
  if (!dontUpdateEndPosition) {
    const Vec3 left = p.endPositions.leftPosition;
    const Vec3 right = p.endPositions.rightPosition;
    // The zone takes a share of the platform: ends at 10 and 20 with a factor of 0.5 give a width
    // of 5. A result below 1 becomes 0.8, so a factor of 0.09 there gives 0.8, not 0.9.
    float width = strickRangeFactor * std::fabs(std::fabs(right.x) - std::fabs(left.x));
    if (width < 1) width = 0.8f;
    rangeEndPositions = width;
    // The width is taken off the right limit so that the second line does not pass the platform's
    // end: with ends 10 and 20 and width 5, xMin lies between 10 and 15.
    xMin = random().range(left.x, right.x - width);
    if (endLine0) endLine0->setPosition({xMin, left.y, left.z});
    if (endLine1) endLine1->setPosition({xMin + width, right.y, right.z});
    show(levelCoinObject, false);
    if (!inJumpHelp && levelCoinObject && endLine0 && endLine1) {
      // The coin hangs over a point 30 to 80 percent of the way to the zone's far line. From x -2
      // and height 10 to a line at x -12 and height 0, r = 0.5 gives x -7 and height 5, before the
      // lift is added.
      const float r = random().range(0.3f, 0.8f);
      const Vec3 end =
          p.point.x < endLine1->position().x ? endLine1->position() : endLine0->position();
      const float lift = random().range(p.dontRotate ? 3.0f : 1.5f, 4.0f);
      levelCoinObject->transform().setPosition(
          {p.point.x - r * (std::fabs(end.x) - std::fabs(p.point.x)),
           p.point.y - r * (p.point.y - end.y) + lift, p.point.z});
      show(levelCoinObject, true);
      // Free mode has no zone to hit, so its marks and the coin are hidden again. The lines keep
      // their new positions, which the camera target still needs.
      if (freeMode()) {
        for (auto& e : endPatricle) show(e, false);
        if (endLine0) show(&endLine0->object(), false);
        if (endLine1) show(&endLine1->object(), false);
        show(levelCoinObject, false);
      }
    }
  }

  instanceHero(p.point);
  show(gamePage, true);
}

// Steps through the table as a ring: with four positions, next from 3 goes to 0 and previous from
// 0 goes to 3. The facing changes before setLevel, which builds the hero from it.
void levelManager::changeLevelPosition(bool next) {
  playEffect(*this, 7);
  const int o = currentLevelPosition;
  const int n = static_cast<int>(positions().size());
  int to;
  if (next)
    to = o >= n - 1 ? 0 : o + 1;
  else
    to = o < 1 ? n - 1 : o - 1;
  changePosition(*this, o, to);
  currentLevelPosition = to;
  setLevel();
}

// Replaces the current hero with a new copy of the template. Without a template the old hero is
// still removed and both references stay empty.
void levelManager::instanceHero(Vec3 startInstancePoint) {
  const levelPositions& p = positions()[static_cast<size_t>(currentLevelPosition)];
  if (currentFlipController) {
    // The hero detaches its ragdoll body when it starts, so the body goes on its own.
    destroy(&currentFlipController->object());
    if (currentRagdollObject) destroy(currentRagdollObject.get());
  }
  currentFlipController.reset();
  currentRagdollObject.reset();
  if (!flipHero) return;
  // An attempt is a function of its button times only: its steps are counted from its start,
  // not from wherever the steps of the earlier attempts (and of the menu) happened to fall.
  time().restartSteps();

  Object* copy = instantiate(*flipHero);
  // Taken before the copy is activated, while the body is still its first child; once detached it
  // could not be found this way, and the next attempt could not destroy it.
  currentRagdollObject = child(copy, 0);
  currentFlipController = copy->getComponent<flipController>();
  // The facing, the position's rules and the play options are all filled in before setActive
  // below.
  if (flipController* hero = currentFlipController.get()) {
    hero->startDirection = currentStartDirection;
    hero->flipDirection = currentFlipDirection;
    hero->isHorizontalbar = p.isHorizontalBar;
    hero->dontRotate = p.dontRotate;
    hero->setup(startInstancePoint,
                p.direction == positionDirection::right ? "rightSide" : "leftSide", heroHandStay);
    preparePlayOptions(*hero);
  }
  copy->setActive(true);

  if (cameraController* cam = followCamera()) {
    cam->targetOffset.z = p.zOffset;
    if (endLine0 && endLine1) {
      const Vec3 e0 = endLine0->position();
      const float x1 = endLine1->position().x;
      // The x is the magnitude of the zone's middle: lines at -12 and -10 give |-12 + 2 * 0.5| =
      // 11.
      cam->endPositionTarget = {std::fabs(e0.x + std::fabs(std::fabs(x1) - std::fabs(e0.x)) * 0.5f),
                                e0.y, 0};
    }
    if (currentFlipController && currentFlipController->transformPart.size() > 1)
      cam->target = currentFlipController->transformPart[1];
  }
}

// Dresses the template, not the hero in play, so an outfit shows on the copies instanceHero makes
// afterwards.
void levelManager::setCloth() {
  const skinInfo& skin = stats().skinInf;
  auto at = [](const auto& table, int i) {
    return i >= 0 && static_cast<size_t>(i) < table.size();
  };
  // Stored indices are kept inside their tables by the start-up load; a level started without
  // the tables (no globalManager in its scene) keeps the template's own outfit.
  if (!at(skin.skinMaterials, skin.currentSkin) || !at(skin.hairMaterials, skin.currentHair) ||
      !at(skin.clothes, skin.currentCloth))
    return;
  const cloth& outfit = skin.clothes[static_cast<size_t>(skin.currentCloth)];
  // The template carries two meshes, its second child and the first child of its ragdoll body;
  // both get the same outfit, and one that is absent is skipped.
  for (Object* meshObject : {child(flipHero, 1), child(child(flipHero, 0), 0)}) {
    auto mesh = meshObject ? meshObject->getComponent<SkinnedMeshRenderer>() : nullptr;
    if (!mesh) continue;
    mesh->materials = {skin.skinMaterials[static_cast<size_t>(skin.currentSkin)],
                       skin.hairMaterials[static_cast<size_t>(skin.currentHair)], outfit.mat};
    mesh->sharedMesh = outfit.mesh;
  }
}

// Only the exact text "9/18" widens the canvas; with another ratio the scene's own reference
// resolution stays.
void levelManager::screenOptimize() {
  if (gameSettings().screenAspectRatio == "9/18" && mainCanvasScaler)
    mainCanvasScaler->referenceResolution = {2200, 1080};
}

void levelManager::muteAudioSources() {
  const settingsInfo& gs = gameSettings();
  // The source at index 2 follows the music setting and the rest follow the effects setting, so
  // the order of the scene's list matters.
  for (size_t i = 0; i < audioSources.size(); ++i)
    if (audioSources[i]) audioSources[i]->setMute(i == 2 ? gs.muteMusic : gs.muteAudioEffects);
}

// Low quality switches the fog off; other qualities leave the render settings as they are and do
// not switch it back on.
void levelManager::setGraphicSettings() {
  if (gameSettings().glQuality == graphicQuality::low) renderSettings().fog = false;
}

}  // namespace rf
