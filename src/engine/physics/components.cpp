// The physics components of platform/physics.h: their fields and the calls they pass on to the
// world's PhysicsWorld. Without a physics system (or while inactive) they are plain data.

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"

namespace rf {

namespace {

// Finds the world's entry in the registry that PhysicsWorld's constructor fills and its destructor
// clears, so it gives nullptr when no physics system exists for that world. It goes through the
// component's object, which is why the destructors below test isActiveAndEnabled() before calling
// it.
engine::PhysicsWorld* physicsOf(const Component& c) {
  return engine::PhysicsWorld::of(c.object().world());
}

// A simulated body: its world and state, or both nullptr.
struct Simulated {
  engine::PhysicsWorld* world = nullptr;
  engine::BodyState* state = nullptr;
  explicit operator bool() const { return state != nullptr; }
};
// A state exists from addBody to removeBody, but its Bullet body may still be unbuilt or out of
// date. Callers therefore run ensureSynced() before using it; syncing rebuilds inside the state
// and never replaces it, so the pointer stays good.
Simulated simulated(const Rigidbody& r) {
  engine::PhysicsWorld* pw = physicsOf(r);
  engine::BodyState* s = pw ? pw->stateOf(r) : nullptr;
  return s ? Simulated{pw, s} : Simulated{};
}

}  // namespace

// --- Rigidbody ---------------------------------------------------------------------------------

// A component destroyed without onDisable (the world freeing everything at shutdown) still
// leaves the simulation; one that never took part has nothing to leave (and maybe no object).
Rigidbody::~Rigidbody() {
  if (isActiveAndEnabled())
    if (auto* pw = physicsOf(*this)) pw->removeBody(*this);
}

void Rigidbody::describe(Fields& f) {
  // Read through the getters, because the fields are stale while the body is simulated.
  Vec3 v = velocity(), w = angularVelocity();
  float drag = drag_, angularDrag = angularDrag_;
  RF_FIELDS(f, mass_, drag, angularDrag, useGravity_);
  f.field("isKinematic", kinematic_);
  f.field("maxAngularVelocity", maxAngularVelocity_);
  f.field("velocity", v);
  f.field("angularVelocity", w);
  if (!f.loading()) return;
  drag_ = drag;
  angularDrag_ = angularDrag;
  velocity_ = v;
  angularVelocity_ = w;
  // Mass, gravity and the kinematic flag take effect in a rebuild, which carries the old motion
  // over. The loaded velocities must therefore be set after the sync, or the rebuild would work
  // from the old ones.
  if (auto sim = simulated(*this)) {
    sim.world->bodyChanged(*this);
    sim.world->ensureSynced();
    sim.world->setVelocity(*sim.state, v);
    sim.world->setAngularVelocity(*sim.state, w);
  }
}

// The velocities are only stored here; the next sync builds the Bullet body and starts it with
// them, unless it is kinematic.
void Rigidbody::onEnable() {
  if (auto* pw = physicsOf(*this)) pw->addBody(*this, velocity_, angularVelocity_);
}

void Rigidbody::onDisable() {
  if (auto* pw = physicsOf(*this))
    if (auto motion = pw->removeBody(*this)) {
      // No motion comes back if the Bullet body was never built, as when enabled and disabled with
      // no sync between. The fields then still hold what addBody was given.
      velocity_ = motion->velocity;
      angularVelocity_ = motion->angularVelocity;
    }
}

void Rigidbody::setMass(float kilograms) {
  // The floor keeps the division in addImpulse finite and the mass above zero, which Bullet takes
  // to mean immovable.
  mass_ = std::max(kilograms, 1e-4f);
  if (auto sim = simulated(*this)) sim.world->bodyChanged(*this);
}

// No rebuild is needed, since subStep reads the drag each time. A drag of 2 over a 0.02 s step
// leaves 1 / 1.04, about 0.96, of the velocity however many sub-steps share it; infinity leaves
// none.
void Rigidbody::setDrag(float perSecond) { drag_ = std::max(perSecond, 0.0f); }
void Rigidbody::setAngularDrag(float perSecond) { angularDrag_ = std::max(perSecond, 0.0f); }

void Rigidbody::setUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  if (auto sim = simulated(*this)) sim.world->bodyChanged(*this);
}

void Rigidbody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  // Matches rebuildBody, which starts a body that was kinematic from rest.
  if (!on) velocity_ = angularVelocity_ = Vec3(0);
  if (auto sim = simulated(*this)) {
    // At once: the calls that usually follow (velocity, impulse) need the dynamic body.
    sim.world->bodyChanged(*this);
    sim.world->ensureSynced();
  }
}

void Rigidbody::setMaxAngularVelocity(float radiansPerSecond) {
  maxAngularVelocity_ = std::max(radiansPerSecond, 0.0f);
  // Setting the current spin again applies the new cap: 10 rad/s under a cap of 7 becomes 7 about
  // the same axis.
  Vec3 w = angularVelocity();
  if (glm::length(w) > maxAngularVelocity_) setAngularVelocity(w);
}

