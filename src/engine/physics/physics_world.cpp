#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "engine/core/runtime.h"
#include "engine/physics/bullet_convert.h"

namespace rf::engine {

namespace {

constexpr int kBodyTag = 1;
constexpr int kColliderTag = 2;
constexpr float kFriction = 0.6f;
// Rolling friction lets a capsule lying on the ground stop rolling.
constexpr float kRollingFriction = 0.1f;
constexpr float kLimitBias = 0.05f;     // how fast a joint limit pulls back (0..1 per step)
constexpr float kLimitSoftness = 0.1f;  // constraint force mixing on the limits
constexpr int kSolverIterations = 20;
// The solver stops iterating once an iteration changes no constraint's relative velocity by more
// than 1e-5 m/s (the threshold is on its square): a ragdoll in flight or at rest then takes a few
// iterations, one in an impact all of them.
constexpr float kSolverSettled = 1e-10f;

std::unordered_map<const World*, PhysicsWorld*>& registry() { return runtime().physicsWorlds; }

Vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

float volumeOf(const Collider& c, const Vec3& s) {
  switch (c.shape()) {
    case ColliderShape::Box: {
      Vec3 d = static_cast<const BoxCollider&>(c).size() * s;
      return std::max(d.x * d.y * d.z, 1e-9f);
    }
    case ColliderShape::Sphere: {
      float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
      return std::max(4.0f / 3.0f * kPi * r * r * r, 1e-9f);
    }
    case ColliderShape::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      int d = cap.direction();
      float axial = s[d], radial = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      float r = cap.radius() * radial;
      float h = std::max(cap.height() * axial, 2 * r);
      return std::max(kPi * r * r * (h - 2 * r) + 4.0f / 3.0f * kPi * r * r * r, 1e-9f);
    }
  }
  return 1e-9f;
}

// The smallest half-dimension: how thin the shape is, for the sweep against tunnelling.
float thinnestHalf(const Collider& c, const Vec3& s) {
  switch (c.shape()) {
    case ColliderShape::Box: {
      Vec3 d = static_cast<const BoxCollider&>(c).size() * s * 0.5f;
      return std::min({d.x, d.y, d.z});
    }
    case ColliderShape::Sphere:
      return static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
    case ColliderShape::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      int d = cap.direction();
      return cap.radius() * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
    }
  }
  return 0;
}

bool nearlyEqual(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
  btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::fabs(qa.dot(qb)) > 1.0f - 1e-7f;
}

btTransform lerpPose(const btTransform& a, const btTransform& b, float t) {
  if (t >= 1) return b;
  btTransform out;
  out.setOrigin(a.getOrigin().lerp(b.getOrigin(), t));
  out.setRotation(a.getRotation().slerp(b.getRotation(), t));
  return out;
}

// The factor a drag leaves of a velocity over `h`, spread over `count` sub-steps.
float dragFactor(float drag, float h, int count) {
  if (drag <= 0) return 1;
  if (!std::isfinite(drag)) return 0;
  return std::pow(1.0f + drag * h, -1.0f / static_cast<float>(count));
}

}  // namespace

// Decides which broadphase pairs Bullet looks at, after the pairing rules in physics.h.
class PhysicsWorld::PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    Side a = side(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Side b = side(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) return a.kind != Kind::Static || b.kind != Kind::Static;
    return a.kind == Kind::Dynamic || b.kind == Kind::Dynamic;
  }

 private:
  enum class Kind { Static, Kinematic, Dynamic };
  struct Side {
    const BodyState* body = nullptr;
    bool trigger = false;
    Kind kind = Kind::Static;
  };
  static Kind kindOf(const BodyState* b) {
    if (!b) return Kind::Static;
    return b->builtKinematic ? Kind::Kinematic : Kind::Dynamic;
  }
  static Side side(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == kBodyTag) {
      s.body = static_cast<const BodyState*>(o->getUserPointer());
    } else if (o->getUserIndex() == kColliderTag) {
      auto* cs = static_cast<const ColliderState*>(o->getUserPointer());
      s.body = cs->owner;
      s.trigger = cs->trigger;
    }
    s.kind = kindOf(s.body);
    return s;
  }
};

// --- construction ------------------------------------------------------------------------------

// The Bullet world is made when the first body, collider or joint arrives (freshWorldIfEmpty):
// its pools take about 4 MB, touched as they are made, which a scene without physics (the menu)
// never needs.
PhysicsWorld::PhysicsWorld(WorldImpl& world) : world_(world) {
  // Room for the contacts of a scene's worst moment (a ragdoll's eleven bodies meeting the
  // ground and each other), so that a fall's new contacts allocate nothing in the frame.
  constexpr size_t kPairsReserved = 512;
  touching_.reserve(kPairsReserved);
  present_.reserve(kPairsReserved);
  entered_.reserve(kPairsReserved);
  receivers_.reserve(64);
  registry()[&world] = this;
}

void PhysicsWorld::createBulletWorld() {
  filter_ = std::make_unique<PairFilter>();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                        solver_.get(), config_.get());
  dynamics_->setGravity(btVector3(0, kGravity, 0));
  btContactSolverInfo& info = dynamics_->getSolverInfo();
  info.m_numIterations = kSolverIterations;
  info.m_leastSquaresResidualThreshold = kSolverSettled;
  // Same inputs, same order: no randomised solver order.
  info.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  dynamics_->setSynchronizeAllMotionStates(false);
  // A body that has been still for a second rests (Bullet waits two): a fallen ragdoll then
  // lies still within the few seconds before the fall page.
  gDeactivationTime = kRestAfter;
  touching_.clear();
  entered_.clear();
  nextId_ = 1;
}

void PhysicsWorld::destroyBulletWorld() {
  for (auto& j : joints_) destroyConstraint(*j);
  for (auto& c : colliders_)
    if (c->object) dynamics_->removeCollisionObject(c->object.get());
  for (auto& b : bodies_)
    if (b->inWorld) dynamics_->removeRigidBody(b->rb.get());
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
  bodyByObject_.clear();
  bodyOf_.clear();
  colliderOf_.clear();
  jointOf_.clear();
  // The rest poses of joints that are gone.
  std::erase_if(restPoses_, [](const auto& kv) { return !*kv.second.alive; });
  dynamics_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  filter_.reset();
}

