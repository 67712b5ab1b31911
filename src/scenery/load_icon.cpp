/*
 * Turns the object's RectTransform by a time-scaled angle each frame, if it has one.
 */
#include "scenery/load_icon.h"

#include "platform/time.h"

namespace rf {

void loadIcon::start() { rect_ = object().getComponent<RectTransform>(); }

void loadIcon::update() {
  if (rect_) rect_->rotateZ(-100.0f * time().deltaTime());
}

}  // namespace rf
