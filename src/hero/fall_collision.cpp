// Placeholder until the hero's landing lands.
#include "hero/fall_collision.h"

#include "hero/flip_controller.h"

namespace rf {

void fallCollision::describe(Fields& f) { RF_FIELDS(f, mainClass); }
void fallCollision::onCollisionEnter(const Collision&) {}
void fallCollision::onTriggerEnter(Collider&) {}

}  // namespace rf
