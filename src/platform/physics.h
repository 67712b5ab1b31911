#pragma once
// Rigid-body physics as the game sees it: bodies, colliders, contacts and ragdoll joints.
//
// Sections:
//   1. Rigidbody        mass, drags, kinematic flag, velocities, impulses
//   2. Colliders        box, sphere, capsule; trigger flag; world bounds; compound bodies
//   3. Contacts         what onCollisionEnter and onTriggerEnter receive, and when
//   4. Joints           cone-twist and hinge joints between two bodies
//
// Units: metres, kilograms, seconds; angles in degrees except angular velocities (rad/s). All
// vectors are in world axes unless a field says "local". Gravity is (0, -9.81, 0).
//
// The simulation advances once per fixed step (0.02 s of game time), right after fixedUpdate of
// every component. A body's object transform is the body's pose: the engine writes it after each
// step, and moving the transform of a dynamic body yourself teleports the body (its velocity is
// kept). Components take part while they are enabled and their object is active.

#include <string>
#include <string_view>

#include "platform/scene.h"

namespace rf {

// ---------------------------------------------------------------------------------------------
// 1. Rigidbody
//
// Every collider on the body's own object and on its descendants (down to the next object with
// a Rigidbody of its own) is part of the body; together they give its shape, centre of mass and
// inertia (mass spread by collider volume). Solid colliders move with their animated transforms
// every step, so an animated figure on one body keeps its current silhouette in flight; the
// centre of mass and inertia are taken again only when the body becomes dynamic or its set of
// solid colliders changes, so that the animation never jolts the flight.
//
// A fast body closing in on something it can meet is stepped in up to four parts, and a body
// made of one collider is then swept along its path, so that a limb at 20 m/s stops on a 0.3 m
// platform instead of passing through. Bodies with nothing in reach, or moving together (a
// ragdoll in free fall), take the step in one.

class Rigidbody : public Component {
  RF_COMPONENT(Rigidbody)
 public:
  Rigidbody() = default;
  ~Rigidbody() override;
  // mass, drag, angularDrag, useGravity, isKinematic, maxAngularVelocity, velocity,
  // angularVelocity. The dump shows the live velocities.
  void describe(Fields& f) override;
  void onEnable() override;
  void onDisable() override;

  float mass() const { return mass_; }
  void setMass(float kilograms);

  // Each step v <- v / (1 + drag * dt) (after gravity): 0 is free flight, infinity holds the
  // body still. angularDrag does the same to the angular velocity.
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);

  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);

  // A kinematic body follows its transform and pushes dynamic bodies; forces, impulses and
  // velocities set on it have no effect, and its velocities read as the motion of its last
  // step. A body that stops being kinematic starts at rest where its transform is.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);

  // |angular velocity| is held at or below this after every change and every step (rad/s).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond);

  // Velocity of the centre of mass (m/s) and angular velocity (rad/s), world axes.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);

  // Instant changes of momentum, world axes: the velocity changes by impulse / mass; the
  // angular velocity by the inverse world inertia tensor times the angular impulse.
  void addImpulse(const Vec3& impulse);
  void addAngularImpulse(const Vec3& angularImpulse);

  // World position of the centre of mass.
  Vec3 worldCenterOfMass() const;

 private:
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  float maxAngularVelocity_ = 7;
  // The motion while the body is not simulated (inactive, disabled, no physics running): a body
  // that joins the simulation starts with it, and one that leaves keeps its last motion here.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
};

// ---------------------------------------------------------------------------------------------
// 2. Colliders
//
// A collider without a Rigidbody on its object or an ancestor is static. The collider's tag is
// its object's tag. A trigger reports overlaps (onTriggerEnter) and never pushes anything, nor
// changes how anything moves (a body passing it takes the steps it would take without it); the
// flag can change at any time and takes effect at the next step.

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
};

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;
  void onEnable() override;
  void onDisable() override;

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on);
  // Centre of the shape in the object's local frame.
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c);

  const std::string& tag() const { return object().tag(); }
  bool compareTag(std::string_view t) const { return object().compareTag(t); }

  // The tight world box around the shape as its transform stands now.
  virtual Bounds bounds() const = 0;
  virtual ColliderShape shape() const = 0;
  // The body this collider belongs to (the nearest enabled one on its object or an ancestor).
  Rigidbody* attachedRigidbody() const;

 protected:
  void describeCommon(Fields& f);
  // A size changed: the engine rebuilds the shape before the next step.
  void shapeChanged();

 private:
  Vec3 center_{0};
  bool trigger_ = false;
};

