#pragma once
// The Bullet side of the physics module: one discrete dynamics world per game world, the
// bookkeeping that ties our components to Bullet objects, and the fixed step.
//
// Contents:
//   ColliderState / BodyState / JointState   what the engine keeps per component
//   PhysicsWorld                             the WorldSystem; owns the Bullet world
//
// Lifetimes: a state exists while its component is enabled on an active object. Components
// reach their world through PhysicsWorld::of(world); the states hold plain pointers back to the
// components, cleared from both sides whichever goes first.
//
// One fixed step (physicsStep):
//   1. structure: colliders find their bodies, shapes and compounds are rebuilt, joints made
//   2. pre-step: kinematic targets, teleports of moved dynamic bodies, animated compound
//      children, moved static colliders
//   3. n sub-steps (1..4, more when something moves fast): drag, angular cap, trigger objects
//      follow their bodies, Bullet steps, touching pairs are collected
//   4. write-back: dynamic bodies' poses into their transforms, parents before children
//   5. contact and trigger callbacks for the pairs that began, in collider creation order

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/world_impl.h"
#include "platform/physics.h"

namespace rf::engine {

struct BodyState;

struct ColliderState {
  Collider* collider = nullptr;
  uint64_t id = 0;
  std::unique_ptr<btCollisionShape> shape;
  Vec3 builtScale{1};
  bool shapeDirty = true;
  bool attached = false;
  BodyState* owner = nullptr;  // nullptr: static
  bool trigger = false;        // as attached
  // Static colliders and triggers of bodies have a collision object of their own.
  std::unique_ptr<btCollisionObject> object;
  uint64_t placedVersion = ~0ull;  // static object: transform version it was placed at
  // Body colliders: the shape's frame in the Bullet body's frame, as last pushed.
  btTransform localInBody = btTransform::getIdentity();
  int childIndex = -1;  // in the owner's compound
};

struct JointState {
  Joint* joint = nullptr;
  uint64_t id = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyState* a = nullptr;  // the joint's own body
  BodyState* b = nullptr;  // the connected body, or nullptr for the world
};

struct BodyState {
  Rigidbody* body = nullptr;
  uint64_t id = 0;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;  // when the body has 0 or 2+ solid colliders
  std::vector<ColliderState*> solids;         // in collider creation order
  std::vector<ColliderState*> triggers;
  // The Bullet body's frame (centre of mass, principal axes) in the object's frame.
  btTransform comOffset = btTransform::getIdentity();
  float boundingRadius = 0;  // of the shape around the centre of mass
  bool needsRebuild = true;
  bool inWorld = false;
  bool builtKinematic = false;
  uint64_t writtenVersion = ~0ull;
  btTransform stepStart = btTransform::getIdentity();  // kinematic: pose before this step
  btTransform stepTarget = btTransform::getIdentity();
  btVector3 kinematicVelocity{0, 0, 0};
  btVector3 kinematicAngularVelocity{0, 0, 0};
};

class PhysicsWorld final : public WorldSystem {
 public:
  static constexpr float kGravity = -9.81f;
  static constexpr int kMaxSubSteps = 4;
  // Sub-steps are added until nothing moves further than this within one.
  static constexpr float kMaxTravelPerSubStep = 0.1f;
  // Manifold points this close count as touching.
  static constexpr float kTouchDistance = 0.005f;
  // Seconds of stillness after which a body rests until something wakes it.
  static constexpr float kRestAfter = 1.0f;

  explicit PhysicsWorld(WorldImpl& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;

  // The physics world of a game world, or nullptr when none runs there.
  static PhysicsWorld* of(const World& world);

  // --- WorldSystem ---
  void physicsStep(WorldImpl& world, float h) override;

  // --- component side ---
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addJoint(Joint& j);
  void removeJoint(Joint& j);
  // A collider's trigger flag, size or centre changed.
  void colliderChanged(Collider& c);
  // A body's mass, kinematic flag or gravity changed.
  void bodyChanged(Rigidbody& b);
  // Brings Bullet up to date with the components (bodies, shapes, joints).
  void ensureSynced();

  // Velocity getters and setters for Rigidbody.
  Vec3 velocity(const BodyState& s) const;
  Vec3 angularVelocity(const BodyState& s) const;
  void setVelocity(BodyState& s, const Vec3& v);
  void setAngularVelocity(BodyState& s, const Vec3& w);
  void addImpulse(BodyState& s, const Vec3& j);
  void addAngularImpulse(BodyState& s, const Vec3& l);
  Vec3 worldCenterOfMass(const BodyState& s) const;

  // For tests and benchmarks.
  btDiscreteDynamicsWorld& bullet() { return *dynamics_; }
  int lastSubSteps() const { return lastSubSteps_; }
  size_t bodyCount() const { return bodies_.size(); }
  size_t jointCount() const;

 private:
  struct PairKey {
    uint64_t a, b;  // collider ids, a < b
    bool trigger;
    friend bool operator<(const PairKey& x, const PairKey& y) {
      return std::tie(x.a, x.b, x.trigger) < std::tie(y.a, y.b, y.trigger);
    }
  };
  struct NewPair {
    Ref<Collider> a, b;
    Vec3 point;
    Vec3 normalOnA;  // out of b towards a
    Vec3 velA, velB;
  };
  class PairFilter;

  // (Re)creates the Bullet world. Done whenever the world is empty, so that a scene loaded again
  // steps exactly as it did the first time.
  void createBulletWorld();
  void destroyBulletWorld();
  void freshWorldIfEmpty();
  void syncStructure();
  void attachCollider(ColliderState& cs);
  void detachCollider(ColliderState& cs);
  void buildShape(ColliderState& cs);
  void rebuildBody(BodyState& b);
  void takeOutOfWorld(BodyState& b);
  void createPendingJoints();
  void destroyConstraint(JointState& j);
  BodyState* findOwner(const Collider& c) const;
  BodyState* stateOf(const Object& o) const;

  void preStep(float h);
  int chooseSubSteps(float h) const;
  void subStep(float h, int index, int count);
  // Pairs touching now that were not in `before` go to `entered`; every pair with a manifold
  // point goes to `present`.
  void collectTouches(const std::set<PairKey>& before, std::set<PairKey>& present,
                      std::map<PairKey, NewPair>& entered);
  void writeBack();
  void dispatch(std::map<PairKey, NewPair>& entered);
  ColliderState* resolveCollider(const btCollisionObject* o, int childIndex) const;
  btTransform objectPose(const Object& o) const;
  // The shape's frame in the body object's frame, composed down the hierarchy so that it does
  // not drift with the body's world pose.
  btTransform shapeInObject(const BodyState& b, const ColliderState& cs) const;
  btTransform shapeInWorld(const ColliderState& cs) const;
  void clampAngular(BodyState& b);

  WorldImpl& world_;
  // Declared in the order Bullet needs them to outlive each other.
  std::unique_ptr<PairFilter> filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

  std::vector<std::unique_ptr<BodyState>> bodies_;  // creation order
  std::vector<std::unique_ptr<ColliderState>> colliders_;
  std::vector<std::unique_ptr<JointState>> joints_;
  std::unordered_map<const Object*, BodyState*> bodyByObject_;
  uint64_t nextId_ = 1;
  bool structureDirty_ = true;
  std::set<PairKey> touching_;  // pairs in contact after the last step
  int lastSubSteps_ = 1;
  // Reused by writeBack every step, so the step allocates nothing once it has warmed up.
  std::vector<std::pair<int, BodyState*>> writeOrder_;
};

}  // namespace rf::engine
