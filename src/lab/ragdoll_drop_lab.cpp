#include "lab/ragdoll_drop_lab.h"

namespace rf {

void RagdollDropLab::describe(Fields& f) {
  RF_FIELDS(f, dropVelocity, dropped, heroAnimator, rigidbodyTaz, transformPart,
            transformPartRagdoll, rigidbodyPartRagdoll, successColliders);
}

void RagdollDropLab::start() {
  if (heroAnimator) heroAnimator->fixedStep = true;
}

// The same take-over as the hero's fall: the ragdoll leaves the hero, copies the animated pose
// part for part (the pose of this step) and becomes dynamic with one shared velocity.
void RagdollDropLab::fixedUpdate() {
  if (dropped || transformPartRagdoll.empty() || !transformPartRagdoll[0]) return;
  dropped = true;
  Transform& root = *transformPartRagdoll[0];
  root.setParent(nullptr, true);
  if (heroAnimator) heroAnimator->object().setActive(false);
  root.object().setActive(true);
  const size_t n = std::min(transformPart.size(), transformPartRagdoll.size());
  for (size_t i = 0; i < n; ++i) {
    Transform* from = transformPart[i].get();
    Transform* to = transformPartRagdoll[i].get();
    if (!from || !to) continue;
    to->setPosition(from->position());
    to->setRotation(from->rotation());
  }
  for (Ref<Rigidbody>& b : rigidbodyPartRagdoll) {
    if (!b) continue;
    b->setKinematic(false);
    b->setVelocity(dropVelocity);
  }
}

}  // namespace rf
