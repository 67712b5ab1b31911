#pragma once
// A horizontal slider: a track (this object's image takes the touches) and a thumb (`thumb`, a
// child whose anchors the slider moves). A press on the track puts the value under the finger and
// a drag carries it along, clamped to the track's ends; the value is 0 at the left end, 1 at the
// right. The owner reads `value` while `dragging` and sets it otherwise (setValue).
//
// States: idle <-> dragging (from a press until its release).

#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class replaySlider : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerDragHandler {
  RF_COMPONENT(replaySlider)
 public:
  Ref<RectTransform> thumb;
  Ref<Image> fill;  // the part of the track left of the thumb (a horizontal fill), or none
  float value = 0;

  void describe(Fields& f) override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onPointerDrag(const PointerEvent& e) override;
  void onDisable() override { dragging_ = false; }

  bool dragging() const { return dragging_; }
  // Bumped by every press and drag: the owner sees a new value of the finger's even when it
  // equals the last one.
  int moves() const { return moves_; }
  void setValue(float v);

 private:
  void follow(Vec2 screenPosition);
  bool dragging_ = false;
  int moves_ = 0;
};

}  // namespace rf
