/*
 * Turns touches on one widget into touchDown and touchUp events and recolours its target images to
 * match. onEnable captures the normal colours and then applies `interactable` through setActive;
 * after that activeState decides whether the pointer handlers react.
 */
#include "ui/button.h"

namespace rf {

button::button() {
  registerMethod("setActive", &button::setActive);
  // swapSprite is overloaded: the lambda picks the numbered one.
  registerMethod("swapSprite", [this](int n) { swapSprite(n); });
}

void button::describe(Fields& f) {
  RF_FIELDS(f, interactable, targetGraphics, pressColor, swapSpriteGraphics, swapSprites, touchDown,
            touchUp, startColor, currentImage, activeState);
}

void button::onEnable() {
  // The captured image doubles as the "already captured" mark. Capturing again on a later enable
  // could take the pressed colours of an inactive button for its normal ones.
  if (!currentImage) {
    currentImage = object().getComponent<Image>();
    if (!targetGraphics.empty()) {
      startColor.assign(targetGraphics.size(), Color{});
      for (size_t i = 0; i < targetGraphics.size(); ++i)
        if (targetGraphics[i]) startColor[i] = targetGraphics[i]->color;
    }
  }
  setActive(interactable);
}

// A colour list shorter than the target list (a scene mistake) recolours what it covers and
// leaves the rest; a missing image is skipped.
void button::paint(const std::vector<Color>& colors) {
  for (size_t i = 0; i < targetGraphics.size() && i < colors.size(); ++i)
    if (targetGraphics[i]) targetGraphics[i]->color = colors[i];
}

void button::setActive(bool newState) {
  if (!currentImage) return;
  activeState = newState;
  currentImage->raycastTarget = newState;
  paint(newState ? startColor : pressColor);
}

void button::onPointerDown(const PointerEvent&) {
  if (!activeState) return;
  // activeState stays true during the hold, so the release passes the check in onPointerUp.
  if (currentImage) currentImage->raycastTarget = false;
  paint(pressColor);
  // Invoked last, so a handler that calls setActive has the final say over colours and touch hits.
  touchDown.invoke();
}

void button::onPointerUp(const PointerEvent&) {
  // A button switched off while held drops its release: touchUp is not invoked.
  if (!activeState) return;
  if (currentImage) currentImage->raycastTarget = true;
  paint(startColor);
  touchUp.invoke();
}

void button::swapSprite(int numberSprite) {
  if (numberSprite < 0 || static_cast<size_t>(numberSprite) >= swapSprites.size()) return;
  swapSprite(swapSprites[static_cast<size_t>(numberSprite)]);
}

void button::swapSprite(const Sprite* spr) {
  if (swapSpriteGraphics) swapSpriteGraphics->sprite = spr;
}

}  // namespace rf
