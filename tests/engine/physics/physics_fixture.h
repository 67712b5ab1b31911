#pragma once
// A world with the physics and animation systems running, plus a probe component that records
// the contact callbacks it receives.

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/physics/physics_system.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace rf::test {

// Records every contact and trigger callback of its object.
class ContactProbe : public Component {
  RF_COMPONENT(ContactProbe)
 public:
  struct Event {
    bool trigger;
    std::string self;   // this side's collider object
    std::string other;  // the other side's collider object
    Vec3 point;
    Vec3 normal;
  };
  void onCollisionEnter(const Collision& c) override {
    events.push_back({false, c.thisCollider->object().name(), c.otherCollider->object().name(),
                      c.point, c.normal});
  }
  void onTriggerEnter(Collider& other) override {
    events.push_back({true, "", other.object().name(), Vec3(0), Vec3(0)});
  }
  std::vector<Event> events;
};

class PhysicsFixture : public WorldFixture {
 protected:
  PhysicsFixture() {
    engine::registerPhysicsComponents();
    engine::registerAnimationComponents();
    registerComponentType<ContactProbe>();
    physics_ = engine::createPhysicsSystem(world_);
    animation_ = engine::createAnimationSystem();
    world_.addSystem(physics_.get());
    world_.addSystem(animation_.get());
  }
  ~PhysicsFixture() override {
    world_.clearScene();
    world_.removeSystem(animation_.get());
    world_.removeSystem(physics_.get());
  }

  engine::PhysicsStats physicsStats() const { return engine::physicsStats(*physics_); }
  // Frames of exactly one fixed step each.
  void steps(int n) { frames(n, 0.02f); }
  Object& object(const std::string& path) {
    Object* o = world_.findIncludingInactive(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& component(const std::string& path) {
    T* c = object(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }

  std::unique_ptr<engine::WorldSystem> physics_;
  std::unique_ptr<engine::WorldSystem> animation_;
};

}  // namespace rf::test