void PhysicsWorld::freshWorldIfEmpty() {
  if (!dynamics_) {
    createBulletWorld();
    return;
  }
  if (!bodies_.empty() || !colliders_.empty() || !joints_.empty()) return;
  if (nextId_ == 1) return;  // nothing was ever added since the last start
  destroyBulletWorld();
  createBulletWorld();
}

PhysicsWorld::~PhysicsWorld() {
  destroyBulletWorld();
  auto it = registry().find(&world_);
  if (it != registry().end() && it->second == this) registry().erase(it);
}

PhysicsWorld* PhysicsWorld::of(const World& world) {
  auto it = registry().find(&world);
  return it == registry().end() ? nullptr : it->second;
}

size_t PhysicsWorld::jointCount() const {
  size_t n = 0;
  for (auto& j : joints_)
    if (j->constraint) ++n;
  return n;
}

// --- component side ----------------------------------------------------------------------------

BodyState* PhysicsWorld::stateOf(const Rigidbody& b) const {
  auto it = bodyOf_.find(&b);
  return it == bodyOf_.end() ? nullptr : it->second;
}

ColliderState* PhysicsWorld::stateOf(const Collider& c) const {
  auto it = colliderOf_.find(&c);
  return it == colliderOf_.end() ? nullptr : it->second;
}

bool PhysicsWorld::attachedBody(const Collider& c, Rigidbody*& body) const {
  const ColliderState* s = stateOf(c);
  if (!s || !s->attached) return false;
  body = s->owner ? s->owner->body : nullptr;
  return true;
}

void PhysicsWorld::addBody(Rigidbody& r, const Vec3& velocity, const Vec3& angularVelocity) {
  if (stateOf(r)) return;
  freshWorldIfEmpty();
  auto s = std::make_unique<BodyState>();
  s->body = &r;
  s->id = nextId_++;
  s->startVelocity = velocity;
  s->startAngularVelocity = angularVelocity;
  bodyOf_[&r] = s.get();
  bodyByObject_[&r.object()] = s.get();
  bodies_.push_back(std::move(s));
  structureDirty_ = true;
}

std::optional<PhysicsWorld::Motion> PhysicsWorld::removeBody(Rigidbody& r) {
  BodyState* s = stateOf(r);
  if (!s) return std::nullopt;
  std::optional<Motion> motion;
  if (s->rb) {
    // Kept by the component, so that re-enabling the body resumes it.
    const bool still = s->builtKinematic;
    motion = Motion{bt::toVec(still ? btVector3(0, 0, 0) : s->rb->getLinearVelocity()),
                    bt::toVec(still ? btVector3(0, 0, 0) : s->rb->getAngularVelocity())};
  }
  takeOutOfWorld(*s);
  while (!s->solids.empty()) detachCollider(*s->solids.front());
  while (!s->triggers.empty()) detachCollider(*s->triggers.front());
  for (auto& j : joints_) {
    if (j->a == s) j->a = nullptr;
    if (j->b == s) j->b = nullptr;
  }
  auto byObject = bodyByObject_.find(&r.object());
  if (byObject != bodyByObject_.end() && byObject->second == s) bodyByObject_.erase(byObject);
  bodyOf_.erase(&r);
  std::erase_if(bodies_, [s](const std::unique_ptr<BodyState>& p) { return p.get() == s; });
  structureDirty_ = true;
  return motion;
}

void PhysicsWorld::addCollider(Collider& c) {
  if (stateOf(c)) return;
  freshWorldIfEmpty();
  auto s = std::make_unique<ColliderState>();
  s->collider = &c;
  s->id = nextId_++;
  colliderOf_[&c] = s.get();
  colliders_.push_back(std::move(s));
  structureDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
  ColliderState* s = stateOf(c);
  if (!s) return;
  if (s->attached) detachCollider(*s);
  colliderOf_.erase(&c);
  std::erase_if(colliders_, [s](const std::unique_ptr<ColliderState>& p) { return p.get() == s; });
  structureDirty_ = true;
}

void PhysicsWorld::addJoint(Joint& j) {
  if (jointOf_.count(&j)) return;
  freshWorldIfEmpty();
  auto s = std::make_unique<JointState>();
  s->joint = &j;
  s->id = nextId_++;
  jointOf_[&j] = s.get();
  joints_.push_back(std::move(s));
  structureDirty_ = true;
}

void PhysicsWorld::removeJoint(Joint& j) {
  auto it = jointOf_.find(&j);
  if (it == jointOf_.end()) return;
  JointState* s = it->second;
  destroyConstraint(*s);
  jointOf_.erase(it);
  std::erase_if(joints_, [s](const std::unique_ptr<JointState>& p) { return p.get() == s; });
}

namespace {
Mat4 rigidPose(const Transform& t) {
  return glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
}
}  // namespace

const PhysicsWorld::RestPose* PhysicsWorld::restPoseOf(const Joint& j) const {
  auto it = restPoses_.find(&j);
  if (it == restPoses_.end() || it->second.alive != j.lifetimeToken()) return nullptr;
  return &it->second;
}

void PhysicsWorld::captureRestPose(const Joint& j) {
  if (restPoseOf(j)) return;
  RestPose rest;
  rest.alive = j.lifetimeToken();
  const Mat4 self = rigidPose(j.transform());
  rest.toBody = static_cast<bool>(j.connectedBody);
  rest.connectedFromThis =
      j.connectedBody ? glm::inverse(rigidPose(j.connectedBody->transform())) * self : self;
  // A joint of the same address before this one is gone; so may be others.
  std::erase_if(restPoses_, [](const auto& kv) { return !*kv.second.alive; });
  restPoses_[&j] = std::move(rest);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (ColliderState* s = stateOf(c)) s->shapeDirty = true;
  structureDirty_ = true;
}

void PhysicsWorld::bodyChanged(Rigidbody& r) {
  if (BodyState* s = stateOf(r)) s->needsRebuild = true;
  structureDirty_ = true;
}

void PhysicsWorld::ensureSynced() {
  if (structureDirty_) syncStructure();
}

// --- structure ---------------------------------------------------------------------------------

