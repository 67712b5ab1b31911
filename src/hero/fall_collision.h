#pragma once
// The relay on the hero's body parts: a contact of any of the hero's colliders decides between a
// landing test and a fall; a touched coin volume collects the coin.
//
// The hero template carries one, on the pelvis: every collider of the animated hero belongs to
// the pelvis body, and a body's components hear all of its colliders' contacts (platform/
// physics.h), with the hero's own collider named in each. A second relay on a foot would hear
// that foot's contacts twice.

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