class BoxCollider : public Collider {
  RF_COMPONENT(BoxCollider)
 public:
  void describe(Fields& f) override;  // center, size, isTrigger
  Bounds bounds() const override;
  ColliderShape shape() const override { return ColliderShape::Box; }
  // Full extents along the object's local axes.
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& s);

 private:
  Vec3 size_{1};
};

class SphereCollider : public Collider {
  RF_COMPONENT(SphereCollider)
 public:
  void describe(Fields& f) override;  // center, radius, isTrigger
  Bounds bounds() const override;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  RF_COMPONENT(CapsuleCollider)
 public:
  void describe(Fields& f) override;  // center, radius, height, direction, isTrigger
  Bounds bounds() const override;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  float radius() const { return radius_; }
  void setRadius(float r);
  // Total length, end caps included; never less than twice the radius.
  float height() const { return height_; }
  void setHeight(float h);
  // Local axis of the capsule: 0 x, 1 y, 2 z.
  int direction() const { return direction_; }
  void setDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// ---------------------------------------------------------------------------------------------
// 3. Contacts
//
// After the step in which two colliders start to touch, each side's onCollisionEnter (solid
// pair) or onTriggerEnter (at least one trigger) runs once, on every enabled component of the
// collider's body object and, when it differs, of the collider's own object. A pair reports
// again only after it has come apart. Pairs are told collider by collider: two colliders of one
// body touching the same platform are two contacts. New pairs are reported in the order the
// colliders were created.
//
// Which pairs report: solid pairs need a dynamic body on one side (kinematic bodies and static
// colliders pass through each other silently); trigger pairs need a body, kinematic or dynamic,
// on one side. Colliders of one body never pair with each other, nor do bodies joined by a joint
// without enableCollision.

struct Collision {
  Collider* thisCollider = nullptr;  // the receiving side's collider
  Collider* otherCollider = nullptr;
  Rigidbody* otherRigidbody = nullptr;  // nullptr for a static collider
  Vec3 point{0};                        // first contact point, world
  Vec3 normal{0, 1, 0};                 // out of the other collider towards this one
  Vec3 relativeVelocity{0};             // this side's velocity minus the other's at the point
  // The pointers are valid for the duration of the callback.
};

// ---------------------------------------------------------------------------------------------
// 4. Joints
//
// A joint sits on an object with a Rigidbody and ties it to `connectedBody` (nullptr: to a
// fixed point in the world) at `anchor`. The joint's rest pose is the bodies' relative pose when
// the joint first wakes, kept for the joint's life (disabling and enabling it does not take it
// again); limits are measured from it. `axis` and `swingAxis` are in the joint object's local
// frame.

class Joint : public Component {
 public:
  ~Joint() override;
  void awake() override;
  void onEnable() override;
  void onDisable() override;

  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0};
  Vec3 axis{1, 0, 0};
  Vec3 swingAxis{0, 1, 0};
  bool enableCollision = false;

 protected:
  void describeCommon(Fields& f);
};

// Turns about `axis` only, between the limits (degrees, from the rest pose).
class HingeJoint : public Joint {
  RF_COMPONENT(HingeJoint)
 public:
  void describe(Fields& f) override;
  float lowerLimit = -90;
  float upperLimit = 90;
};

// Swings inside an elliptic cone and twists about `axis` (degrees): swing1 turns about
// axis x swingAxis, swing2 about swingAxis. The spans are half-widths around the cone's
// centre, which sits swingCentre1 / swingCentre2 from the rest pose (a hip bends forward much
// further than back).
class ConeTwistJoint : public Joint {
  RF_COMPONENT(ConeTwistJoint)
 public:
  void describe(Fields& f) override;
  float swingSpan1 = 45;
  float swingSpan2 = 45;
  float twistSpan = 20;
  float swingCentre1 = 0;
  float swingCentre2 = 0;
};

}  // namespace rf