BodyState* PhysicsWorld::stateOfObject(const Object& o) const {
  auto it = bodyByObject_.find(&o);
  return it == bodyByObject_.end() ? nullptr : it->second;
}

BodyState* PhysicsWorld::findOwner(const Collider& c) const {
  for (const Object* o = &c.object(); o; o = o->parent())
    if (BodyState* b = stateOfObject(*o)) return b;
  return nullptr;
}

namespace {

// The ancestors from `t` up to `stop` (inclusive), or to the root when `stop` is nullptr.
void recordChain(AncestorChain& chain, const Transform& t, const Transform* stop) {
  int n = 0;
  for (const Transform* p = &t; p != stop;) {
    p = p->parent();
    if (!p) break;
    if (n == AncestorChain::kMax) {
      chain.count = -1;
      return;
    }
    chain.links[n++] = p;
  }
  chain.count = n;
}

bool sameChain(const AncestorChain& chain, const Transform& t, bool toRoot) {
  if (chain.count < 0) return false;
  const Transform* p = &t;
  for (int i = 0; i < chain.count; ++i) {
    p = p->parent();
    if (p != chain.links[i]) return false;
  }
  return !toRoot || p->parent() == nullptr;
}

}  // namespace

void PhysicsWorld::syncStructure() {
  // Without a structural change (a component added, removed or changed) a collider can only
  // have changed body by being reparented, or shape by being scaled: colliders whose ancestors
  // are the same and whose transform has not changed are passed over.
  const bool full = structureDirty_;
  structureDirty_ = false;
  for (auto& up : colliders_) {
    ColliderState& cs = *up;
    const Collider& c = *cs.collider;
    const Transform& t = c.object().transform();
    const uint64_t version = t.version();
    const bool sameAncestors = !full && cs.attached && sameChain(cs.chain, t, !cs.owner);
    if (sameAncestors && version == cs.checkedVersion) continue;
    BodyState* owner = sameAncestors ? cs.owner : findOwner(c);
    const bool trigger = c.isTrigger();
    if (glm::any(glm::greaterThan(glm::abs(absScale(t) - cs.builtScale), Vec3(1e-6f))))
      cs.shapeDirty = true;
    cs.checkedVersion = version;
    if (!sameAncestors) {
      recordChain(cs.chain, t, owner ? &owner->body->object().transform() : nullptr);
      cs.poseKnown = false;
    }
    if (cs.attached && owner == cs.owner && trigger == cs.trigger && !cs.shapeDirty) continue;
    if (cs.attached) detachCollider(cs);
    if (cs.shapeDirty || !cs.shape) buildShape(cs);
    cs.owner = owner;
    cs.trigger = trigger;
    attachCollider(cs);
  }
  for (auto& b : bodies_)
    if (b->needsRebuild || !b->inWorld) rebuildBody(*b);
  createPendingJoints();
}

