/*
 * Each frame lateUpdate takes the framing of the followed part and the landing zone from
 * desiredPosition and moves the camera there at once, by a fraction of the way, or through
 * gentleStep under reduced motion. The lower limits come last, so the next frame's smoothing
 * starts from the limited position.
 */
#include "hero/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

namespace rf {

void cameraController::describe(Fields& f) {
  RF_FIELDS(f, target, endPositionTarget, targetOffset, targetRotation, minX, minY, lerp,
            lerpSpeed, reducedMotion);
}

void cameraController::start() { activeCamera = this; }

void cameraController::onDisable() {
  // A controller that started later has already taken activeCamera over and must keep it.
  if (activeCamera == this) activeCamera.reset();
}

Vec3 cameraController::desiredPosition() const {
  const Vec3 t = target ? target->position() : Vec3{0};
  // With both x at or below 0 this gives the midpoint: t.x = -10 and ex = -4 make -10 + 0.5 * (10
  // - 4) = -7.
  const float ex = endPositionTarget.x, ey = endPositionTarget.y;
  // Between the followed part and the landing zone (level geometry lies at x <= 0), and never
  // below the zone's height.
  const Vec3 framed{t.x + 0.5f * (std::fabs(t.x) - std::fabs(ex)),
                    ey + 0.5f * std::fabs(std::fabs(t.y) - std::fabs(ey)), t.z};
  return framed - targetOffset;
}

void cameraController::lateUpdate() {
  if (!target) return;
  transform().setLocalEulerAngles(targetRotation);
  const Vec3 desired = desiredPosition();
  Vec3 p = desired;
  if (reducedMotion) {
    const float rate = lerp ? std::min(lerpSpeed, kGentleRate) : kGentleRate;
    if (placed_) p = gentleStep(transform().position(), desired, rate, time().deltaTime());
  } else if (lerp) {
    const float t = std::clamp(lerpSpeed * time().deltaTime(), 0.0f, 1.0f);
    const Vec3 now = transform().position();
    p = now + (desired - now) * t;
  }
  if (p.y < minY) p.y = minY;
  if (p.x < minX) p.x = minX;
  transform().setPosition(p);
  placed_ = true;
}

Vec3 cameraController::gentleStep(Vec3 now, Vec3 desired, float rate, float dt) {
  Vec3 step = (desired - now) * std::clamp(rate * dt, 0.0f, 1.0f);
  // From 20 m away, rate 2.5 and dt 0.02 ask for 1 m; the cap cuts that to 0.28 m. A zero step is
  // not longer than the cap, so it is not divided by.
  const float most = kGentleMaxSpeed * std::max(dt, 0.0f);
  const float length = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
  if (length > most) step *= most / length;
  return now + step;
}

void cameraController::fastSwapToTarget() {
  if (!target) return;
  transform().setLocalEulerAngles(targetRotation);
  // No cut under reduced motion: the frames after this glide there.
  if (reducedMotion) return;
  transform().setPosition(desiredPosition());
}

}  // namespace rf
