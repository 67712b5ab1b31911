// Play for everyone in a level: the jump button in toggle mode, blood off for every fall, the
// one-hand layout and the follow camera's reduced motion, from the options page's choices.
#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "level/level_widgets.h"
#include "level/one_hand_layout.h"
#include "ui/button.h"

namespace rf {

using namespace level;

namespace {
// The tutorial teaches holding: its hints, bars and pointers are made for the designed layout
// and for held buttons, so it plays without the two.
bool toggleMode(const levelManager& l) { return gameSettings().toggleButtons && !l.inJumpHelp; }
}  // namespace

void levelManager::touchJumpButton(bool touchUp) {
  if (jumpHold.touch(touchUp, toggleMode(*this))) setJump();
  if (touchUp && toggleMode(*this)) showHeld(jumpButton.get(), jumpHold.held());
}

void levelManager::showHeld(button* b, bool held) {
  // Only a touchable button: an untouchable one shows the pressed colours already, and must.
  if (!b || !b->activeState) return;
  const std::vector<Color>& colors = held ? b->pressColor : b->startColor;
  for (size_t i = 0; i < b->targetGraphics.size() && i < colors.size(); ++i)
    if (b->targetGraphics[i]) b->targetGraphics[i]->color = colors[i];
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
  if (jumpHold.held()) showHeld(jumpButton.get(), false);
  jumpHold.reset();
  firstFlipHold.reset();
  twoFlipHold.reset();
}

}  // namespace rf