void PhysicsWorld::buildShape(ColliderState& cs) {
  const Collider& c = *cs.collider;
  const Vec3 s = absScale(c.object().transform());
  std::unique_ptr<btCollisionShape> shape;
  switch (c.shape()) {
    case ColliderShape::Box: {
      Vec3 half = glm::max(static_cast<const BoxCollider&>(c).size() * s * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(bt::toBt(half));
      // The default margin would round off small boxes such as the feet.
      box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
      shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere: {
      float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
      shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
      break;
    }
    case ColliderShape::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      int d = std::clamp(cap.direction(), 0, 2);
      float r = std::max(cap.radius() * std::max(s[(d + 1) % 3], s[(d + 2) % 3]), 1e-4f);
      float h = std::max(cap.height() * s[d], 2 * r);
      float cylinder = h - 2 * r;
      if (d == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (d == 2)
        shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        shape = std::make_unique<btCapsuleShape>(r, cylinder);
      break;
    }
  }
  shape->setUserPointer(&cs);
  cs.shape = std::move(shape);
  cs.builtScale = s;
  cs.shapeDirty = false;
}

void PhysicsWorld::attachCollider(ColliderState& cs) {
  BodyState* owner = cs.owner;
  auto byId = [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; };
  if (owner && !cs.trigger) {
    auto& v = owner->solids;
    v.insert(std::upper_bound(v.begin(), v.end(), &cs, byId), &cs);
    takeOutOfWorld(*owner);
    owner->needsRebuild = true;
  } else {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(cs.shape.get());
    obj->setUserPointer(&cs);
    obj->setUserIndex(kColliderTag);
    obj->setFriction(kFriction);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    if (owner) {
      // A trigger riding on a body: placed from the body's pose every sub-step.
      auto& v = owner->triggers;
      v.insert(std::upper_bound(v.begin(), v.end(), &cs, byId), &cs);
      obj->forceActivationState(DISABLE_DEACTIVATION);
      if (owner->rb) {
        cs.localInBody = owner->comOffset.inverse() * shapeInObject(*owner, cs);
        obj->setWorldTransform(owner->rb->getWorldTransform() * cs.localInBody);
      } else {
        obj->setWorldTransform(shapeInWorld(cs));
      }
    } else {
      obj->setWorldTransform(shapeInWorld(cs));
      cs.placedVersion = cs.collider->object().transform().version();
    }
    dynamics_->addCollisionObject(obj.get(), btBroadphaseProxy::AllFilter,
                                  btBroadphaseProxy::AllFilter);
    cs.object = std::move(obj);
  }
  cs.attached = true;
}

void PhysicsWorld::detachCollider(ColliderState& cs) {
  if (cs.object) {
    dynamics_->removeCollisionObject(cs.object.get());
    cs.object.reset();
  }
  if (BodyState* b = cs.owner) {
    if (std::erase(b->solids, &cs)) {
      takeOutOfWorld(*b);
      b->needsRebuild = true;
    }
    std::erase(b->triggers, &cs);
  }
  cs.owner = nullptr;
  cs.childIndex = -1;
  cs.attached = false;
  cs.poseKnown = false;
  structureDirty_ = true;
}

void PhysicsWorld::takeOutOfWorld(BodyState& b) {
  for (auto& j : joints_)
    if (j->a == &b || j->b == &b) destroyConstraint(*j);
  if (b.inWorld) {
    dynamics_->removeRigidBody(b.rb.get());
    b.inWorld = false;
  }
}

btTransform PhysicsWorld::objectPose(const Object& o) const {
  const Transform& t = o.transform();
  return btTransform(bt::toBt(t.rotation()), bt::toBt(t.position()));
}

btTransform PhysicsWorld::shapeInWorld(const ColliderState& cs) const {
  const Transform& t = cs.collider->object().transform();
  Vec3 origin = t.transformPoint(cs.collider->center());
  return btTransform(bt::toBt(t.rotation()), bt::toBt(origin));
}

btTransform PhysicsWorld::shapeInObject(const BodyState& b, const ColliderState& cs) const {
  const Transform& bodyT = b.body->object().transform();
  // The local transforms from the collider's object up to the body's object applied to the
  // centre in turn, then the body's own scale: the result is in the body object's unscaled
  // frame.
  Vec3 origin = cs.collider->center();
  Quat q(1, 0, 0, 0);
  for (const Transform* t = &cs.collider->object().transform(); t && t != &bodyT; t = t->parent()) {
    const Quat r = t->localRotation();
    origin = t->localPosition() + r * (t->localScale() * origin);
    q = r * q;
  }
  origin *= bodyT.localScale();
  if (const Transform* p = bodyT.parent()) origin *= p->lossyScale();
  return btTransform(bt::toBt(glm::normalize(q)), bt::toBt(origin));
}

void PhysicsWorld::rebuildBody(BodyState& b) {
  takeOutOfWorld(b);
  Rigidbody& r = *b.body;
  const bool hadBody = static_cast<bool>(b.rb);
  for (ColliderState* cs : b.solids) cs->poseKnown = false;
  for (ColliderState* cs : b.triggers) cs->poseKnown = false;
  const bool wasKinematic = b.builtKinematic;
  btVector3 oldV(0, 0, 0), oldW(0, 0, 0), oldCom(0, 0, 0);
  if (hadBody) {
    oldV = b.rb->getLinearVelocity();
    oldW = b.rb->getAngularVelocity();
    oldCom = b.rb->getCenterOfMassPosition();
  }

  const float mass = std::max(r.mass(), 1e-4f);
  const size_t n = b.solids.size();
  std::vector<btTransform> local(n);
  for (size_t i = 0; i < n; ++i) local[i] = shapeInObject(b, *b.solids[i]);

  btCollisionShape* shape = nullptr;
  btVector3 inertia(0, 0, 0);
  std::unique_ptr<btCompoundShape> compound;
  if (n == 1) {
    // One collider: the body's frame is the shape's own, so the shape can be swept against
    // tunnelling (Bullet sweeps convex shapes only).
    shape = b.solids[0]->shape.get();
    b.comOffset = local[0];
    shape->calculateLocalInertia(mass, inertia);
    b.solids[0]->childIndex = -1;
    b.solids[0]->localInBody = btTransform::getIdentity();
  } else {
    // No tree over the children: a figure's dozen or so colliders are tested one by one faster
    // than a tree is kept up to date as they move every step.
    compound = std::make_unique<btCompoundShape>(false);
    if (n == 0) {
      b.comOffset = btTransform::getIdentity();
      inertia = btVector3(1, 1, 1) * (mass / 6.0f);
    } else {
      // Mass spread by volume; the body's frame is the principal frame of the whole.
      btCompoundShape probe(false);
      std::vector<btScalar> masses(n);
      float total = 0;
      for (size_t i = 0; i < n; ++i) {
        probe.addChildShape(local[i], b.solids[i]->shape.get());
        masses[i] = volumeOf(*b.solids[i]->collider, b.solids[i]->builtScale);
        total += masses[i];
      }
      for (auto& m : masses) m *= mass / total;
      btTransform principal;
      probe.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
      b.comOffset = principal;
      btTransform toBody = principal.inverse();
      for (size_t i = 0; i < n; ++i) {
        btTransform child = toBody * local[i];
        compound->addChildShape(child, b.solids[i]->shape.get());
        b.solids[i]->childIndex = static_cast<int>(i);
        b.solids[i]->localInBody = child;
      }
    }
    compound->setUserPointer(nullptr);
    shape = compound.get();
  }
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], mass * 1e-6f);

  const bool kinematic = r.isKinematic();
  if (!hadBody) {
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, shape,
                                                  kinematic ? btVector3(0, 0, 0) : inertia);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(kBodyTag);
  } else {
    b.rb->setCollisionShape(shape);
  }
  btRigidBody& rb = *b.rb;
  // The old compound may only go once the body no longer points at it.
  b.compound = std::move(compound);

  int flags = rb.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) {
    rb.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    rb.setMassProps(mass, inertia);
  }
  rb.setCollisionFlags(flags);
  // Our own drag; and no gyroscopic term, so a spin set by the game stays what it was set to.
  rb.setDamping(0, 0);
  rb.setFlags(r.useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
  rb.setFriction(kFriction);
  rb.setRollingFriction(kRollingFriction);
  rb.setRestitution(0);

  const btTransform pose = objectPose(r.object()) * b.comOffset;
  rb.setCenterOfMassTransform(pose);
  rb.updateInertiaTensor();

  btVector3 v(0, 0, 0), w(0, 0, 0);
  if (!kinematic) {
    if (!hadBody) {
      v = bt::toBt(b.startVelocity);
      w = bt::toBt(b.startAngularVelocity);
    } else if (!wasKinematic) {
      // Same motion, measured at the new centre of mass.
      w = oldW;
      v = oldV + oldW.cross(pose.getOrigin() - oldCom);
    }
  }
  rb.setLinearVelocity(v);
  rb.setAngularVelocity(w);
  rb.setInterpolationLinearVelocity(v);
  rb.setInterpolationAngularVelocity(w);
  b.kinematicVelocity = btVector3(0, 0, 0);
  b.kinematicAngularVelocity = btVector3(0, 0, 0);

  if (!kinematic && n == 1) {
    float thin = thinnestHalf(*b.solids[0]->collider, b.solids[0]->builtScale);
    b.sweepThreshold = thin * 0.5f;
    rb.setCcdSweptSphereRadius(thin * 0.8f);
  } else {
    b.sweepThreshold = 0;
    rb.setCcdSweptSphereRadius(0);
  }
  b.sweep = b.sweepThreshold > 0;
  rb.setCcdMotionThreshold(b.sweepThreshold);

  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  b.boundingRadius = n == 0 ? 0 : std::max(lo.length(), hi.length());

  b.builtKinematic = kinematic;
  dynamics_->addRigidBody(&rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  if (!r.useGravity()) rb.setGravity(btVector3(0, 0, 0));
  if (kinematic)
    rb.forceActivationState(DISABLE_DEACTIVATION);
  else
    rb.forceActivationState(ACTIVE_TAG);
  rb.setDeactivationTime(0);
  clampAngular(b);
  b.inWorld = true;
  b.needsRebuild = false;
  b.writtenVersion = r.object().transform().version();
  b.stepStart = b.stepTarget = pose;

  for (ColliderState* t : b.triggers) {
    t->localInBody = b.comOffset.inverse() * shapeInObject(b, *t);
    if (t->object) t->object->setWorldTransform(pose * t->localInBody);
  }
}

void PhysicsWorld::destroyConstraint(JointState& j) {
  if (!j.constraint) return;
  dynamics_->removeConstraint(j.constraint.get());
  j.constraint.reset();
}

void PhysicsWorld::createPendingJoints() {
  for (auto& up : joints_) {
    JointState& js = *up;
    if (js.constraint) continue;
    Joint& j = *js.joint;
    BodyState* self = stateOfObject(j.object());
    if (!self || !self->inWorld) continue;
    // A joint that woke while no physics ran takes its rest pose now.
    captureRestPose(j);
    const RestPose& restPose = *restPoseOf(j);
    // A joint made against a body that is gone holds nothing (it must not turn into a joint to
    // the world at that body's last place).
    if (restPose.toBody && !j.connectedBody) continue;
    BodyState* other = nullptr;
    if (j.connectedBody) {
      other = stateOf(*j.connectedBody);
      if (!other || !other->inWorld) continue;
    }
    js.a = self;
    js.b = other;

    // The joint's frame in its own object: origin at the anchor, x along the axis.
    Vec3 x = glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : Vec3(1, 0, 0);
    Vec3 y = j.swingAxis - glm::dot(j.swingAxis, x) * x;
    if (glm::length(y) < 1e-6f) y = std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    y = glm::normalize(y - glm::dot(y, x) * x);
    Vec3 z = glm::cross(x, y);
    const bool hinge = dynamic_cast<HingeJoint*>(&j) != nullptr;
    // Bullet's hinge turns about its frame's z, the cone twists about its frame's x.
    btMatrix3x3 basis = hinge ? btMatrix3x3(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z)
                              : btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btTransform inSelf(basis, bt::toBt(j.anchor));
    btTransform rest = bt::toBt(restPose.connectedFromThis);
    btTransform inOther = rest * inSelf;  // world frame when there is no connected body
    btTransform frameSelf = self->comOffset.inverse() * inSelf;

    std::unique_ptr<btTypedConstraint> c;
    if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
      float lo = h->lowerLimit * kDegToRad, hi = h->upperLimit * kDegToRad;
      std::unique_ptr<btHingeConstraint> hc;
      // Bullet measures the hinge angle as body A's turn relative to body B, and a limit
      // with relaxation would bounce like a ball: joints of a body stop dead.
      if (other) {
        hc = std::make_unique<btHingeConstraint>(*other->rb, *self->rb,
                                                 other->comOffset.inverse() * inOther, frameSelf);
        hc->setLimit(-hi, -lo, 1.0f, 0.3f, 0.0f);
      } else {
        hc = std::make_unique<btHingeConstraint>(*self->rb, frameSelf);
        hc->setLimit(lo, hi, 1.0f, 0.3f, 0.0f);
      }
      c = std::move(hc);
    } else if (auto* k = dynamic_cast<ConeTwistJoint*>(&j)) {
      // The cone's centre: the connected side's frame turned by the centre angles (swing1 is
      // about the frame's z, swing2 about its y).
      btQuaternion centre(btVector3(0, 0, 1), k->swingCentre1 * kDegToRad);
      centre *= btQuaternion(btVector3(0, 1, 0), k->swingCentre2 * kDegToRad);
      btTransform turned = inOther * btTransform(centre);
      auto cc = std::make_unique<btConeTwistConstraint>(
          other ? *other->rb : btTypedConstraint::getFixedBody(), *self->rb,
          other ? other->comOffset.inverse() * turned : turned, frameSelf);
      cc->setLimit(k->swingSpan1 * kDegToRad, k->swingSpan2 * kDegToRad, k->twistSpan * kDegToRad,
                   0.9f, kLimitBias, 1.0f);
      c = std::move(cc);
    } else {
      continue;
    }
    // Limits that give a little: a limb pinned between the body and the ground would otherwise
    // be pushed back and forth between contact and limit for ever instead of coming to rest.
    c->setParam(BT_CONSTRAINT_STOP_ERP, kLimitBias, -1);
    c->setParam(BT_CONSTRAINT_STOP_CFM, kLimitSoftness, -1);
    dynamics_->addConstraint(c.get(), !j.enableCollision);
    js.constraint = std::move(c);
  }
}

