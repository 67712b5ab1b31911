// Placeholder until the follow camera lands.
#include "hero/camera_controller.h"

namespace rf {

void cameraController::describe(Fields& f) {
  RF_FIELDS(f, target, endPositionTarget, targetOffset, targetRotation, minX, minY, lerp,
            lerpSpeed);
}
void cameraController::start() { activeCamera = this; }
void cameraController::onDisable() {
  if (activeCamera == this) activeCamera.reset();
}
void cameraController::lateUpdate() {}
void cameraController::fastSwapToTarget() {}
Vec3 cameraController::desiredPosition() const { return Vec3{0}; }

}  // namespace rf
