/*
 * Runs the guided first jump as a step machine with two drivers. fixedUpdate moves the counted
 * steps (0, 2, 4, 6) forward and setHelpStep moves the steps that wait for a touch (1, 3, 5, 7),
 * both through the shared helpStep, timer and dontUpdateStep. A branch that starts a wait sets
 * dontUpdateStep, and the touch that ends the wait clears it if a count follows. The small show
 * and set helpers skip scene references that are empty, so the step logic runs the same without
 * them.
 */
#include "tutorial/jump_helper.h"

#include <string>

#include "level/level_manager.h"
#include "platform/time.h"
#include "ui/button.h"
#include "ui/local_text.h"
#include "ui/scene_widgets.h"

namespace rf {

namespace {

// The hints, keyed by their Chinese wording: the hint page's label starts with the first.
constexpr const char* kHold = "按住";
// In English: "release to jump", then "release to finish" and "tutorial over, enjoy your game".
// The wording is also the lookup key, so a changed character misses its localization entry and the
// hint falls back to the Chinese text.
constexpr const char* kReleaseToJump = "释放以跳跃";
constexpr const char* kReleaseToFinish = "释放以完成";
constexpr const char* kTutorialOver = "教程结束，好好享受你的游戏";

// A hint in the player's language.
std::string hint(const char* chinese) { return localWords(chinese, chinese); }
constexpr Color kWhite{1, 1, 1, 1};
constexpr float kMenuDelay = 3;  // seconds of game time the closing message shows

using widgets::show;

// Null when no level manager exists; the callers then do nothing.
levelManager* driver() { return levelManager::currentLevelManager.get(); }

// The level's jump button and first flip button, which the hints show and hide.
void showJumpButton(bool on) {
  if (levelManager* m = driver()) show(m->jumpButton, on);
}
void showFirstFlipButton(bool on) {
  if (levelManager* m = driver()) show(m->firstFlipButton, on);
}

// A limit of 0 or less gives a full bar instead of a division by zero. With 46 steps of 115 the
// result is 0.4.
float fraction(int count, int limit) {
  return limit > 0 ? static_cast<float>(count) / static_cast<float>(limit) : 1.0f;
}

}  // namespace

// These initialisers take precedence over the zeros in the class definition.
jumpHelper::jumpHelper() : maxPrepareJump(115), maxFlipTime(45) {
  registerMethod("resetHelper", &jumpHelper::resetHelper);
  registerMethod("setHelpStep", &jumpHelper::setHelpStep);
  registerMethod("completeTutorial", &jumpHelper::completeTutorial);
  registerMethod("goToMenu", &jumpHelper::goToMenu);
}

void jumpHelper::describe(Fields& f) {
  RF_FIELDS(f, jumpHelperPage, jumpHelperPageAnimator, jumpButtonIcon, flipButtonIcon, skipBut,
            helpText, horizontalFillImage, horizontalStartColor, horizontalFailColor,
            startTimeScale, dontRight, helpStep, timer, dontUpdateStep, maxPrepareJump,
            maxFlipTime);
}

void jumpHelper::awake() { instance = this; }

void jumpHelper::start() {
  showPage(false);
  if (jumpHelperPageAnimator) jumpHelperPageAnimator->setEnabled(false);
  // Read once, before the first freeze can set the scale to 0; later attempts reuse this value.
  startTimeScale = time().timeScale();
}

void jumpHelper::fixedUpdate() {
  if (dontUpdateStep) return;
  switch (helpStep) {
    case 0:
      if (timer < kFirstDelay) {
        timer += 1;
        return;
      }
      helpStep = 1;
      timer = 0;
      showPage(true);
      dontUpdateStep = true;
      setHelpStep(0);
      return;
    case 2:
      // With a limit of 115 the timer grows in 115 physics steps, and the 116th takes the freeze
      // below.
      if (timer < maxPrepareJump) {
        timer += 1;
        setFill(fraction(timer, maxPrepareJump));
        return;
      }
      timer = 0;
      time().setTimeScale(0);
      if (helpText) helpText->text = hint(kReleaseToJump);
      helpStep = 3;
      setFill(1);
      playPage("releaseButton");
      dontUpdateStep = true;
      return;
    case 4:
      if (timer < kAirDelay) {
        timer += 1;
        return;
      }
      helpStep = 5;
      timer = 0;
      time().setTimeScale(0);
      showPage(true);
      dontUpdateStep = true;
      // The bar is already empty here: the setHelpStep call for the jump's release cleared it.
      if (helpText) helpText->text = hint(kHold);
      show(jumpButtonIcon, false);
      show(flipButtonIcon, true);
      showFirstFlipButton(true);
      return;
    case 6:
      if (timer < maxFlipTime) {
        timer += 1;
        setFill(fraction(timer, maxFlipTime));
        return;
      }
      helpStep = 7;
      timer = 0;
      time().setTimeScale(0);
      showPage(true);
      dontUpdateStep = true;
      if (helpText) helpText->text = hint(kReleaseToFinish);
      setFill(1);
      playPage("releaseButton");
      return;
    default:
      return;
  }
}

// Press and release arrive under the same number, so helpStep tells them apart: for the jump
// button, a call at step 1 is the press and one at step 2 or 3 is the release. A call that fits no
// branch changes nothing but the bar.
void jumpHelper::setHelpStep(int number) {
  setFill(0);
  if (number == 0) {
    if (helpText) helpText->text = hint(kHold);
    setTextColor(kWhite);
    startPageAnimation();
    showJumpButton(true);
  } else if (number == 1) {
    if (helpStep == 1) {
      // The skip button goes before any freeze can begin. completeTutorial does not restore the
      // time scale, and its wait for the menu needs game time to run.
      show(skipBut, false);
      helpStep = 2;
      setBarColor(horizontalStartColor);
      dontUpdateStep = false;
    } else if (helpStep == 2) {
      // Released before the bar was full: the jump goes on without the flip hint.
      setTextColor(horizontalFailColor);
      // The timer is not cleared on this path, so the fill emptied at the top can be set again: a
      // release after 46 of 115 steps shows 0.4. helpStep stays at 2 and the time scale needs no
      // restoring, as nothing was frozen.
      setBarColor(horizontalFailColor);
      setFill(fraction(timer, maxPrepareJump));
      showJumpButton(false);
      dontRight = true;
      dontUpdateStep = true;
    } else if (helpStep == 3) {
      time().setTimeScale(startTimeScale);
      helpStep = 4;
      showPage(false);
      showJumpButton(false);
      // Step 4 counts physics steps, so counting has to resume here; the timer was already zeroed
      // when step 3 began.
      dontUpdateStep = false;
    }
  } else if (number == 2) {
    if (helpStep == 5) {
      time().setTimeScale(startTimeScale);
      helpStep = 6;
      setBarColor(horizontalStartColor);
      dontUpdateStep = false;
    } else if (helpStep == 6) {
      setTextColor(horizontalFailColor);
      setBarColor(horizontalFailColor);
      dontRight = true;
      setFill(fraction(timer, maxFlipTime));
      dontUpdateStep = true;
      showFirstFlipButton(false);
    } else if (helpStep == 7) {
      time().setTimeScale(startTimeScale);
      helpStep = 8;
      showPage(false);
      // Unlike the jump's release, this one leaves counting off, because step 8 has no count.
      dontUpdateStep = true;
      showFirstFlipButton(false);
    }
  }
}

void jumpHelper::resetHelper() {
  show(skipBut, true);
  if (helpText) helpText->text = hint(kHold);
  setTextColor(kWhite);
  showPage(true);
  startPageAnimation();
  showFirstFlipButton(false);
  showJumpButton(true);
  dontUpdateStep = true;
  helpStep = 1;
  // Step 2 counts on from whatever it finds here. A timer left at 46 by an early release would let
  // the next hold fill the bar after 69 steps instead of 115.
  timer = 0;
  show(jumpButtonIcon, true);
  show(flipButtonIcon, false);
  setFill(0);
  dontRight = false;
}

void jumpHelper::completeTutorial() {
  if (jumpHelperPageAnimator) jumpHelperPageAnimator->setEnabled(false);
  // Only the help text (child 3 of the page's child 0) stays with the closing message.
  if (jumpHelperPage && jumpHelperPage->transform().childCount() > 0) {
    // Missing children are skipped: a page with four parts hides 0, 1 and 2 and ignores 4 and 5.
    Transform& parts = jumpHelperPage->transform().child(0);
    for (size_t i : {0, 1, 2, 4, 5})
      if (i < parts.childCount()) parts.child(i).object().setActive(false);
  }
  if (helpText)
    if (auto r = helpText->object().getComponent<RectTransform>()) r->anchoredPosition.x = 0;
  setTextColor(horizontalStartColor);
  if (helpText) helpText->text = hint(kTutorialOver);
  showPage(true);
  // The hints are over. A count still running (a landing while a bar fills) would otherwise go
  // on into a freeze under the closing message, and the menu waits for game time.
  dontUpdateStep = true;
  invoke("goToMenu", kMenuDelay, [this] { goToMenu(); });
}

void jumpHelper::goToMenu() {
  if (levelManager* m = driver()) m->home();
}

void jumpHelper::showPage(bool on) { show(jumpHelperPage, on); }

void jumpHelper::setFill(float amount) {
  if (horizontalFillImage) horizontalFillImage->fillAmount = amount;
}

void jumpHelper::setTextColor(const Color& c) {
  if (helpText) helpText->color = c;
}

void jumpHelper::setBarColor(const Color& c) {
  if (horizontalFillImage) horizontalFillImage->color = c;
}

void jumpHelper::startPageAnimation() {
  if (!jumpHelperPageAnimator) return;
  jumpHelperPageAnimator->setEnabled(true);
  jumpHelperPageAnimator->play("pressButton");
}

// Does not enable the animator, which start() switched off; it relies on startPageAnimation having
// run at step 1 of the attempt.
void jumpHelper::playPage(const char* state) {
  if (jumpHelperPageAnimator) jumpHelperPageAnimator->play(state);
}

}  // namespace rf