// --- the step ----------------------------------------------------------------------------------

void PhysicsWorld::physicsStep(WorldImpl&, float h) {
  syncStructure();
  preStep(h);
  const int n = chooseSubSteps(h);
  lastSubSteps_ = n;
  entered_.clear();
  for (int i = 0; i < n; ++i) {
    subStep(h, i, n);
    collectTouches(touching_, present_);
    touching_.swap(present_);
  }
  writeBack();
  dispatch();
}

// A signature of the local transforms between a collider and its body that changes whenever one
// of them changes and stays when only the body (or something above it) moves. version() is the
// sum of the change counts along the parent chain, and a change counts once on the changed
// transform and once on each transform below it. With the m transforms from the collider up to
// the body (the body excluded), version(collider) - version(body) is the sum of their own
// counts: a move of the body or above adds one to each of them and one to the body's own count,
// a change of the k-th of them adds k + 1 to the sum and nothing to the body's. So the sum less
// m times the body's own count moves with the changes in between only.
bool PhysicsWorld::poseMayHaveChanged(const BodyState& b, ColliderState& cs, uint64_t bodyVersion,
                                      uint64_t bodyOwnVersion, const Vec3& scaleAbove) const {
  const Transform& bodyT = b.body->object().transform();
  const Transform& t = cs.collider->object().transform();
  uint64_t m = 0;
  const Transform* p = &t;
  for (; p && p != &bodyT; p = p->parent()) ++m;
  if (!p) {
    cs.poseKnown = false;
    return true;
  }
  const uint64_t signature = t.version() - bodyVersion - m * bodyOwnVersion;
  if (cs.poseKnown && signature == cs.poseSignature && scaleAbove == cs.poseScale) return false;
  cs.poseKnown = true;
  cs.poseSignature = signature;
  cs.poseScale = scaleAbove;
  return true;
}

