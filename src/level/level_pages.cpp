// The level's pages and flow: the loading overlay's ends, the fall page that banks a game, pause
// and resume, retry, home, the free mode's game speed, the replay, and the fall page's offer.
#include <string>
#include <vector>

#include "hero/camera_controller.h"
#include "hero/fall_collision.h"
#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "level/coin.h"
#include "level/landing_feedback.h"
#include "level/level_manager.h"
#include "level/level_widgets.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "scenery/audio_effects.h"
#include "services/ads_manager.h"
#include "services/open_ad.h"
#include "ui/button.h"
#include "ui/local_text.h"

namespace rf {

using namespace level;

namespace {

// The host's rewarded video behind the fall page's offer: it pays out through this driver's
// rewardUser (content/host.json on the desktop), since the advert service of videoAds shows
// nothing.
constexpr const char* kRewardUserVideo = "JavaRewardUser";

levelInfo* currentLevelInfo() {
  auto& levels = globalManager::tzGameData.levels;
  const int i = globalManager::currentLevel;
  if (i < 0 || static_cast<size_t>(i) >= levels.size()) return nullptr;
  return &levels[static_cast<size_t>(i)];
}

// The settings-store writes of banking a game: the level's best score when the game beat it,
// then the coins. They go in one transaction, so a kill never keeps the one without the other.
struct Banking {
  std::string bestScoreKey;
  std::vector<IntSetting> writes;
  void add(std::string_view key, int value) { writes.push_back({key, value}); }
  void store() {
    if (!writes.empty()) settings().setInts(writes);
  }
};

void bankBestScore(int gameScore, Banking& b) {
  levelInfo* level = currentLevelInfo();
  if (!level || gameScore <= level->score) return;
  level->score = gameScore;
  b.bestScoreKey = "levelScore" + std::to_string(globalManager::currentLevel);
  b.add(b.bestScoreKey, level->score);
}

void bankCoins(int gameCoins, Banking& b) {
  statsData& s = stats();
  s.coinCount += gameCoins;
  b.add("coinCount", s.coinCount);
  s.totalCoinsReceived += gameCoins;
  b.add("stats_totalCoinsReceived", s.totalCoinsReceived);
}

// Banks the game when it is left from the pause page (a retry or home); from the fall page it
// is banked already.
void commitGameFromPausePage(levelManager& m) {
  if (!shown(m.pausePage)) return;
  Banking b;
  bankCoins(m.coinCount, b);
  bankBestScore(m.score, b);
  b.store();
}

int bestScore() {
  const levelInfo* level = currentLevelInfo();
  return level ? level->score : 0;
}

struct FallPageLayout {
  Vec2 offer, noOffer;
};
// Children 1 to 6 of the fall page; child 5 is the offer and has no place without it.
constexpr FallPageLayout kFallPageLayout[] = {
    {{0, 308.14f}, {0, 242.25f}},  {{0, 191}, {0, 125.11f}},
    {{0, 107.8f}, {0, 41.90997f}}, {{-27.55f, 16.39999f}, {-27.55f, -49.49002f}},
    {{0, -83.11f}, {0, -83.11f}},  {{110, -256}, {110, -204.41f}},
};

void layOutFallPage(levelManager& m, bool offer) {
  for (size_t i = 1; i <= 6; ++i) {
    Object* c = child(m.fallPage, i);
    if (i == 5) {
      show(c, offer);
      if (offer) setAnchored(c, kFallPageLayout[i - 1].offer);
      continue;
    }
    setAnchored(c, offer ? kFallPageLayout[i - 1].offer : kFallPageLayout[i - 1].noOffer);
  }
}

void playMusic(levelManager& m) {
  if (m.audioSources.size() > 2 && m.audioSources[2]) m.audioSources[2]->play();
}

// Characters, not bytes, of a label (UTF-8).
size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void levelManager::showFallPage() {
  // A game is banked once: a second lost-game call in the same wait finds the page shown.
  if (shown(fallPage)) return;
  if (flipRecorder::instance && flipRecorder::instance->isRecording)
    flipRecorder::instance->stopRecording();
  playEffect(*this, 9);
  show(gamePage, false);
  setBlur(true);
  setText(endPage_scoreText, localFormat("level.fallScore", "得分: {0}", {std::to_string(score)}));
  Banking b;
  bankBestScore(score, b);
  setText(endPage_bestScoreText,
          localFormat("level.fallBestScore", "最好得分: {0}", {std::to_string(bestScore())}));
  bankCoins(coinCount, b);
  b.store();
  setText(fallPage_coinText, std::to_string(stats().coinCount));
  alignCoinCountTxt(fallPage_coinText, fallPage_coinIcon);
  if (!freeMode()) layOutFallPage(*this, adsManager::rewardIsReady);
  show(fallPage, true);
}

void levelManager::pauseOn() {
  playEffect(*this, 7);
  if (audioSources.size() > 2 && audioSources[2]) audioSources[2]->pause();
  show(gamePage, false);
  setBlur(true);
  startScaleTime = time().timeScale();
  time().setTimeScale(0);
  if (freeMode()) {
    show(pausePage_scoreText, false);
    show(pausePage_bestScoreText, false);
    show(pausePage_coinText, false);
    setAnchored(child(pausePage, 0), {0, 147});
    for (size_t i : {4, 5, 6})
      if (RectTransform* r = rect(child(pausePage, i))) r->anchoredPosition.y = -96;
  } else {
    setText(pausePage_scoreText,
            localFormat("level.pauseScore", "分数: {0}", {std::to_string(score)}));
    setText(pausePage_bestScoreText,
            localFormat("level.pauseBestScore", "最好分数: {0}", {std::to_string(bestScore())}));
    setText(pausePage_coinText, std::to_string(coinCount));
    alignCoinCountTxt(pausePage_coinText, pausePage_coinIcon);
  }
  show(pausePage, true);
}

void levelManager::pauseOff() {
  playEffect(*this, 7);
  // The music goes on where the pause stopped it.
  if (audioSources.size() > 2 && audioSources[2]) {
    AudioSource* music = audioSources[2]->thisAudioSource.get();
    if (music && music->isPaused())
      music->unPause();
    else
      audioSources[2]->play();
  }
  show(pausePage, false);
  show(gamePage, true);
  setBlur(false);
  time().setTimeScale(startScaleTime);
}

void levelManager::retryLevel() {
  playMusic(*this);
  playEffect(*this, 7);
  commitGameFromPausePage(*this);
  cancelInvoke("showFallPage");

  currentLevelPosition = 0;
  score = 0;
  coinCount = 0;
  setText(scoreText, "0");
  setText(coinCountText, "0");
  clearJumpInfo();
  clearLandingFeedback(*this);
  turnStanceImage(*this, 0);
  const bool right = faceFirstPosition(*this);
  if (swapStanceButton) swapStanceButton->swapSprite(right ? 0 : 1);
  if (swapFlipSideButton) swapFlipSideButton->swapSprite(0);
  isFrontSide = false;
  numberStance = 0;
  heroHandStay = false;
  flipScore = 0;
  setAnchored(child(swapFlipSideButton, 1), {-0.79998779f, 0.79998779f});
  strickRangeFactor = 1;
  dontUpdateEndPosition = false;
  stats().mathes += 1;
  settings().setInt("stats_mathes", stats().mathes);
  setLevel();
}

void levelManager::home() {
  playEffect(*this, 7);
  commitGameFromPausePage(*this);
  cancelInvoke("showFallPage");
  if (currentFlipController) currentFlipController->stopRigidbodySimulation();
  show(loadImage, true);
  // The fade-in must not be fought by a fade-out still running from the start.
  hideLoadImage = false;
  showLoadImage = true;
  time().setTimeScale(1);
}

void levelManager::changeGameSpeed() {
  playEffect(*this, 7);
  if (gameSpeedFactor < 0.6f) {
    gameSpeedFactor = 1;
    setText(gameSpeedButText, "x1");
  } else if (gameSpeedFactor > 0.9f) {
    gameSpeedFactor = 0.75f;
    setText(gameSpeedButText, "x0.75");
  } else if (gameSpeedFactor > 0.6f && gameSpeedFactor < 0.9f) {
    gameSpeedFactor = 0.5f;
    setText(gameSpeedButText, "x0.5");
  }
  time().setTimeScale(gameSpeedFactor * 1.25f);
}

void levelManager::showRecordedFlip() {
  coinActiveOn = shown(levelCoinObject);
  if (coinActiveOn) show(levelCoinObject, false);
  show(scoreText, false);
  show(coinCountText, false);
  clearJumpInfo();
  show(recordedBut, false);
  show(pauseButton, false);
  showChoiceButtons(*this, false);
  show(jumpButton, false);
  if (freeMode()) showFreeModeButtons(*this, false);

  flipController* hero = currentFlipController.get();
  if (hero) {
    if (hero->heroAnimator) hero->heroAnimator->setEnabled(false);
    if (hero->transformPart.size() > 1 && hero->transformPart[1]) {
      Object& pelvis = hero->transformPart[1]->object();
      if (auto body = pelvis.getComponent<Rigidbody>()) body->setKinematic(true);
      if (auto relay = pelvis.getComponent<fallCollision>()) world().destroy(relay.get());
    }
    for (auto& part : hero->transformPart)
      if (part)
        if (auto c = part->object().getComponent<Collider>()) c->setEnabled(false);
    hero->setEnabled(false);
  }
  cameraController* cam = cameraController::activeCamera.get();
  if (cam) {
    cam->targetOffset = prevCameraTargetOffset;
    cam->endPositionTarget = prevEndPositionTarget;
  }
  if (flipRecorder::instance && hero) flipRecorder::instance->showRecordedFlip(hero->transformPart);
  if (cam) cam->fastSwapToTarget();
}

void levelManager::showRecordedFlipStop() {
  if (coinActiveOn) show(levelCoinObject, true);
  if (freeMode()) {
    showFreeModeButtons(*this, true);
  } else {
    show(scoreText, true);
    show(coinCountText, true);
    dontUpdateEndPosition = true;
  }
  show(pauseButton, true);
  show(recordedBut, true);
  showChoiceButtons(*this, true);
  show(jumpButton, true);
  setLevel();
}

void levelManager::showRewardVideo() {
  // The offer is taken: the wait for the next one starts over.
  adsManager::rewardIsReady = false;
  show(child(fallPage, 5), false);
  videoAds::showRewardedVideo();
  OpenAD::Instance().ADVideo(kRewardUserVideo, [this] { rewardUser(); });
}

void levelManager::rewardUser() {
  stats().coinCount += 50;
  settings().setInt("coinCount", stats().coinCount);
  setText(fallPage_coinText, std::to_string(stats().coinCount));
  alignCoinCountTxt(fallPage_coinText, fallPage_coinIcon);
  layOutFallPage(*this, false);
}

void levelManager::alignCoinCountTxt(Text* coinTextClass, RectTransform* coinIconClass) {
  if (!coinTextClass || !coinIconClass) return;
  static constexpr float kIconX[] = {65.7f, 77, 93.8f, 107.8f, 121.6f};  // 2 to 6 characters
  const size_t n = characters(coinTextClass->text);
  if (n < 2 || n > 6) return;
  coinIconClass->anchoredPosition.x = kIconX[n - 2];
}

void levelManager::gamePageOn() { show(gamePage, true); }

void levelManager::bloodDisable() {
  if (currentFlipController) currentFlipController->bloodEffectOff = true;
}

}  // namespace rf
