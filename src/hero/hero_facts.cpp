// The facts of a jump for the player's feedback: which part of the body met what first, how far
// from upright the body was then, whether the hero took off, and where he came down against the
// landing zone. They only record; no decision of the hero reads them.
#include <algorithm>
#include <cmath>

#include "hero/flip_controller.h"
#include "level/level_manager.h"

namespace rf {

namespace {
// How far around the start point a support still counts as the one the jump started from: the
// point lies on the platform's top edge, or on the bar.
constexpr float kStartSupportMargin = 0.15f;
// rad/s: a slower spin has no sense to speak of; the flip direction, the sign every spin of the
// jump is given (take-off, tricks), stands for it.
constexpr float kSpinSenseLimit = 0.1f;
constexpr float kDegreesPerRadian = 57.29578f;

bodyPart partOfRig(int index) {
  switch (index) {
    case flipController::kLeftFoot:
    case flipController::kRightFoot:
      return bodyPart::feet;
    case 19:
      return bodyPart::head;
    case 13:
    case 14:
    case 16:
    case 17:  // forearms and hands
      return bodyPart::hands;
    case 2:
    case 3:
    case 6:
    case 7:  // upper and lower legs
      return bodyPart::legs;
    default:  // pelvis, chest, upper arms: the face that struck says more
      return bodyPart::none;
  }
}
}  // namespace

void flipController::noteStep() {
  if (airborne() && rigidbodyTaz) spinBeforeStep_ = rigidbodyTaz->angularVelocity().z;
}

void flipController::noteContact(const Collision& c, bool footAgainstSide) {
  if (!c.thisCollider) return;
  jumpFacts& p = pendingContact_;
  const Object& own = c.thisCollider->object();
  int index = -1;
  for (size_t i = 0; i < transformPart.size(); ++i)
    if (transformPart[i] && &transformPart[i]->object() == &own) index = static_cast<int>(i);
  p.firstContact = partOfRig(index);
  p.contactPoint = c.point;
  p.footAgainstSide = footAgainstSide;

  Transform* pelvis = part(kPelvis);
  if (p.firstContact == bodyPart::none) {
    // The direction from the body toward what it struck, in the pelvis's frame (x to the back,
    // y to the feet, z to the left); the normal points out of the other collider.
    const Vec3 d = pelvis ? glm::inverse(pelvis->rotation()) * -c.normal : Vec3{1, 0, 0};
    if (std::fabs(d.z) > std::fabs(d.x))
      p.firstContact = bodyPart::side;
    else
      p.firstContact = d.x >= 0 ? bodyPart::back : bodyPart::front;
  }

  // The rig's pelvis up axis points to the feet; the head's way, in the plane of the jump, as a
  // turn about +z from straight up.
  if (pelvis) {
    const Vec3 head = -pelvis->up();
    const float angle = std::atan2(-head.x, head.y) * kDegreesPerRadian;
    const float sense =
        std::fabs(spinBeforeStep_) >= kSpinSenseLimit ? spinBeforeStep_ : flipDirection;
    p.uprightError = sense < 0 ? -angle : angle;
  }

  p.onStartSupport = false;
  if (c.otherCollider) {
    const Bounds b = c.otherCollider->bounds();
    const float m = kStartSupportMargin;
    p.onStartSupport = rotatePoint.x >= b.min.x - m && rotatePoint.x <= b.max.x + m &&
                       rotatePoint.y >= b.min.y - m && rotatePoint.y <= b.max.y + m;
  }
}

void flipController::takeContact() {
  if (facts.firstContact != bodyPart::none) return;
  const jumpFacts& p = pendingContact_;
  facts.firstContact = p.firstContact;
  facts.contactPoint = p.contactPoint;
  facts.onStartSupport = p.onStartSupport;
  facts.footAgainstSide = p.footAgainstSide;
  facts.uprightError = p.uprightError;
  facts.duringTwist = inTwist;
}

void flipController::noteEnd() {
  if (facts.ended) return;
  facts.ended = true;
  facts.startX = rotatePoint.x;
  // A landing is where the game scores it, its anchor; a fall where it struck.
  const Vec3 at = facts.landedClean                      ? rpevRightStopaVec
                  : facts.firstContact != bodyPart::none ? facts.contactPoint
                                                         : partPosition(kPelvis);
  facts.landingX = at.x;
  facts.landingY = at.y;
  levelManager* level = levelManager::currentLevelManager;
  if (level && level->endLine0 && level->endLine1) {
    const float a = level->endLine0->position().x;
    const float b = level->endLine1->position().x;
    facts.zoneKnown = true;
    facts.zoneFrom = std::min(a, b);
    facts.zoneTo = std::max(a, b);
  }
}

}  // namespace rf