void PhysicsWorld::preStep(float h) {
  for (auto& up : bodies_) {
    BodyState& b = *up;
    if (!b.inWorld) continue;
    btRigidBody& rb = *b.rb;
    const Transform& t = b.body->object().transform();
    const uint64_t version = t.version();
    if (b.builtKinematic) {
      b.stepStart = rb.getWorldTransform();
      b.stepTarget = objectPose(b.body->object()) * b.comOffset;
      btTransformUtil::calculateVelocity(b.stepStart, b.stepTarget, h, b.kinematicVelocity,
                                         b.kinematicAngularVelocity);
    } else if (version != b.writtenVersion) {
      // Moved by the game: the body jumps there and keeps its velocity.
      rb.setCenterOfMassTransform(objectPose(b.body->object()) * b.comOffset);
      rb.activate(true);
      b.writtenVersion = version;
    }
    const Transform* parent = t.parent();
    const uint64_t ownVersion = version - (parent ? parent->version() : 0);
    const Vec3 scaleAbove = t.localScale() * (parent ? parent->lossyScale() : Vec3(1));
    const btTransform toBody = b.comOffset.inverse();
    // Colliders on animated children follow their transforms.
    bool moved = false;
    for (ColliderState* cs : b.solids) {
      if (!poseMayHaveChanged(b, *cs, version, ownVersion, scaleAbove)) continue;
      btTransform local = toBody * shapeInObject(b, *cs);
      if (nearlyEqual(local, cs->localInBody)) continue;
      if (cs->childIndex < 0) {
        // The single-shape body's frame is its collider's frame: rebuild around the new one.
        b.needsRebuild = true;
        break;
      }
      b.compound->updateChildTransform(cs->childIndex, local, false);
      cs->localInBody = local;
      moved = true;
    }
    if (b.needsRebuild) {
      rebuildBody(b);
      createPendingJoints();
      if (b.builtKinematic) b.stepStart = b.stepTarget = rb.getWorldTransform();
    } else if (moved) {
      b.compound->recalculateLocalAabb();
      if (!b.builtKinematic) rb.activate(true);
    }
    for (ColliderState* cs : b.triggers)
      if (poseMayHaveChanged(b, *cs, version, ownVersion, scaleAbove))
        cs->localInBody = b.comOffset.inverse() * shapeInObject(b, *cs);
  }
  for (auto& up : colliders_) {
    ColliderState& cs = *up;
    if (cs.owner || !cs.object) continue;
    uint64_t v = cs.collider->object().transform().version();
    if (v == cs.placedVersion) continue;
    cs.object->setWorldTransform(shapeInWorld(cs));
    cs.placedVersion = v;
  }
}

namespace {

// How a collision object moves in this step.
struct Mover {
  btVector3 velocity{0, 0, 0};
  btVector3 angularVelocity{0, 0, 0};
  float radius = 0;  // bounding radius about the centre of mass
  float travel = 0;  // the furthest any of its points can go this step
};

Mover moverOf(const BodyState* b, float h) {
  Mover m;
  if (!b || !b->inWorld) return m;
  if (b->builtKinematic) {
    m.velocity = b->kinematicVelocity;
    m.angularVelocity = b->kinematicAngularVelocity;
  } else if (b->rb->isActive()) {
    m.velocity = b->rb->getLinearVelocity();
    m.angularVelocity = b->rb->getAngularVelocity();
  }
  m.radius = b->boundingRadius;
  m.travel = (m.velocity.length() + m.angularVelocity.length() * m.radius) * h;
  return m;
}

// The furthest a point of one can go relative to a point of the other this step.
float relativeTravel(const Mover& a, const Mover& b, float h) {
  return ((a.velocity - b.velocity).length() + a.angularVelocity.length() * a.radius +
          b.angularVelocity.length() * b.radius) *
         h;
}

// Whether two boxes are within `reach` of each other on every axis.
bool within(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin,
            const btVector3& bMax, float reach) {
  for (int k = 0; k < 3; ++k)
    if (bMin[k] - aMax[k] > reach || aMin[k] - bMax[k] > reach) return false;
  return true;
}

// Slack on the reach: contact margins and thresholds.
constexpr float kReachSlack = 0.05f;

}  // namespace

// For one fast body: which colliders it could meet this step, and how fast relative to it. A
// body that moves with everything near it (a ragdoll in free fall) needs no sub-steps and no
// sweep; one that closes in on something does.
class PhysicsWorld::NearbyQuery final : public btBroadphaseAabbCallback {
 public:
  NearbyQuery(const PhysicsWorld& w, const BodyState& a, const Mover& motion, float h)
      : w_(w), a_(a), motion_(motion), h_(h) {
    a.rb->getCollisionShape()->getAabb(a.rb->getWorldTransform(), min_, max_);
  }
  const btVector3& min() const { return min_; }
  const btVector3& max() const { return max_; }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    btCollisionObject* self = a_.rb.get();
    if (other == self) return true;
    if (!w_.filter_->needBroadphaseCollision(self->getBroadphaseHandle(),
                                             const_cast<btBroadphaseProxy*>(proxy)))
      return true;
    const BodyState* owner = nullptr;
    bool trigger = false;
    if (other->getUserIndex() == kBodyTag) {
      owner = static_cast<const BodyState*>(other->getUserPointer());
    } else if (other->getUserIndex() == kColliderTag) {
      auto* cs = static_cast<const ColliderState*>(other->getUserPointer());
      owner = cs->owner;
      trigger = cs->trigger;
    }
    // A trigger only senses: were it to add sub-steps, a body's path would bend with where a
    // trigger happens to be (the level's coin is placed at random).
    if (trigger) return true;
    const Mover m = moverOf(owner, h_);
    const float rel = relativeTravel(motion_, m, h_);
    btVector3 lo, hi;
    other->getCollisionShape()->getAabb(other->getWorldTransform(), lo, hi);
    if (!within(min_, max_, lo, hi, rel + kReachSlack)) return true;
    need = std::max(need, std::min(rel, std::max(motion_.travel, m.travel)));
    if (rel > a_.sweepThreshold && w_.dispatcher_->needsCollision(self, other))
      sweep = true;
    return true;
  }

  float need = 0;      // the largest relative travel towards something within reach
  bool sweep = false;  // something solid within reach closes in faster than the sweep threshold

 private:
  const PhysicsWorld& w_;
  const BodyState& a_;
  const Mover& motion_;
  float h_;
  btVector3 min_, max_;
};

