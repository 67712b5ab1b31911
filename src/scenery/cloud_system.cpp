/*
 * Shifts every listed cloud by the same distance in a frame, skipping empty references.
 */
#include "scenery/cloud_system.h"

#include "platform/time.h"
#include "state/global_manager.h"

namespace rf {

void cloudSystem::describe(Fields& f) {
  RF_FIELDS(f, clouds, defaultCloudSpeed, minCloudPosition, maxCloudPosition);
}

void cloudSystem::start() {
  if (globalManager::dayTimeNumber == 1) object().setActive(false);
}

void cloudSystem::update() {
  const float step = time().deltaTime() * defaultCloudSpeed;
  for (const Ref<Transform>& cloud : clouds) {
    if (!cloud) continue;
    Vec3 p = cloud->localPosition();
    p.x -= step;
    // The overshoot is dropped: with the default bounds, a cloud at -300.4 goes to 300, not 299.6.
    if (p.x < minCloudPosition) p.x = maxCloudPosition;
    cloud->setLocalPosition(p);
  }
}

}  // namespace rf