// For a simulated kinematic body this is the velocity preStep derived from its transform's
// movement, not a value anyone set.
Vec3 Rigidbody::velocity() const {
  if (auto sim = simulated(*this)) {
    sim.world->ensureSynced();
    return sim.world->velocity(*sim.state);
  }
  return velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (kinematic_) return;
  if (auto sim = simulated(*this)) {
    // Without the sync a newly enabled body has no Bullet body yet, and the world's setter would
    // silently drop the value.
    sim.world->ensureSynced();
    sim.world->setVelocity(*sim.state, v);
    return;
  }
  velocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
  if (auto sim = simulated(*this)) {
    sim.world->ensureSynced();
    return sim.world->angularVelocity(*sim.state);
  }
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (kinematic_) return;
  if (auto sim = simulated(*this)) {
    sim.world->ensureSynced();
    sim.world->setAngularVelocity(*sim.state, w);
    return;
  }
  float len = glm::length(w);
  angularVelocity_ = len > maxAngularVelocity_ ? w * (maxAngularVelocity_ / len) : w;
}

void Rigidbody::addImpulse(const Vec3& impulse) {
  if (kinematic_) return;
  if (auto sim = simulated(*this)) {
    sim.world->ensureSynced();
    sim.world->addImpulse(*sim.state, impulse);
    return;
  }
  // An impulse of 10 on 5 kg adds 2 m/s, kept for addBody when the body is enabled.
  velocity_ += impulse / mass_;
}

void Rigidbody::addAngularImpulse(const Vec3& angularImpulse) {
  // The inertia comes from the simulated shape; an unsimulated body has none to go by.
  if (kinematic_) return;
  if (auto sim = simulated(*this)) {
    sim.world->ensureSynced();
    sim.world->addAngularImpulse(*sim.state, angularImpulse);
  }
}

// The two answers can differ: with a single solid collider the simulated centre is that collider's
// centre, while the fallback is the object's origin.
Vec3 Rigidbody::worldCenterOfMass() const {
  if (auto sim = simulated(*this)) {
    sim.world->ensureSynced();
    return sim.world->worldCenterOfMass(*sim.state);
  }
  return object().transform().position();
}

// --- Colliders ---------------------------------------------------------------------------------

Collider::~Collider() {
  if (isActiveAndEnabled())
    if (auto* pw = physicsOf(*this)) pw->removeCollider(*this);
}

void Collider::onEnable() {
  if (auto* pw = physicsOf(*this)) pw->addCollider(*this);
}

void Collider::onDisable() {
  // Removing a solid collider also takes its body out of the Bullet world until the next sync
  // rebuilds it with the remaining shapes.
  if (auto* pw = physicsOf(*this)) pw->removeCollider(*this);
}

void Collider::setTrigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  shapeChanged();
}

void Collider::setCenter(const Vec3& c) {
  center_ = c;
  shapeChanged();
}

void Collider::shapeChanged() {
  // An unregistered collider is skipped because colliderChanged would still force a full sync;
  // enabling it builds the shape from the current fields anyway.
  if (auto* pw = physicsOf(*this); pw && pw->stateOf(*this)) pw->colliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (auto* pw = physicsOf(*this)) {
    Rigidbody* body = nullptr;
    // The body may be nullptr here: an attached collider without an owner is static, and that
    // answer is final. It dates from the last sync.
    if (pw->attachedBody(*this, body)) return body;
  }
  // Not attached yet, so search as findOwner does, nearest object first and starting with the
  // collider's own.
  for (const Object* o = &object(); o; o = o->parent())
    if (Rigidbody* r = o->getComponent<Rigidbody>(); r && r->enabled()) return r;
  return nullptr;
}

void Collider::describeCommon(Fields& f) {
  f.field("center", center_);
  f.field("isTrigger", trigger_);
}

namespace {
// The shape's centre in world space and the rotation of its frame.
void shapeFrame(const Collider& c, Vec3& centre, glm::mat3& rot) {
  const Transform& t = c.object().transform();
  centre = t.transformPoint(c.center());
  rot = glm::mat3_cast(t.rotation());
}
// A mirrored object has negative scale, which would turn the bounds inside out.
Vec3 absScaleOf(const Collider& c) { return glm::abs(c.object().transform().lossyScale()); }
}  // namespace

void BoxCollider::describe(Fields& f) {
  describeCommon(f);
  f.field("size", size_);
}

void BoxCollider::setSize(const Vec3& s) {
  size_ = glm::abs(s);
  shapeChanged();
}

Bounds BoxCollider::bounds() const {
  Vec3 c;
  glm::mat3 r;
  shapeFrame(*this, c, r);
  Vec3 half = size_ * absScaleOf(*this) * 0.5f;
  Vec3 e(0);
  // Each box axis adds its reach along the world axes. A cube of size 2 turned 45 degrees about z
  // reaches 0.707 + 0.707 = 1.414 in x and y.
  for (int col = 0; col < 3; ++col) e += glm::abs(r[col]) * half[col];
  return {c - e, c + e};
}