int PhysicsWorld::chooseSubSteps(float h) {
  // What the step would take with every fast body counted (the most it ever takes), and the
  // fastest travel of anything, for the reach of the search.
  float fastest = 0, anyFastest = 0;
  for (auto& up : bodies_) {
    BodyState& b = *up;
    b.travel = 0;
    if (!b.inWorld) continue;
    b.travel = moverOf(&b, h).travel;
    anyFastest = std::max(anyFastest, b.travel);
    if (!b.builtKinematic && b.rb->isActive()) fastest = std::max(fastest, b.travel);
  }
  float need = 0;
  if (fastest > kMaxTravelPerSubStep) {
    for (auto& up : bodies_) {
      BodyState& b = *up;
      const bool sweepBefore = b.sweep;
      b.sweep = b.sweepThreshold > 0;
      if (b.inWorld && b.travel > kMaxTravelPerSubStep) {
        const Mover motion = moverOf(&b, h);
        NearbyQuery q(*this, b, motion, h);
        // The boxes in the broadphase may lag a sub-step behind.
        const btVector3 grow(1, 1, 1);
        const float reach = b.travel + 2 * anyFastest + kReachSlack;
        broadphase_->aabbTest(q.min() - grow * reach, q.max() + grow * reach, q);
        need = std::max(need, q.need);
        b.sweep = b.sweep && q.sweep;
      }
      if (b.sweep != sweepBefore && b.rb)
        b.rb->setCcdMotionThreshold(b.sweep ? b.sweepThreshold : 0);
    }
    // Joined bodies move each other whether or not they are near.
    for (auto& j : joints_) {
      if (!j->constraint || !j->a) continue;
      const Mover ma = moverOf(j->a, h), mb = moverOf(j->b, h);
      need = std::max(need, std::min(relativeTravel(ma, mb, h), std::max(ma.travel, mb.travel)));
    }
  } else {
    for (auto& up : bodies_) {
      BodyState& b = *up;
      if (b.sweep || b.sweepThreshold <= 0 || !b.rb) continue;
      b.sweep = true;
      b.rb->setCcdMotionThreshold(b.sweepThreshold);
    }
  }
  int n = static_cast<int>(std::ceil(std::min(need, fastest) / kMaxTravelPerSubStep));
  return std::clamp(n, 1, kMaxSubSteps);
}

void PhysicsWorld::clampAngular(BodyState& b) {
  if (!b.rb || b.builtKinematic) return;
  const float cap = std::max(b.body->maxAngularVelocity(), 0.0f);
  btVector3 w = b.rb->getAngularVelocity();
  float len = w.length();
  if (len > cap) b.rb->setAngularVelocity(len > 0 ? w * (cap / len) : btVector3(0, 0, 0));
}

void PhysicsWorld::subStep(float h, int index, int count) {
  const float dt = h / static_cast<float>(count);
  for (auto& up : bodies_) {
    BodyState& b = *up;
    if (!b.inWorld) continue;
    btRigidBody& rb = *b.rb;
    if (b.builtKinematic) {
      rb.setWorldTransform(lerpPose(b.stepStart, b.stepTarget,
                                    static_cast<float>(index + 1) / static_cast<float>(count)));
    } else if (rb.isActive()) {
      const Rigidbody& r = *b.body;
      float f = dragFactor(r.drag(), h, count);
      if (f != 1) {
        // The drag acts on the velocity after this sub-step's gravity, as the solver will add
        // it: infinite drag then leaves the body exactly where it is.
        btVector3 g = r.useGravity() ? btVector3(0, kGravity * dt, 0) : btVector3(0, 0, 0);
        rb.setLinearVelocity((rb.getLinearVelocity() + g) * f - g);
      }
      float fa = dragFactor(r.angularDrag(), h, count);
      if (fa != 1) rb.setAngularVelocity(rb.getAngularVelocity() * fa);
      clampAngular(b);
    }
    for (ColliderState* cs : b.triggers)
      if (cs->object) cs->object->setWorldTransform(rb.getWorldTransform() * cs->localInBody);
  }
  if (dynamics_) dynamics_->stepSimulation(dt, 0, dt);  // none yet: nothing was ever added
  for (auto& up : bodies_)
    if (up->inWorld) clampAngular(*up);
}

ColliderState* PhysicsWorld::resolveCollider(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kColliderTag) return static_cast<ColliderState*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyTag) return nullptr;
  auto* b = static_cast<const BodyState*>(o->getUserPointer());
  const btCollisionShape* shape = o->getCollisionShape();
  if (b->compound && shape == b->compound.get()) {
    if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderState*>(b->compound->getChildShape(childIndex)->getUserPointer());
  }
  return static_cast<ColliderState*>(shape->getUserPointer());
}

namespace {
btVector3 pointVelocity(const ColliderState& cs, const btVector3& p) {
  const BodyState* b = cs.owner;
  if (!b || !b->rb) return btVector3(0, 0, 0);
  if (b->builtKinematic)
    return b->kinematicVelocity +
           b->kinematicAngularVelocity.cross(p - b->rb->getCenterOfMassPosition());
  return b->rb->getVelocityInLocalPoint(p - b->rb->getCenterOfMassPosition());
}
}  // namespace

