#pragma once
// The relay on the hero's body parts: a contact of any of the hero's colliders decides between a
// landing test and a fall; a touched coin volume collects the coin.

#include "platform/physics.h"
#include "platform/scene.h"

namespace rf {

class flipController;

class fallCollision : public Component {
  RF_COMPONENT(fallCollision)
 public:
  Ref<flipController> mainClass;

  void describe(Fields& f) override;
  void onCollisionEnter(const Collision& c) override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace rf
