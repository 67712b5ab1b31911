// What a jump was worth: the zone test of a landing, landing and trick points, the jump's
// statistics and the jump-information lines; a fall.
#include <algorithm>
#include <cmath>
#include <string>

#include "ghost/ghost_keeper.h"
#include "hero/flip_recorder.h"
#include "level/landing_feedback.h"
#include "level/level_manager.h"
#include "level/level_widgets.h"
#include "platform/settings_store.h"
#include "scenery/audio_effects.h"
#include "tutorial/jump_helper.h"
#include "ui/local_text.h"

namespace rf {

using namespace level;

namespace {

void recordEffect(int clip) {
  if (flipRecorder::instance) flipRecorder::instance->recordAudioEffect(clip, 1, 0);
}

// Each statistic is written the moment it changes, so a kill loses none.
void count(int& statistic, const char* key) {
  statistic += 1;
  settings().setInt(key, statistic);
}

const char* kSomersaultColour = "<color=#FFC175>";

}  // namespace

void levelManager::heroLanding(Vec3 landingPosition, Vec3 landingPosition1, int flipCount,
                               float distance, float height) {
  show(pauseButton, false);
  if (flipCount == 3) count(stats().tripleFlips, "stats_tripleFlips");
  if (flipCount == 2) count(stats().doubleFlips, "stats_doubleFlips");

  if (freeMode() || inJumpHelp) {
    showLandingFeedback(*this, zoneVerdict::notCounted);
    playEffect(*this, 0);
    recordEffect(0);
    clearJumpInfo();
    if (inJumpHelp && jumpHelper::instance) {
      playEffect(*this, 10);
      jumpHelper::instance->completeTutorial();
      return;
    }
    invoke("setLevel", 2, [this] { setLevel(); });
    return;
  }

  // Strict on every side: a landing exactly on an end line is outside. The landing foot counts
  // only when the anchor point is at the zone's own height (on its platform).
  const float x0 = endLine0 ? endLine0->position().x : 0;
  const float x1 = endLine1 ? endLine1->position().x : 0;
  const float y1 = endLine1 ? endLine1->position().y : 0;
  const bool inside = (x0 < landingPosition.x && landingPosition.x < x1) ||
                      (x0 < landingPosition1.x && landingPosition1.x < x1 &&
                       std::fabs(landingPosition.y - y1) < 0.05f);
  showLandingFeedback(*this, inside ? zoneVerdict::inside : zoneVerdict::outside);
  if (!inside) {
    playEffect(*this, 0);
    recordEffect(0);
    flipScore = 0;
    clearJumpInfo();
    invoke("showFallPage", 2, [this] { showFallPage(); });
    return;
  }

  playEffect(*this, 10);
  recordEffect(10);
  strickRangeFactor = std::max(strickRangeFactor - 0.05f, 0.08f);
  for (auto& e : endPatricle)
    if (e) {
      e->clear();
      e->play();
    }

  const int o = currentLevelPosition;
  const int n = static_cast<int>(positions().size());
  const int next = o >= n - 1 ? 0 : o + 1;
  currentLevelPosition = next;
  changePosition(*this, o, next);

  const int m = flipCount >= 1 ? flipCount : 1;
  const int points = (static_cast<int>(distance) + static_cast<int>(height * 0.5f)) * m * 3;
  if (ghostKeeper* ghosts = ghostKeeper::instance) ghosts->cleanLanding(o, points);
  score += points + static_cast<int>(flipScore);
  setText(scoreText, std::to_string(score));
  flipScore = 0;

  const std::string landingLine = localFormat(
      "level.landing", "<color=#FF6B6B>落地</color> + {0} 分", {std::to_string(points)});
  Text* line0 = jumpInfoText[0].get();
  if (flipCount > 1) {
    if (jumpInfoText[2] && line0) jumpInfoText[2]->text = line0->text;
    std::string what = flipCount == 2 ? localWords("level.doubleFlip", "双翻转")
                       : flipCount == 3
                           ? localWords("level.tripleFlip", "三翻转")
                           : localFormat("level.flips", "{0}x 翻转", {std::to_string(flipCount)});
    if (line0) line0->text = kSomersaultColour + what + "</color>";
    setText(jumpInfoText[1], landingLine);
  } else if (points >= 1) {
    if (jumpInfoText[1] && line0) jumpInfoText[1]->text = line0->text;
    if (line0) line0->text = landingLine;
  }

  dontUpdateEndPosition = false;
  invoke("clearJumpInfo", 3, [this] { clearJumpInfo(); });
  invoke("setLevel", 2, [this] { setLevel(); });
}

void levelManager::fallOn() {
  show(pauseButton, false);
  count(stats().falls, "stats_falls");
  clearJumpInfo();
  showLandingFeedback(*this,
                      freeMode() || inJumpHelp ? zoneVerdict::notCounted : zoneVerdict::outside);
  if (freeMode() || inJumpHelp) {
    // A player who held both bars full and fell in the last hints has done the tutorial; any
    // other fall tries again.
    jumpHelper* tutorial = inJumpHelp ? jumpHelper::instance.get() : nullptr;
    if (tutorial && tutorial->helpStep > 6 && !tutorial->dontRight) {
      tutorial->completeTutorial();
      return;
    }
    // The attempt is over: no hint may count on into a freeze, which would hold the game time
    // that the restart waits for (the hero's buttons are hidden by now, so no touch could end it).
    if (tutorial) tutorial->dontUpdateStep = true;
    invoke("setLevel", 2, [this] { setLevel(); });
    return;
  }
  // The trick points stay until a retry: nothing reads them before it.
  invoke("showFallPage", 2, [this] { showFallPage(); });
}

void levelManager::clearJumpInfo() {
  for (auto& line : jumpInfoText) setText(line, "");
}

}  // namespace rf
