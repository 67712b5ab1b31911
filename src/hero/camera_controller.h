#pragma once
// The follow camera of a level: every frame after animation it frames a point between the
// followed part and the landing zone, optionally smoothed, with a fixed rotation and lower
// limits for x and y. Only the picture depends on it, so it runs per frame.

#include "platform/scene.h"

namespace rf {

class cameraController : public Component {
  RF_COMPONENT(cameraController)
 public:
  // The live camera controller: set before its first frame, cleared when it is disabled.
  inline static Ref<cameraController> activeCamera;

  Ref<Transform> target;
  Vec3 endPositionTarget{0};
  Vec3 targetOffset{0};
  Vec3 targetRotation{0};
  float minX = 0;
  float minY = 0;
  bool lerp = false;
  float lerpSpeed = 0;
  // Reduced motion (the player's choice, set by the level driver): the camera always glides,
  // at most kGentleRate of the way per second and never faster than kGentleMaxSpeed, and
  // fastSwapToTarget glides too instead of cutting.
  bool reducedMotion = false;
  static constexpr float kGentleRate = 2.5f;       // per second
  static constexpr float kGentleMaxSpeed = 14.0f;  // metres per second

  void describe(Fields& f) override;
  void start() override;
  void onDisable() override;
  void lateUpdate() override;

  void fastSwapToTarget();
  // One frame's move from `now` towards `desired` under reduced motion, before the limits.
  static Vec3 gentleStep(Vec3 now, Vec3 desired, float rate, float dt);
  // The camera position the framing asks for now (F - targetOffset).
  Vec3 desiredPosition() const;

 private:
  bool placed_ = false;  // followed once: the first frame, under the level's cover, is placed
};

}  // namespace rf