void PhysicsWorld::collectTouches(const std::vector<PairKey>& before,
                                  std::vector<PairKey>& present) {
  present.clear();
  const int manifolds = dispatcher_ ? dispatcher_->getNumManifolds() : 0;
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      ColliderState* c0 = resolveCollider(m->getBody0(), p.m_index0);
      ColliderState* c1 = resolveCollider(m->getBody1(), p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool swap = c1->id < c0->id;
      ColliderState* a = swap ? c1 : c0;
      ColliderState* b = swap ? c0 : c1;
      PairKey key{a->id, b->id, a->trigger || b->trigger};
      if (present.empty() || !(present.back() == key)) present.push_back(key);
      if (p.getDistance() > kTouchDistance) continue;
      if (std::binary_search(before.begin(), before.end(), key)) continue;
      auto at = std::lower_bound(entered_.begin(), entered_.end(), key,
                                 [](const NewPair& e, const PairKey& k) { return e.key < k; });
      if (at != entered_.end() && at->key == key) continue;
      btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      btVector3 normal = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      entered_.insert(
          at, NewPair{key, Ref<Collider>(a->collider), Ref<Collider>(b->collider), bt::toVec(mid),
                      bt::toVec(normal), bt::toVec(pointVelocity(*a, mid)),
                      bt::toVec(pointVelocity(*b, mid))});
    }
  }
  std::sort(present.begin(), present.end());
  present.erase(std::unique(present.begin(), present.end()), present.end());
}

void PhysicsWorld::writeBack() {
  auto& order = writeOrder_;
  order.clear();
  for (auto& up : bodies_) {
    BodyState& b = *up;
    if (!b.inWorld || b.builtKinematic) continue;
    int depth = 0;
    for (const Object* o = b.body->object().parent(); o; o = o->parent()) ++depth;
    order.emplace_back(depth, &b);
  }
  // Parents first: a child's pose is written after its parent has moved it. Bodies of one
  // depth keep their creation order (ids grow with it).
  std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
    return x.first != y.first ? x.first < y.first : x.second->id < y.second->id;
  });
  for (auto& [depth, b] : order) {
    Transform& t = b->body->object().transform();
    // A resting body is written again only when a parent body's move has carried it along.
    if (!b->rb->isActive() && t.version() == b->writtenVersion) continue;
    btTransform pose = b->rb->getWorldTransform() * b->comOffset.inverse();
    t.setPosition(bt::toVec(pose.getOrigin()));
    t.setRotation(bt::toQuat(pose.getRotation()));
  }
  for (auto& [depth, b] : order) b->writtenVersion = b->body->object().transform().version();
}

void PhysicsWorld::dispatch() {
  // The receivers are gathered before any is called: a callback may add or destroy components.
  auto gather = [this](Collider& c) {
    receivers_.clear();
    Object* bodyObject = nullptr;
    if (Rigidbody* r = c.attachedRigidbody()) bodyObject = &r->object();
    if (bodyObject)
      for (auto& comp : bodyObject->components()) receivers_.emplace_back(comp.get());
    if (&c.object() != bodyObject)
      for (auto& comp : c.object().components()) receivers_.emplace_back(comp.get());
  };
  auto tell = [&](Collider& self, Collider& other, bool trigger, const Vec3& point,
                  const Vec3& normal, const Vec3& relVel) {
    Collision col;
    col.thisCollider = &self;
    col.otherCollider = &other;
    col.otherRigidbody = other.attachedRigidbody();
    col.point = point;
    col.normal = normal;
    col.relativeVelocity = relVel;
    gather(self);
    for (Ref<Component>& r : receivers_) {
      Component* comp = r.get();
      if (!comp || !comp->isActiveAndEnabled()) continue;
      if (trigger)
        comp->onTriggerEnter(other);
      else
        comp->onCollisionEnter(col);
    }
  };
  for (NewPair& np : entered_) {
    if (!np.a || !np.b) continue;
    tell(*np.a, *np.b, np.key.trigger, np.point, np.normalOnA, np.velA - np.velB);
    if (!np.a || !np.b) continue;
    tell(*np.b, *np.a, np.key.trigger, np.point, -np.normalOnA, np.velB - np.velA);
  }
  // The references go now rather than at the next step.
  receivers_.clear();
  entered_.clear();
}

// --- velocities ----------------------------------------------------------------------------------

Vec3 PhysicsWorld::velocity(const BodyState& s) const {
  if (!s.rb) return s.startVelocity;
  if (s.builtKinematic) return bt::toVec(s.kinematicVelocity);
  return bt::toVec(s.rb->getLinearVelocity());
}

Vec3 PhysicsWorld::angularVelocity(const BodyState& s) const {
  if (!s.rb) return s.startAngularVelocity;
  if (s.builtKinematic) return bt::toVec(s.kinematicAngularVelocity);
  return bt::toVec(s.rb->getAngularVelocity());
}

void PhysicsWorld::setVelocity(BodyState& s, const Vec3& v) {
  if (!s.rb || s.builtKinematic) return;
  s.rb->activate(true);
  s.rb->setLinearVelocity(bt::toBt(v));
}

void PhysicsWorld::setAngularVelocity(BodyState& s, const Vec3& w) {
  if (!s.rb || s.builtKinematic) return;
  s.rb->activate(true);
  s.rb->setAngularVelocity(bt::toBt(w));
  clampAngular(s);
}

void PhysicsWorld::addImpulse(BodyState& s, const Vec3& j) {
  if (!s.rb || s.builtKinematic) return;
  s.rb->activate(true);
  s.rb->applyCentralImpulse(bt::toBt(j));
}

void PhysicsWorld::addAngularImpulse(BodyState& s, const Vec3& l) {
  if (!s.rb || s.builtKinematic) return;
  s.rb->activate(true);
  s.rb->applyTorqueImpulse(bt::toBt(l));
  clampAngular(s);
}

Vec3 PhysicsWorld::worldCenterOfMass(const BodyState& s) const {
  if (!s.rb) return s.body->object().transform().position();
  return bt::toVec(s.rb->getCenterOfMassPosition());
}

}  // namespace rf::engine
