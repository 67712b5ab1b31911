#pragma once
// The game's touch button: reports both the press and the release of a touch, shows its pressed
// look by recolouring its target images, and can be switched between active (takes touches,
// normal colours) and inactive (ignores touches, pressed colours).
//
// States: never enabled (nothing captured; setActive has no effect, only `interactable`
// counts) -> active <-> inactive, and active -> held (pressed colours, out of touch hits) ->
// active on release. Pages that are hidden set `interactable` rather than calling setActive:
// the widget applies it each time it is enabled.

#include <vector>

#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class button : public Component, public PointerDownHandler, public PointerUpHandler {
  RF_COMPONENT(button)
 public:
  button();

  bool interactable = true;  // the state to apply each time the widget is enabled
  std::vector<Ref<Image>> targetGraphics;
  std::vector<Color> pressColor;  // per target image
  Ref<Image> swapSpriteGraphics;
  std::vector<const Sprite*> swapSprites;
  Event touchDown;
  Event touchUp;
  std::vector<Color> startColor;  // per target image, captured at the first enable
  Ref<Image> currentImage;        // the widget's own image, its touch target
  bool activeState = false;

  void describe(Fields& f) override;
  void onEnable() override;
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;

  void setActive(bool newState);
  // Out-of-range numbers leave the sprite as it is.
  void swapSprite(int numberSprite);
  void swapSprite(const Sprite* spr);

 private:
  void paint(const std::vector<Color>& colors);
};

}  // namespace rf
