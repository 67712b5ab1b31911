#pragma once
// The Bullet side of the physics module: one discrete dynamics world per game world, the
// bookkeeping that ties our components to Bullet objects, and the fixed step.
//
// Contents:
//   ColliderState / BodyState / JointState   what the engine keeps per component
//   PhysicsWorld                             the WorldSystem; owns the Bullet world
//
// Lifetimes: a state exists while its component is enabled on an active object. The components
// know nothing of their states: the world finds a component's state by the component's address
// (PhysicsWorld::of(world) finds the world), and a state holds a plain pointer back to its
// component, dropped when the component leaves. A joint's rest pose is kept here too, from the
// joint's first wake for as long as the joint lives.
//
// One fixed step (physicsStep):
//   1. structure: colliders find their bodies, shapes and compounds are rebuilt, joints made;
//      colliders whose transforms have not changed are passed over
//   2. pre-step: kinematic targets, teleports of moved dynamic bodies, animated compound
//      children (only those whose pose in their body changed), moved static colliders
//   3. n sub-steps (1..4, more when something moves fast near a solid collider it can meet;
//      triggers only sense and add none): drag,
//      angular cap, trigger objects follow their bodies, Bullet steps, touching pairs collected
//   4. write-back: dynamic bodies' poses into their transforms, parents before children
//   5. contact and trigger callbacks for the pairs that began, in collider creation order
//
// Once warmed up, a step allocates nothing: the pair lists and the write-back order are kept
// between steps.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/world_impl.h"
#include "platform/physics.h"

namespace rf::engine {

struct BodyState;

// The ancestors of a collider's transform as last seen, up to its body's transform (or the
// root): lets the step tell at a glance that nothing in between was reparented.
struct AncestorChain {
  static constexpr int kMax = 12;
  const Transform* links[kMax] = {};
  int count = -1;  // -1: not recorded (or deeper than kMax)
};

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
  // Structure check: the transform version and ancestors the owner was last found with.
  uint64_t checkedVersion = ~0ull;
  AncestorChain chain;
  // Pose check: a signature of the local transforms between the collider and its body (see
  // poseSignature) and the scale above them, when localInBody was last confirmed.
  bool poseKnown = false;
  uint64_t poseSignature = 0;
  Vec3 poseScale{1};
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
  // The motion the body had when it joined, given to its Bullet body when that is first made.
  Vec3 startVelocity{0};
  Vec3 startAngularVelocity{0};
  // This step: how far the body may travel (m) and whether it is swept against tunnelling.
  float travel = 0;
  bool sweep = false;
  float sweepThreshold = 0;  // Bullet's motion threshold when sweeping (0: a compound)
};

class PhysicsWorld final : public WorldSystem {
 public:
  static constexpr float kGravity = -9.81f;
  static constexpr int kMaxSubSteps = 4;
  // Sub-steps are added until nothing moves further than this within one, relative to what it
  // could meet this step.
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
  // A body joins with the motion it had while it was not simulated.
  void addBody(Rigidbody& b, const Vec3& velocity, const Vec3& angularVelocity);
  // The motion the body leaves with; nullopt when it never had a Bullet body (then its motion
  // is what it joined with).
  struct Motion {
    Vec3 velocity, angularVelocity;
  };
  std::optional<Motion> removeBody(Rigidbody& b);
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addJoint(Joint& j);
  void removeJoint(Joint& j);
  // Takes the joint's rest pose, once in the joint's life; its first wake does it.
  void captureRestPose(const Joint& j);
  // A collider's trigger flag, size or centre changed.
  void colliderChanged(Collider& c);
  // A body's mass, kinematic flag or gravity changed.
  void bodyChanged(Rigidbody& b);
  // Brings Bullet up to date with the components (bodies, shapes, joints).
  void ensureSynced();

  // The states of simulated components, or nullptr.
  BodyState* stateOf(const Rigidbody& b) const;
  ColliderState* stateOf(const Collider& c) const;
  // The body a simulated collider is attached to: true and `body` (nullptr for a static
  // collider) when the world has placed it, false when the collider is not placed yet.
  bool attachedBody(const Collider& c, Rigidbody*& body) const;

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
    friend bool operator==(const PairKey& x, const PairKey& y) = default;
  };
  struct NewPair {
    PairKey key;
    Ref<Collider> a, b;
    Vec3 point;
    Vec3 normalOnA;  // out of b towards a
    Vec3 velA, velB;
  };
  // The relative pose of the two sides when the joint first woke. `alive` tells a joint from
  // a later one at the same address.
  struct RestPose {
    std::shared_ptr<bool> alive;
    bool toBody = false;        // taken against a connected body
    Mat4 connectedFromThis{1};  // this object's frame in the connected body's object frame
  };
  class PairFilter;
  class NearbyQuery;

  // (Re)creates the Bullet world. Done whenever the world is empty, so that a scene loaded again
  // steps exactly as it did the first time; not before the first body, collider or joint
  // arrives (until then dynamics_ is null and a step moves nothing).
  void createBulletWorld();
  void destroyBulletWorld();
  void freshWorldIfEmpty();
  void syncStructure();
  // False when the collider's owner, trigger flag and shape are as attached.
  bool colliderNeedsAttaching(ColliderState& cs, BodyState*& owner);
  void attachCollider(ColliderState& cs);
  void detachCollider(ColliderState& cs);
  void buildShape(ColliderState& cs);
  void rebuildBody(BodyState& b);
  void takeOutOfWorld(BodyState& b);
  void createPendingJoints();
  void destroyConstraint(JointState& j);
  const RestPose* restPoseOf(const Joint& j) const;
  BodyState* findOwner(const Collider& c) const;
  BodyState* stateOfObject(const Object& o) const;

  void preStep(float h);
  // Whether the collider's pose in its body may have changed since it was last confirmed.
  bool poseMayHaveChanged(const BodyState& b, ColliderState& cs, uint64_t bodyVersion,
                          uint64_t bodyOwnVersion, const Vec3& scaleAbove) const;
  // Also decides which bodies are swept this step.
  int chooseSubSteps(float h);
  void subStep(float h, int index, int count);
  // Pairs touching now that were not touching after the previous sub-step go to entered_; every
  // pair with a manifold point goes to `present` (sorted).
  void collectTouches(const std::vector<PairKey>& before, std::vector<PairKey>& present);
  void writeBack();
  void dispatch();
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
  std::unordered_map<const Rigidbody*, BodyState*> bodyOf_;
  std::unordered_map<const Collider*, ColliderState*> colliderOf_;
  std::unordered_map<const Joint*, JointState*> jointOf_;
  // Outlive the Bullet world and the joints' states: a joint keeps its rest pose while disabled.
  std::unordered_map<const Joint*, RestPose> restPoses_;
  uint64_t nextId_ = 1;
  bool structureDirty_ = true;
  int lastSubSteps_ = 1;
  // Kept between steps, so that a step allocates nothing once it has warmed up.
  std::vector<PairKey> touching_;  // pairs in contact after the last step, sorted
  std::vector<PairKey> present_;   // scratch of one sub-step
  std::vector<NewPair> entered_;   // pairs that began this step, sorted by key
  std::vector<std::pair<int, BodyState*>> writeOrder_;
  std::vector<Ref<Component>> receivers_;
};

}  // namespace rf::engine
