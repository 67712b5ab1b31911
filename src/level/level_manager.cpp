// The driver's life: what scene bindings may call, what its scene must hold, the start-up, and
// its per-step and per-frame work.
#include "level/level_manager.h"

#include <charconv>
#include <string_view>

#include <string>

#include "ghost/ghost_keeper.h"
#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "level/coin.h"
#include "level/level_widgets.h"
#include "platform/content.h"
#include "platform/rendering.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "scenery/audio_effects.h"
#include "ui/button.h"
#include "ui/local_text.h"

namespace rf {

using namespace level;

levelManager::levelManager() {
  // The names scene bindings use.
  registerMethod("setJump", &levelManager::setJump);
  registerMethod("touchJumpButton", &levelManager::touchJumpButton);
  registerMethod("touchFirstFlipButton", &levelManager::touchFirstFlipButton);
  registerMethod("touchTwoFlipButton", &levelManager::touchTwoFlipButton);
  registerMethod("swapStance", &levelManager::swapStance);
  registerMethod("swapFlipDirection", &levelManager::swapFlipDirection);
  registerMethod("swapFlipBut", &levelManager::swapFlipBut);
  registerMethod("swapTwoFlipBut", &levelManager::swapTwoFlipBut);
  registerMethod("changeLevelPosition", &levelManager::changeLevelPosition);
  registerMethod("pauseOn", &levelManager::pauseOn);
  registerMethod("pauseOff", &levelManager::pauseOff);
  registerMethod("retryLevel", &levelManager::retryLevel);
  registerMethod("home", &levelManager::home);
  registerMethod("changeGameSpeed", &levelManager::changeGameSpeed);
  registerMethod("showRecordedFlip", &levelManager::showRecordedFlip);
  registerMethod("showRewardVideo", &levelManager::showRewardVideo);
  registerMethod("rewardUser", &levelManager::rewardUser);
  registerMethod("gamePageOn", &levelManager::gamePageOn);
  registerMethod("bloodDisable", &levelManager::bloodDisable);
}

namespace {

bool hasRect(Object* o) { return o && o->getComponent<RectTransform>(); }

// The scene objects the driver uses without a case for their absence. A level scene that lacks
// one is refused when it loads, with the field named, rather than failing in the middle of play.
void refuseIncompleteScene(levelManager& m, Fields& f) {
  auto need = [&f](bool present, const std::string& what) {
    if (present) return;
    // Reading the entry's type once more places the message at the driver's entry, not at
    // whichever field happened to be read last.
    std::string type;
    f.field("type", type);
    f.fail("the level driver needs " + what, ContentErrorKind::MissingKey);
  };
  auto each = [&](const auto& refs, const char* name) {
    for (size_t i = 0; i < refs.size(); ++i)
      need(static_cast<bool>(refs[i]), std::string(name) + std::to_string(i));
  };
  need(static_cast<bool>(m.flipHero), "flipHero (the hero template)");
  if (m.flipHero) {
    Object* ragdoll = child(m.flipHero, 0);
    need(m.flipHero->getComponent<flipController>() != nullptr, "a flipController on flipHero");
    need(ragdoll != nullptr, "flipHero's ragdoll as its child 0");
    need(child(m.flipHero, 1) && child(m.flipHero, 1)->getComponent<SkinnedMeshRenderer>(),
         "a skinned mesh on flipHero's child 1");
    need(child(ragdoll, 0) && child(ragdoll, 0)->getComponent<SkinnedMeshRenderer>(),
         "a skinned mesh on child 0 of flipHero's ragdoll");
  }
  need(static_cast<bool>(m.gamePage), "gamePage");
  need(static_cast<bool>(m.fallPage), "fallPage");
  for (size_t i = 1; m.fallPage && i <= 6; ++i)
    need(hasRect(child(m.fallPage, i)), "a UI child " + std::to_string(i) + " of fallPage");
  need(static_cast<bool>(m.pausePage), "pausePage");
  for (size_t i : {0, 4, 5, 6})
    if (m.pausePage)
      need(hasRect(child(m.pausePage, i)), "a UI child " + std::to_string(i) + " of pausePage");
  need(static_cast<bool>(m.jumpButton), "jumpButton");
  need(static_cast<bool>(m.coinParticle), "coinParticle");
  need(static_cast<bool>(m.pauseButton), "pauseButton");
  need(static_cast<bool>(m.endLine0), "endLine0");
  need(static_cast<bool>(m.endLine1), "endLine1");
  need(m.endPatricle.size() == 2, "two endPatricle effects");
  each(m.endPatricle, "endPatricle");
  need(static_cast<bool>(m.scoreText), "scoreText");
  need(static_cast<bool>(m.coinCountText), "coinCountText");
  need(static_cast<bool>(m.levelCoinObject), "levelCoinObject");
  need(m.audioSources.size() == 3, "three audioSources (effects, effects, music)");
  each(m.audioSources, "audioSources");
  need(static_cast<bool>(m.loadImage), "loadImage");
  need(m.gameSpeedButText && m.gameSpeedButText->object().parent(),
       "gameSpeedButText, the label of the game-speed button");
  need(static_cast<bool>(m.mainCanvasScaler), "mainCanvasScaler");
  need(static_cast<bool>(m.fallPage_coinText), "fallPage_coinText");
  need(static_cast<bool>(m.endPage_scoreText), "endPage_scoreText");
  need(static_cast<bool>(m.endPage_bestScoreText), "endPage_bestScoreText");
  need(static_cast<bool>(m.fallPage_coinIcon), "fallPage_coinIcon");
  need(static_cast<bool>(m.pausePage_coinText), "pausePage_coinText");
  need(static_cast<bool>(m.pausePage_scoreText), "pausePage_scoreText");
  need(static_cast<bool>(m.pausePage_bestScoreText), "pausePage_bestScoreText");
  need(static_cast<bool>(m.pausePage_coinIcon), "pausePage_coinIcon");
  need(m.jumpInfoText.size() == 3, "three jumpInfoText lines");
  each(m.jumpInfoText, "jumpInfoText");
  need(static_cast<bool>(m.backPosBut), "backPosBut");
  need(static_cast<bool>(m.nextPosBut), "nextPosBut");
  need(static_cast<bool>(m.recordedBut), "recordedBut");
  need(static_cast<bool>(m.swapStanceButton), "swapStanceButton");
  if (m.swapStanceButton)
    need(m.swapStanceButton->swapSpriteGraphics &&
             m.swapStanceButton->swapSpriteGraphics->object().getComponent<RectTransform>(),
         "a UI swap image on swapStanceButton (its turn shows a hand stand)");
  need(static_cast<bool>(m.swapFlipSideButton), "swapFlipSideButton");
  if (m.swapFlipSideButton)
    need(hasRect(child(m.swapFlipSideButton, 1)), "a UI child 1 of swapFlipSideButton");
  for (auto* b : {&m.swapFirstFlipButton, &m.swapTwoFlipButton}) {
    const char* name = b == &m.swapFirstFlipButton ? "swapFirstFlipButton" : "swapTwoFlipButton";
    need(static_cast<bool>(*b), name);
    if (*b) {
      need(hasRect(child(*b, 1)), std::string("the trick icon as UI child 1 of ") + name);
      need(child(*b, 2) != nullptr, std::string("the choice indicator as child 2 of ") + name);
    }
  }
  for (auto* b : {&m.firstFlipButton, &m.twoFlipButton}) {
    const char* name = b == &m.firstFlipButton ? "firstFlipButton" : "twoFlipButton";
    need(static_cast<bool>(*b), name);
    if (*b) need(hasRect(child(*b, 1)), std::string("the trick icon as UI child 1 of ") + name);
  }
}

}  // namespace

void levelManager::describe(Fields& f) {
  RF_FIELDS(f, flipHero, gamePage, fallPage, pausePage, jumpButton, coinParticle, pauseButton,
            endLine0, endLine1, endPatricle, scoreText, coinCountText, levelCoinObject,
            audioSources, loadImage, gameSpeedButText, jumpHelperLocal, mainCanvasScaler,
            fallPage_coinText, endPage_scoreText, endPage_bestScoreText, fallPage_coinIcon,
            pausePage_coinText, pausePage_scoreText, pausePage_bestScoreText, pausePage_coinIcon,
            jumpInfoText, backPosBut, nextPosBut, recordedBut, swapStanceButton, swapFlipSideButton,
            swapFirstFlipButton, swapTwoFlipButton, firstFlipButton, twoFlipButton,
            currentFlipController, currentRagdollObject, currentLevelPosition,
            currentStartDirection, currentFlipDirection, score, coinCount, hideLoadImage,
            showLoadImage, gameSpeedFactor, inJumpHelp, strickRangeFactor, dontUpdateEndPosition,
            rangeEndPositions, xMin, flipRecorded, prevCameraTargetOffset, prevEndPositionTarget,
            startScaleTime, flipScore, coinActiveOn, numberStance, heroHandStay, isFrontSide,
            firstFlip, twoFlip);
  RF_FIELDS(f, landingFeedbackText, fallPage_landingFeedbackText);
  if (f.loading()) refuseIncompleteScene(*this, f);
}

void levelManager::awake() {
  currentLevelManager = this;
  const std::string trickLine =
      localWords("level.trickPoints", "<color=#ff1a66>技巧</color> + {0} 分");
  const size_t points = trickLine.find("{0}");
  trickLinePrefix = trickLine.substr(0, points);
  trickLineSuffix = points == std::string::npos ? std::string() : trickLine.substr(points + 3);
  // The level's speed is in force from its first frame on (start() runs within that frame,
  // after its length in game time is taken), so that the game time of the level's frames, and
  // with it the step a press falls on, is the same at every frame rate.
  time().setTimeScale(gameSpeedFactor * 1.25f);
}

void levelManager::onDisable() {
  if (currentLevelManager == this) currentLevelManager.reset();
}

void levelManager::start() {
  // Every set-up indexes the table; a scene without one cannot be played at all.
  if (positions().empty())
    throw ContentError(ContentErrorKind::MissingKey, "scenes/" + world().sceneName() + ".json",
                       object().path(),
                       "the level has no jump positions: it needs a levelPositionConfig with at "
                       "least one entry in levelPositionsInfo");

  settingsInfo& gs = gameSettings();
  if (jumpHelperLocal && !gs.jumpHelpCompleted) {
    inJumpHelp = true;
    gs.jumpHelpCompleted = true;  // stored by the menu when the tutorial ends
  }
  time().setTimeScale(gameSpeedFactor * 1.25f);

  faceFirstPosition(*this);
  setText(scoreText, "0");
  setText(coinCountText, "0");
  twoFlip = kNoSecondFlip;

  if (freeMode()) {
    show(scoreText, false);
    show(coinCountText, false);
    showFreeModeButtons(*this, true);
  }

  if (auto* hero = flipHero ? flipHero->getComponent<flipController>().get() : nullptr) {
    hero->speedFlip.assign(6, 0.0f);
    for (int i = 0; i < 6; ++i)
      if (const flipInfo* t = trick(i)) hero->speedFlip[static_cast<size_t>(i)] = t->speed;
  }

  int unlocked = 0;
  for (int i = 1; i < static_cast<int>(stats().flips.size()); ++i) {
    if (!trick(i)->unlocked) continue;
    if (++unlocked > 1) continue;
    twoFlip = i;
    if (i == 3 || i == 5)
      if (RectTransform* icon = rect(child(swapTwoFlipButton, 1))) icon->sizeDelta = {150, 150};
  }
  if (unlocked == 0) {
    if (swapTwoFlipButton) {
      // The widget applies `interactable` when it is enabled; it is enabled already.
      swapTwoFlipButton->interactable = false;
      swapTwoFlipButton->setActive(false);
    }
    show(child(swapFirstFlipButton, 2), false);
    show(child(swapTwoFlipButton, 2), false);
  } else {
    if (unlocked == 1) {
      show(child(swapFirstFlipButton, 2), false);
      show(child(swapTwoFlipButton, 2), false);
    }
    if (swapTwoFlipButton) swapTwoFlipButton->swapSprite(trick(twoFlip)->icon);
  }

  showChoiceButtons(*this, true);
  show(firstFlipButton, false);
  show(twoFlipButton, false);

  stats().mathes += 1;
  settings().setInt("stats_mathes", stats().mathes);

  setCloth();
  ghostKeeper::attachTo(*this);
  setLevel();

  show(loadImage, true);
  muteAudioSources();
  setGraphicSettings();
  screenOptimize();
  applyPlayOptions();
  hideLoadImage = true;

  if (inJumpHelp) {
    for (auto* b : {&swapStanceButton, &swapFlipSideButton, &swapFirstFlipButton,
                    &swapTwoFlipButton, &firstFlipButton, &twoFlipButton, &jumpButton})
      show(*b, false);
    show(scoreText, false);
    show(coinCountText, false);
    showFreeModeButtons(*this, false);
    show(jumpHelperLocal, true);
    show(pauseButton, false);
    inJumpHelp = true;
  }
}

// Trick points count on the fixed step, so that what a held trick earns depends on game time
// only, never on the frame rate.
void levelManager::fixedUpdate() {
  if (!currentFlipController || currentFlipController->currentFlip > 10) return;
  if (freeMode() || inJumpHelp) return;
  flipScore +=
      time().fixedDeltaTime() * static_cast<float>(currentFlipController->currentFlip + 1) * 10.0f;
  // Written in place into the label's own text, which keeps its capacity: the steps of a flip
  // allocate nothing.
  Text* line = jumpInfoText[0].get();
  if (!line) return;
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<int>(flipScore));
  std::string& text = line->text;
  text.assign(trickLinePrefix);
  text.append(digits, end);
  text.append(trickLineSuffix);
}

// The loading overlay only shows: it fades per frame, in game time (it waits while paused).
void levelManager::update() {
  if (!loadImage) return;
  const float dt = time().deltaTime();
  Color& c = loadImage->color;
  if (hideLoadImage) {
    if (c.a > 0.001f) {
      c.a -= 2 * dt;
    } else {
      c.a = 0;
      show(loadImage, false);
      hideLoadImage = false;
    }
  }
  if (showLoadImage) {
    if (c.a < 0.999f) {
      c.a += 2 * dt;
    } else {
      c.a = 1;
      showLoadImage = false;
      world().loadScene(0);
    }
  }
}

cameraController* levelManager::followCamera() const {
  if (cameraController::activeCamera) return cameraController::activeCamera.get();
  // Before the camera's first frame its static is not set yet.
  Ref<Object> cam = world().findWithTag("MainCamera");
  return cam ? cam->getComponent<cameraController>().get() : nullptr;
}

void levelManager::setBlur(bool on) {
  Ref<Object> cam = world().findWithTag("MainCamera");
  if (!cam) return;
  // Reduced motion: the pages open over a sharp picture.
  if (auto c = cam->getComponent<Camera>()) c->blur = on && !gameSettings().reducedMotion;
}

}  // namespace rf
