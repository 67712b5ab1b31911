#pragma once
// The guided first jump of level 0: hold the jump button until the bar fills, release, hold the
// first flip button until the bar fills again, release, land. At three moments the game freezes
// (time scale 0) until the player acts, so that the hint can be read.
//
// The level driver tells it of every touch of the jump button (setHelpStep 1) and of the first
// flip button (setHelpStep 2), restarts it with resetHelper after a failed attempt and finishes it
// with completeTutorial after the landing; the skip button is bound to completeTutorial in the
// scene. The object is inactive in the scene until the driver's start-up activates it.
//
// Steps (helpStep), and what each waits for:
//   0  just activated, page hidden                    50 physics steps (only once per object)
//   1  "hold", jump icon, jump and skip buttons shown  jump press
//   2  the bar fills while the jump button is held    maxPrepareJump steps, or an early release
//   3  "release to jump", bar full, frozen            jump release
//   4  page hidden, the hero takes off                50 physics steps
//   5  "hold", flip icon, first flip button, frozen   flip press
//   6  the bar fills while the flip button is held    maxFlipTime steps, or an early release
//   7  "release to finish", bar full, frozen          flip release
//   8  page hidden, the somersault ends               the landing (the driver)
// A count is reached in the step after the one that brought the timer to its limit. An early
// release (dontRight) paints text and bar in the fail colour, keeps the reached fraction and
// stops the counting; the attempt goes on as a plain jump. The end of the jump (completion, or a
// fall that restarts the attempt) stops the counting too: a freeze after it could not be ended.
//
// Time. Every count is in physics steps (fixedUpdate), so at time scale 0 nothing counts and the
// game waits for the touch. Each freeze ends by restoring the time scale the object found when it
// started (startTimeScale), not 1. The page's animator runs on real time and plays while frozen.
//
// The page's child 0 holds the page's parts; at completion its children 0, 1, 2, 4 and 5 are
// hidden and child 3, which carries the help text, stays.

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class jumpHelper : public Component {
  RF_COMPONENT(jumpHelper)
 public:
  // The live tutorial: set when the object wakes, never cleared; it reads empty once the object
  // is destroyed with its scene.
  inline static Ref<jumpHelper> instance;

  // --- scene references -----------------------------------------------------------------------
  Ref<Object> jumpHelperPage;            // the hint page (overlay)
  Ref<Animator> jumpHelperPageAnimator;  // states "pressButton" and "releaseButton"
  Ref<Object> jumpButtonIcon;
  Ref<Object> flipButtonIcon;
  Ref<Object> skipBut;
  Ref<Text> helpText;
  Ref<Image> horizontalFillImage;  // the progress bar, fill amount 0..1
  Color horizontalStartColor;      // the bar while a hold is on; the closing message
  Color horizontalFailColor;       // text and bar after a too-early release

  // --- state ----------------------------------------------------------------------------------
  float startTimeScale = 0;  // restored after each freeze
  bool dontRight = false;    // released too early in this attempt
  int helpStep = 0;
  int timer = 0;                // physics steps of the current step
  bool dontUpdateStep = false;  // the step waits for a touch: nothing counts
  int maxPrepareJump = 0;       // physics steps the jump button must be held
  int maxFlipTime = 0;          // physics steps the flip button must be held

  static constexpr int kFirstDelay = 50;  // physics steps before the first hint
  static constexpr int kAirDelay = 50;    // physics steps in the air before the flip hint

  jumpHelper();
  void describe(Fields& f) override;
  void awake() override;
  void start() override;
  void fixedUpdate() override;

  // A new attempt at step 1 (the driver's set-up of the level in tutorial mode).
  void resetHelper();
  // 1: the jump button was pressed or released; 2: the first flip button was; 0: the opening
  // hint (the tutorial's own). Every call first empties the bar.
  void setHelpStep(int number);
  // The closing message, and the menu 3 seconds of game time later.
  void completeTutorial();
  // Back to the menu through the driver; nothing without one.
  void goToMenu();

 private:
  void showPage(bool on);
  void setFill(float amount);
  void setTextColor(const Color& c);
  void setBarColor(const Color& c);
  // Enables the page's animation at the start of "pressButton".
  void startPageAnimation();
  // Jumps to a state of the page's animation, from its start.
  void playPage(const char* state);
};

}  // namespace rf
