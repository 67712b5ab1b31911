// Play for everyone in a level: the jump button in toggle mode, blood off for every fall, the
// one-hand layout and the follow camera's reduced motion, from the options page's choices.
#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "level/level_widgets.h"
#include "level/one_hand_layout.h"

namespace rf {

using namespace level;

namespace {
// The tutorial teaches holding: its hints, bars and pointers are made for the designed layout
// and for held buttons, so it plays without the two.
bool toggleMode(const levelManager& l) { return gameSettings().toggleButtons && !l.inJumpHelp; }
}  // namespace

void levelManager::touchJumpButton(bool touchUp) {
  if (jumpHold.touch(touchUp, toggleMode(*this))) setJump();
}

void levelManager::applyPlayOptions() {
  const settingsInfo& gs = gameSettings();
  if (cameraController* cam = followCamera()) cam->reducedMotion = gs.reducedMotion;
  if (inJumpHelp || !gamePage) return;
  if (oneHandLayout* layout = gamePage->getComponent<oneHandLayout>().get())
    layout->apply(gs.oneHandLayout);
}

void levelManager::preparePlayOptions(flipController& hero) {
  // Every fall of this hero goes without blood; the hero's own rules only ever add to that.
  if (gameSettings().bloodOff) hero.bloodEffectOff = true;
  jumpHold.reset();
  firstFlipHold.reset();
  twoFlipHold.reset();
}

}  // namespace rf