void SphereCollider::describe(Fields& f) {
  describeCommon(f);
  f.field("radius", radius_);
}

void SphereCollider::setRadius(float r) {
  radius_ = std::fabs(r);
  shapeChanged();
}

Bounds SphereCollider::bounds() const {
  Vec3 c;
  glm::mat3 rot;
  shapeFrame(*this, c, rot);
  Vec3 s = absScaleOf(*this);
  // The largest scale wins, as in buildShape, so the shape stays a sphere: radius 0.5 at scale (1,
  // 2, 1) gives 1.
  float r = radius_ * std::max({s.x, s.y, s.z});
  return {c - Vec3(r), c + Vec3(r)};
}

void CapsuleCollider::describe(Fields& f) {
  describeCommon(f);
  RF_FIELDS(f, radius_, height_, direction_);
  // Loading bypasses the clamp in setDirection, and bounds() uses the value as an index.
  if (f.loading() && (direction_ < 0 || direction_ > 2))
    f.fail("direction must be 0, 1 or 2", ContentErrorKind::OutOfRange);
}

void CapsuleCollider::setRadius(float r) {
  radius_ = std::fabs(r);
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  height_ = std::fabs(h);
  shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  shapeChanged();
}

Bounds CapsuleCollider::bounds() const {
  Vec3 c;
  glm::mat3 rot;
  shapeFrame(*this, c, rot);
  Vec3 s = absScaleOf(*this);
  int d = direction_;
  float r = radius_ * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
  // Half the length of the inner segment, as the height includes both caps. Radius 0.5 and height
  // 2 give 0.5; height 0.6 is raised to 1 and gives 0, a sphere.
  float half = std::max(height_ * s[d], 2 * r) * 0.5f - r;
  Vec3 e = glm::abs(rot[d]) * half + Vec3(r);
  return {c - e, c + e};
}

// --- Joints ------------------------------------------------------------------------------------

Joint::~Joint() {
  if (isActiveAndEnabled())
    if (auto* pw = physicsOf(*this)) pw->removeJoint(*this);
}

void Joint::awake() {
  // The first capture is kept, so disabling and enabling the joint later does not take a bent pose
  // as its rest pose.
  if (auto* pw = physicsOf(*this)) pw->captureRestPose(*this);
}

void Joint::onEnable() {
  // Only queues the joint; its constraint is made in a sync once the bodies it needs are in the
  // Bullet world.
  if (auto* pw = physicsOf(*this)) pw->addJoint(*this);
}

void Joint::onDisable() {
  if (auto* pw = physicsOf(*this)) pw->removeJoint(*this);
}

void Joint::describeCommon(Fields& f) {
  // These are read when the constraint is made, so a later change shows only after it is remade.
  RF_FIELDS(f, connectedBody, anchor, axis, swingAxis, enableCollision);
}

void HingeJoint::describe(Fields& f) {
  describeCommon(f);
  RF_FIELDS(f, lowerLimit, upperLimit);
  // Equal limits are allowed and lock the hinge. With a connected body the range is passed on
  // mirrored: -10 to 90 degrees becomes -90 to 10.
  if (f.loading() && lowerLimit > upperLimit) f.fail("lowerLimit is above upperLimit");
}

void ConeTwistJoint::describe(Fields& f) {
  describeCommon(f);
  // All in degrees. The centre angles turn the connected side's frame, so the cone need not be
  // centred on the rest pose.
  RF_FIELDS(f, swingSpan1, swingSpan2, twistSpan, swingCentre1, swingCentre2);
}

// --- module ------------------------------------------------------------------------------------

namespace engine {

void registerPhysicsComponents() {
  registerComponentType<Rigidbody>(ComponentOrigin::Engine);
  registerComponentType<BoxCollider>(ComponentOrigin::Engine);
  registerComponentType<SphereCollider>(ComponentOrigin::Engine);
  registerComponentType<CapsuleCollider>(ComponentOrigin::Engine);
  registerComponentType<HingeJoint>(ComponentOrigin::Engine);
  registerComponentType<ConeTwistJoint>(ComponentOrigin::Engine);
}

std::unique_ptr<WorldSystem> createPhysicsSystem(WorldImpl& world) {
  // Construction alone makes the system findable by physicsOf; the Bullet world waits for the
  // first body, collider or joint.
  return std::make_unique<PhysicsWorld>(world);
}

PhysicsStats physicsStats(const WorldSystem& physicsSystem) {
  // The cast is unchecked, so the argument must come from createPhysicsSystem. The joint count
  // leaves out joints still waiting for their constraint.
  const auto& w = static_cast<const PhysicsWorld&>(physicsSystem);
  return {w.bodyCount(), w.jointCount(), w.lastSubSteps()};
}

}  // namespace engine
}  // namespace rf
