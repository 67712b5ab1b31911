/*
 * Turns a press or drag into a clamped value through follow, which also counts the move; setValue
 * alone places thumb and fill without counting.
 */
#include "replay/replay_slider.h"

#include <algorithm>

namespace rf {

void replaySlider::describe(Fields& f) { RF_FIELDS(f, thumb, fill, value); }

void replaySlider::setValue(float v) {
  value = std::clamp(v, 0.0f, 1.0f);
  if (thumb) thumb->anchorMin.x = thumb->anchorMax.x = value;
  if (fill) fill->fillAmount = value;
}

void replaySlider::follow(Vec2 screenPosition) {
  const RectTransform* track = object().getComponent<RectTransform>();
  if (!track) return;
  const Rect r = track->screenRect();
  const float width = r.max.x - r.min.x;
  // A finger at x = 300 on a track from 200 to 600 gives 0.25; a track without width gives 0.
  setValue(width > 0 ? (screenPosition.x - r.min.x) / width : 0);
  ++moves_;
}

void replaySlider::onPointerDown(const PointerEvent& e) {
  dragging_ = true;
  follow(e.position);
}

void replaySlider::onPointerDrag(const PointerEvent& e) {
  if (dragging_) follow(e.position);
}

void replaySlider::onPointerUp(const PointerEvent&) { dragging_ = false; }

}  // namespace rf
