#include "hero/fall_collision.h"

#include <limits>

#include "hero/flip_controller.h"
#include "level/coin.h"

namespace rf {

namespace {
constexpr float kPlatformEdgeMargin = 0.1f;
}

void fallCollision::describe(Fields& f) { RF_FIELDS(f, mainClass); }

void fallCollision::onCollisionEnter(const Collision& c) {
  flipController* hero = mainClass;
  if (!hero || !c.thisCollider || !c.otherCollider) return;
  const Collider& own = *c.thisCollider;
  const Collider& other = *c.otherCollider;
  if (!own.compareTag("succes")) {
    // Head, body or limb: a fall, with blood where it hit.
    hero->collisionPoint = c.point;
    hero->noteContact(c);
    hero->ragdollOn();
    return;
  }
  if (!other.compareTag("plt0")) return;
  const float top = other.bounds().max.y;
  const auto endY = [&](int i) {
    Transform* t = static_cast<size_t>(i) < hero->transformPart.size()
                       ? hero->transformPart[static_cast<size_t>(i)].get()
                       : nullptr;
    return t ? t->position().y : -std::numeric_limits<float>::infinity();
  };
  if (top - kPlatformEdgeMargin < endY(flipController::kRightFootEnd) ||
      top - kPlatformEdgeMargin < endY(flipController::kLeftFootEnd)) {
    hero->nameFoot = own.object().name();
    hero->targetOnGandY = top;
    hero->collisionPoint = c.point;
    hero->noteContact(c);
    hero->successLanding();
    return;
  }
  // Both foot ends at or below the top: the foot hit the platform's side.
  hero->collisionPoint = c.point;
  hero->bloodEffectOff = true;
  hero->noteContact(c, true);
  hero->ragdollOn();
}

void fallCollision::onTriggerEnter(Collider& other) {
  if (!other.compareTag("coin")) return;
  // Several of the hero's colliders can enter the coin in one step; the first collects it and
  // hides it, the others find it gone.
  if (!other.object().activeInHierarchy()) return;
  if (coin* c = other.object().getComponentInParent<coin>()) c->get();
}

}  // namespace rf
