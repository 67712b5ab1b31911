#pragma once
// The driver of the ragdoll's lab scene (assets/scenes/lab_ragdoll_drop.json), which puts the
// engine's physics through a fall and an impact for inspection with the runner's --scene and dump.

#include <vector>

#include "platform/animation.h"
#include "platform/physics.h"

namespace rf {

// Lets the hero's ragdoll take over the animated pose in the first fixed step, then drops it:
// every ragdoll body gets `dropVelocity`. As in play, the hero's animator runs on the fixed step
// and the take-over happens in fixedUpdate, so that the fall is the same at every frame rate.
// The part lists use the hero's own field names so that they can be included from the hero's
// part file.
class RagdollDropLab : public Component {
  RF_COMPONENT(RagdollDropLab)
 public:
  void describe(Fields& f) override;
  void start() override;
  void fixedUpdate() override;

  Vec3 dropVelocity{0, -15, 0};
  bool dropped = false;
  Ref<Animator> heroAnimator;
  Ref<Rigidbody> rigidbodyTaz;
  std::vector<Ref<Transform>> transformPart;
  std::vector<Ref<Transform>> transformPartRagdoll;
  std::vector<Ref<Rigidbody>> rigidbodyPartRagdoll;
  std::vector<Ref<BoxCollider>> successColliders;
};

}  // namespace rf
