/*
 * Runs small scenes through the physics system and compares bodies, contacts and joints with
 * values worked out by hand. Tests load a scene, set velocities or move transforms, advance it
 * with steps(), where each step is 0.02 s, and then read transforms, the Rigidbody and the events
 * that ContactProbe components collected. References returned by component() belong to the loaded
 * scene, so loops that load again also look their components up again. Events pile up over a test,
 * so expected counts include earlier phases.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/physics/physics_fixture.h"
#include "support/content_errors.h"

namespace rf::test {
namespace {

// The length of one fixed step; it must equal the frame length that PhysicsFixture::steps uses, as
// expected motions are computed from it.
constexpr float kH = 0.02f;
constexpr float kG = 9.81f;

class Physics : public PhysicsFixture {};

// A static 10 x 0.3 x 10 platform whose top is at y = 0.
const char* kGround =
    R"({"name": "ground", "tag": "plt0", "transform": {"position": [0, -0.15, 0]},
        "components": [{"type": "BoxCollider", "size": [10, 0.3, 10]}, {"type": "ContactProbe"}]})";

// Wraps the object texts into one scene, with commas between them. An entry is pasted in
// unchanged, so a single string may carry two objects separated by a comma, as pair does further
// down.
std::string scene(std::initializer_list<std::string> objects) {
  std::string s = R"({"objects": [)";
  bool first = true;
  for (const auto& o : objects) {
    if (!first) s += ",";
    s += o;
    first = false;
  }
  return s + "]}";
}

TEST_F(Physics, ImpulsesChangeVelocityByImpulseOverMassAndInertia) {
  loadSceneText("s", scene({R"({"name": "ball", "transform": {"position": [0, 5, 0]},
      "components": [{"type": "Rigidbody", "mass": 2, "useGravity": false, "angularDrag": 0},
                     {"type": "SphereCollider", "radius": 0.5}]})"}));
  auto& rb = component<Rigidbody>("ball");
  // With mass 2 the impulse (4, 0, -1) changes the velocity by (2, 0, -0.5) at once, before a step
  // runs.
  rb.addImpulse({4, 0, -1});
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f);
  EXPECT_NEAR(rb.velocity().z, -0.5f, 1e-5f);
  // A solid sphere: I = 2/5 m r^2 = 0.2, so 1 N m s turns it at 5 rad/s.
  rb.addAngularImpulse({0, 0, 1});
  EXPECT_NEAR(rb.angularVelocity().z, 5.0f, 1e-4f);
  steps(1);
  // With gravity off the ball covers 2 m/s x 0.02 s = 0.04 m and turns 5 rad/s x 0.02 s = 0.1 rad,
  // about 5.7 degrees.
  EXPECT_NEAR(object("ball").transform().position().x, 2.0f * kH, 1e-5f);
  EXPECT_NEAR(angleBetween(object("ball").transform().rotation(), Quat(1, 0, 0, 0)),
              5.0f * kH * kRadToDeg, 1e-3f);
}

TEST_F(Physics, DragDividesVelocityEachStepAndInfinityHoldsTheBody) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float drag : {0.0f, 1.0f, 9.0f, inf}) {
    loadSceneText("s", scene({R"({"name": "box", "transform": {"position": [0, 5, 0]},
        "components": [{"type": "Rigidbody", "angularDrag": 0},
                       {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]})"}));
    auto& rb = component<Rigidbody>("box");
    rb.setVelocity({3, 0, 0});
    rb.setAngularVelocity({0, 2, 0});
    rb.setDrag(drag);
    rb.setAngularDrag(drag);
    steps(1);
    // Drag divides by 1 + drag x step: for 9 that is 1.18, so 3 m/s falls to about 2.54. Infinite
    // drag leaves a factor of 0.
    const float k = std::isinf(drag) ? 0.0f : 1.0f / (1.0f + drag * kH);
    EXPECT_NEAR(rb.velocity().x, 3 * k, 1e-4f) << drag;
    // Gravity first, then the drag.
    EXPECT_NEAR(rb.velocity().y, -kG * kH * k, 1e-4f) << drag;
    EXPECT_NEAR(rb.angularVelocity().y, 2 * k, 1e-4f) << drag;
    if (std::isinf(drag)) {
      EXPECT_EQ(object("box").transform().position(), Vec3(0, 5, 0));
      // Scene files and copies carry numbers only; the infinity must survive a copy.
      Object* copy = world_.instantiate(object("box"));
      EXPECT_TRUE(std::isinf(copy->getComponent<Rigidbody>()->drag()));
    }
  }
}

TEST_F(Physics, AngularVelocityStaysUnderItsMaximum) {
  loadSceneText("s", scene({R"({"name": "body", "transform": {"position": [0, 5, 0]},
      "components": [{"type": "Rigidbody", "useGravity": false, "maxAngularVelocity": 10},
                     {"type": "CapsuleCollider", "radius": 0.2, "height": 1.6}]})"}));
  auto& rb = component<Rigidbody>("body");
  rb.setAngularVelocity({0, 0, 25});
  // The setter clamps at once: 25 rad/s reads as 10 before a step has run.
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 10.0f, 1e-4f);
  rb.addAngularImpulse({0, 0, 100});
  EXPECT_LE(glm::length(rb.angularVelocity()), 10.0f + 1e-4f);
  steps(5);
  EXPECT_LE(glm::length(rb.angularVelocity()), 10.0f + 1e-4f);
  // Lowering the maximum also cuts the speed the body already has.
  rb.setMaxAngularVelocity(4);
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 4.0f, 1e-4f);
}

TEST_F(Physics, KinematicBodyFollowsItsTransformAndStartsAtRestWhenReleased) {
  loadSceneText("s", scene({R"({"name": "pelvis", "transform": {"position": [0, 3, 0]},
      "components": [{"type": "Rigidbody", "isKinematic": true, "mass": 6},
                     {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}]})"}));
  auto& rb = component<Rigidbody>("pelvis");
  Transform& t = object("pelvis").transform();
  steps(10);
  EXPECT_EQ(t.position(), Vec3(0, 3, 0));  // no gravity on a kinematic body
  rb.setVelocity({5, 5, 5});               // ignored
  rb.addImpulse({0, 100, 0});
  t.setPosition({0.1f, 3, 0});
  steps(1);
  EXPECT_NEAR(rb.velocity().x, 0.1f / kH, 1e-3f);  // reads as its motion
  EXPECT_NEAR(rb.worldCenterOfMass().x, 0.1f, 1e-6f);
  rb.setKinematic(false);
  EXPECT_EQ(rb.velocity(), Vec3(0));
  rb.addImpulse({0, 12, 0});
  // 12 N s on 6 kg gives 2 m/s, with nothing left over from the impulse that was ignored while
  // kinematic.
  EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-5f);
  steps(1);
  // Gravity acts on the velocity before the position moves: 2 - 9.81 x 0.02 = 1.804 m/s, so the
  // body rises about 0.036 m.
  EXPECT_NEAR(t.position().y, 3 + (2.0f - kG * kH) * kH, 1e-5f);
}

TEST_F(Physics, TriggerFlagSwitchesBetweenOverlapAndContact) {
  loadSceneText("s", scene({kGround, R"({"name": "ball", "transform": {"position": [0, 1, 0]},
      "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.25},
                     {"type": "ContactProbe"}]})"}));
  auto& ground = component<BoxCollider>("ground");
  auto& groundProbe = component<ContactProbe>("ground");
  auto& ballProbe = component<ContactProbe>("ball");
  ground.setTrigger(true);
  steps(60);
  EXPECT_LT(object("ball").transform().position().y, -0.5f);  // fell through
  // The ball overlaps the slab for several steps, yet an enter event is reported once.
  ASSERT_EQ(groundProbe.events.size(), 1u);
  EXPECT_TRUE(groundProbe.events[0].trigger);
  EXPECT_EQ(groundProbe.events[0].other, "ball");
  ASSERT_EQ(ballProbe.events.size(), 1u);
  EXPECT_EQ(ballProbe.events[0].other, "ground");

  ground.setTrigger(false);
  // Moving the transform puts the ball back above the slab; its velocity is separate state, so it
  // is cleared as well, or the ball would start at its falling speed.
  object("ball").transform().setPosition({0, 1, 0});
  component<Rigidbody>("ball").setVelocity(Vec3(0));
  steps(100);
  EXPECT_NEAR(object("ball").transform().position().y, 0.25f, 0.01f);  // resting on top
  ASSERT_EQ(ballProbe.events.size(), 2u);
  EXPECT_FALSE(ballProbe.events[1].trigger);
}

TEST_F(Physics, ContactNamesTheChildColliderAndIsReportedOnce) {
  loadSceneText("s", scene({kGround, R"({"name": "hero", "transform": {"position": [0, 0.6, 0]},
      "components": [{"type": "Rigidbody", "mass": 5}, {"type": "ContactProbe"}],
      "children": [
        {"name": "head", "transform": {"position": [0, 0.6, 0]},
         "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "ContactProbe"}]},
        {"name": "foot", "components": [{"type": "BoxCollider", "size": [1, 0.2, 1]},
                                        {"type": "ContactProbe"}]}]})"}));
  // The foot's underside starts at 0.6 - 0.1 = 0.5 m above the ground; 3 s let the hero land and
  // settle.
  steps(150);
  auto& hero = component<ContactProbe>("hero");
  // hero has the body but no collider of its own, so this event comes from a child, and self names
  // which one.
  ASSERT_EQ(hero.events.size(), 1u);
  EXPECT_FALSE(hero.events[0].trigger);
  EXPECT_EQ(hero.events[0].self, "foot");
  EXPECT_EQ(hero.events[0].other, "ground");
  EXPECT_NEAR(hero.events[0].point.y, 0.0f, 0.05f);
  EXPECT_GT(hero.events[0].normal.y, 0.99f);  // out of the ground, towards the foot
  // The event goes to the body's object and also to the object of the touching collider, while the
  // head, which touches nothing, gets none.
  EXPECT_EQ(component<ContactProbe>("hero/foot").events.size(), 1u);
  EXPECT_TRUE(component<ContactProbe>("hero/head").events.empty());
  auto& ground = component<ContactProbe>("ground");
  ASSERT_EQ(ground.events.size(), 1u);
  // Seen from the ground, self and other are swapped and the normal is reversed.
  EXPECT_EQ(ground.events[0].self, "ground");
  EXPECT_EQ(ground.events[0].other, "foot");
  EXPECT_LT(ground.events[0].normal.y, -0.99f);
  EXPECT_NEAR(object("hero").transform().position().y, 0.1f, 0.01f);
}

TEST_F(Physics, KinematicBodiesReportTriggersButPassStaticCollidersSilently) {
  loadSceneText("s", scene({kGround,
                            R"({"name": "zone", "transform": {"position": [2, 0.5, 0]},
          "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "isTrigger": true},
                         {"type": "ContactProbe"}]})",
                            R"({"name": "rig", "transform": {"position": [0, 0.5, 0]},
          "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "ContactProbe"}],
          "children": [{"name": "hand", "components": [{"type": "SphereCollider", "radius": 0.1},
                                                       {"type": "ContactProbe"}]}]})"}));
  auto& rig = component<ContactProbe>("rig");
  // Down into the platform: no contact for a kinematic body.
  object("rig").transform().setPosition({0, 0, 0});
  steps(3);
  EXPECT_TRUE(rig.events.empty());
  // The hand moves on its own, as an animation would move it, into the trigger zone.
  object("rig").transform().setPosition({0, 0.5, 0});
  // From the rig at (0, 0.5, 0) this puts the hand at (2, 0.5, 0), the centre of the zone.
  object("rig/hand").transform().setLocalPosition({2, 0, 0});
  steps(2);
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_TRUE(rig.events[0].trigger);
  EXPECT_EQ(rig.events[0].other, "zone");
  EXPECT_EQ(component<ContactProbe>("rig/hand").events.size(), 1u);
  ASSERT_EQ(component<ContactProbe>("zone").events.size(), 1u);
  EXPECT_EQ(component<ContactProbe>("zone").events[0].other, "hand");
}

TEST_F(Physics, FastThinShapesDoNotTunnelThroughAThinPlatform) {
  struct Case {
    const char* what;
    const char* colliders;
  };
  const Case cases[] = {
      {"limb capsule", R"([{"type": "CapsuleCollider", "radius": 0.05, "height": 0.4}])"},
      {"small sphere", R"([{"type": "SphereCollider", "radius": 0.04}])"},
      {"flat box", R"([{"type": "BoxCollider", "size": [0.3, 0.04, 0.1]}])"},
      {"two-part body", R"([{"type": "BoxCollider", "size": [0.1, 0.05, 0.1]},
                            {"type": "SphereCollider", "radius": 0.04, "center": [0, 0.3, 0]}])"},
  };
  for (const Case& c : cases) {
    // In one step of 0.02 s these speeds cover 0.4 m and 0.6 m, more than the platform's 0.3 m, so
    // checking only end positions could miss it.
    for (float speed : {20.0f, 30.0f}) {
      // colliders holds a JSON array; substr drops its brackets so that the entries continue the
      // list that begins with the Rigidbody.
      loadSceneText(
          "s", scene({kGround,
                      std::string(R"({"name": "limb",
          "transform": {"position": [0, 1.5, 0], "euler": [0, 0, 80]},
          "components": [{"type": "Rigidbody", "mass": 3}, )") +
                          std::string(c.colliders).substr(1, std::string(c.colliders).size() - 2) +
                          "]}"}));
      component<Rigidbody>("limb").setVelocity({0, -speed, 0});
      steps(50);
      EXPECT_GT(object("limb").transform().position().y, -0.02f) << c.what << " at " << speed;
    }
  }
}

TEST_F(Physics, SameSceneSameStepsGiveTheSamePoses) {
  const std::string s = scene({kGround, R"({"name": "a",
      "transform": {"position": [0, 2, 0], "euler": [10, 20, 30]},
      "components": [{"type": "Rigidbody", "velocity": [1, 0, 0.5], "angularVelocity": [1, 2, 3]},
                     {"type": "BoxCollider", "size": [0.5, 0.3, 0.7]}]})",
                               R"({"name": "b", "transform": {"position": [0.3, 3, 0.1]},
      "components": [{"type": "Rigidbody"},
                     {"type": "CapsuleCollider", "radius": 0.2, "height": 1}]})",
                               R"({"name": "c", "transform": {"position": [-0.2, 4, 0]},
      "components": [{"type": "Rigidbody", "mass": 4},
                     {"type": "SphereCollider", "radius": 0.3}]})"});
  // Each call loads the scene anew and stores three poses a step, 360 in all, in the order a, b,
  // c.
  auto run = [&] {
    loadSceneText("s", s);
    std::vector<std::pair<Vec3, Quat>> poses;
    for (int i = 0; i < 120; ++i) {
      steps(1);
      for (const char* n : {"a", "b", "c"})
        poses.emplace_back(object(n).transform().position(), object(n).transform().rotation());
    }
    return poses;
  };
  auto first = run();
  auto second = run();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Equality is exact, with no tolerance. Dividing the index by 3 gives the step: entry 7 is
    // step 2, body b.
    ASSERT_EQ(first[i].first, second[i].first) << "step " << i / 3;
    ASSERT_EQ(first[i].second, second[i].second) << "step " << i / 3;
  }
}

TEST_F(Physics, JointsHoldTheirLimitsAndJoinedBodiesDoNotCollide) {
  loadSceneText("s", scene({
                         R"({"name": "upper", "transform": {"position": [0, 3, 0]},
          "components": [{"type": "Rigidbody", "isKinematic": true},
                         {"type": "CapsuleCollider", "radius": 0.1, "height": 0.6},
                         {"type": "ContactProbe"}]})",
                         R"({"name": "lower", "transform": {"position": [0, 2.45, 0]},
          "components": [{"type": "Rigidbody", "useGravity": false, "angularDrag": 0},
                         {"type": "CapsuleCollider", "radius": 0.1, "height": 0.6},
                         {"type": "HingeJoint", "connectedBody": "@upper", "anchor": [0, 0.25, 0],
                          "axis": [0, 0, 1], "lowerLimit": -20, "upperLimit": 45},
                         {"type": "ContactProbe"}]})"}));
  auto& lower = component<Rigidbody>("lower");
  // A turn by t about +z takes up to (-sin t, cos t, 0), so atan2(-up.x, up.y) gives t back with
  // its sign.
  auto turn = [&] {
    Vec3 up = object("lower").transform().up();
    return std::atan2(-up.x, up.y) * kRadToDeg;  // about +z
  };
  // Turning about the anchor 0.25 m above its centre, one way and then the other.
  float most = -180, least = 180;
  for (float dir : {1.0f, -1.0f}) {
    // 5 rad/s about a point 0.25 m away needs 1.25 m/s at the centre; with the two matched, the
    // anchor itself starts at rest and the joint has nothing to correct.
    lower.setAngularVelocity({0, 0, 5 * dir});
    lower.setVelocity({1.25f * dir, 0, 0});
    // 0.8 s at 5 rad/s would be about 229 degrees, so the turn is sure to run into a limit.
    for (int i = 0; i < 40; ++i) {
      steps(1);
      most = std::max(most, turn());
      least = std::min(least, turn());
    }
  }
  EXPECT_NEAR(most, 45.0f, 3.0f);
  EXPECT_NEAR(least, -20.0f, 3.0f);
  // The joint keeps the anchor together.
  Vec3 anchorWorld = object("lower").transform().transformPoint({0, 0.25, 0});
  EXPECT_LT(glm::distance(anchorWorld, Vec3(0, 2.7f, 0)), 0.01f);
  // The capsules overlap from the start, the upper reaching down to 2.7 and the lower up to 2.75,
  // so a colliding pair would have logged an event.
  EXPECT_TRUE(component<ContactProbe>("lower").events.empty());
  EXPECT_EQ(physicsStats().joints, 1u);
}

TEST_F(Physics, ConeTwistJointKeepsTheSwingInsideItsCone) {
  loadSceneText("s", scene({R"({"name": "chest", "transform": {"position": [0, 3, 0]},
      "components": [{"type": "Rigidbody", "isKinematic": true},
                     {"type": "BoxCollider", "size": [0.4, 0.5, 0.2]}]})",
                            R"({"name": "arm", "transform": {"position": [0, 2.5, 0]},
      "components": [{"type": "Rigidbody", "angularDrag": 0},
                     {"type": "CapsuleCollider", "radius": 0.06, "height": 0.5},
                     {"type": "ConeTwistJoint", "connectedBody": "@chest",
                      "anchor": [0, 0.25, 0], "axis": [0, -1, 0], "swingAxis": [1, 0, 0],
                      "swingSpan1": 30, "swingSpan2": 30, "twistSpan": 10}]})"}));
  component<Rigidbody>("arm").setAngularVelocity({0, 0, 6});
  float worst = 0;
  for (int i = 0; i < 80; ++i) {
    steps(1);
    Vec3 down = -object("arm").transform().up();
    // down.y * -1 is the cosine of the angle from straight down. Rounding can push it just past 1,
    // where acos gives NaN, so it is clamped first.
    worst = std::max(worst, std::acos(std::clamp(down.y * -1.0f, -1.0f, 1.0f)) * kRadToDeg);
  }
  // Above 20 degrees proves that the arm really swung; the upper bound allows 6 degrees of
  // overshoot past the cone's 30.
  EXPECT_GT(worst, 20.0f);
  EXPECT_LT(worst, 36.0f);
}

// Sub-steps are for bodies closing in on something: a fast body with nothing in reach, or bodies
// that move together, take the step in one.
TEST_F(Physics, FastBodiesAreSubSteppedOnlyNearWhatTheyCanMeet) {
  const char* ball = R"({"name": "ball", "transform": {"position": [0, %s, 0]},
      "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.2}]})";
  auto at = [&](const char* y) {
    // The buffer has to hold the whole filled text, as snprintf cuts off what does not fit and the
    // JSON would then be incomplete.
    char buf[512];
    std::snprintf(buf, sizeof buf, ball, y);
    return std::string(buf);
  };
  const std::string pair = R"({"name": "upper", "transform": {"position": [0, 50, 0]},
      "components": [{"type": "Rigidbody"},
                     {"type": "CapsuleCollider", "radius": 0.1, "height": 0.6}]},
    {"name": "lower", "transform": {"position": [0, 49.45, 0]},
      "components": [{"type": "Rigidbody"},
                     {"type": "CapsuleCollider", "radius": 0.1, "height": 0.6},
                     {"type": "HingeJoint", "connectedBody": "@upper", "anchor": [0, 0.25, 0],
                      "axis": [0, 0, 1]}]})";
  struct Case {
    const char* what;
    std::string objects;
    std::vector<const char*> falling;
    int subSteps;
  };
  // The ball drops 0.4 m in a step at 20 m/s. At height 0.6 its underside is 0.4 m above the
  // platform, and over the resting body, whose top is at 49.4, the gap is 0.4 m again, so the
  // step's motion reaches both surfaces. At height 50 over the bare platform nothing is near.
  const Case cases[] = {
      {"alone, high above the platform", at("50"), {"ball"}, 1},
      {"just above the platform", at("0.6"), {"ball"}, 4},
      {"joined, falling together", pair, {"upper", "lower"}, 1},
      {"onto a body at rest below",
       at("50") + R"(, {"name": "rest", "transform": {"position": [0, 49.3, 0]},
           "components": [{"type": "Rigidbody", "useGravity": false},
                          {"type": "BoxCollider", "size": [1, 0.2, 1]}]})",
       {"ball"},
       4},
  };
  for (const Case& c : cases) {
    loadSceneText("s", scene({kGround, c.objects}));
    // Every listed body gets the same velocity, so in the joined pair the bodies do not close in
    // on each other.
    for (const char* name : c.falling) component<Rigidbody>(name).setVelocity({0, -20, 0});
    steps(1);
    EXPECT_EQ(physicsStats().lastSubSteps, c.subSteps) << c.what;
  }
}

// A trigger only senses: a fast body that passes through one flies exactly as it would without
// it (sub-steps taken for the trigger would bend its path), and the overlap is still reported.
TEST_F(Physics, ATriggerInAFastBodysPathLeavesItsFlightAsItWas) {
  const std::string ball = R"({"name": "ball", "transform": {"position": [0, 3, 0]},
      "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.2},
                     {"type": "ContactProbe"}]})";
  const std::string coin = R"({"name": "coin", "transform": {"position": [2, 3, 0]},
      "components": [{"type": "SphereCollider", "radius": 0.45, "isTrigger": true}]})";
  std::vector<Vec3> path[2];
  for (int withCoin = 0; withCoin < 2; ++withCoin) {
    loadSceneText("s", withCoin ? scene({ball, coin}) : scene({ball}));
    component<Rigidbody>("ball").setVelocity({20, 0, 0});
    // Ten steps of 0.4 m end near x = 4, well past the coin at 2.
    for (int i = 0; i < 10; ++i) {
      steps(1);
      path[withCoin].push_back(object("ball").transform().position());
      EXPECT_EQ(physicsStats().lastSubSteps, 1) << i;
    }
  }
  EXPECT_EQ(path[0], path[1]);
  const auto& events = component<ContactProbe>("ball").events;
  // The coin is sensed within 0.45 + 0.2 = 0.65 m of its centre, so several step positions, such
  // as x = 2.0, lie inside; they make one event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].trigger);
  EXPECT_EQ(events[0].other, "coin");
}

// A collider belongs to the nearest body above it, also after it or one of its ancestors has
// been moved elsewhere in the hierarchy.
TEST_F(Physics, ReparentedCollidersJoinTheirNewBody) {
  loadSceneText("s", scene({R"({"name": "a", "transform": {"position": [0, 5, 0]},
      "components": [{"type": "Rigidbody", "useGravity": false}],
      "children": [{"name": "mid", "children": [
          {"name": "part", "components": [{"type": "SphereCollider", "radius": 0.1}]}]}]})",
                            R"({"name": "b", "transform": {"position": [3, 5, 0]},
      "components": [{"type": "Rigidbody", "useGravity": false}]})"}));
  auto& part = component<SphereCollider>("a/mid/part");
  steps(1);
  EXPECT_EQ(part.attachedRigidbody(), &component<Rigidbody>("a"));
  // mid moves, not the collider, so the change has to be noticed through an ancestor. The step
  // after it lets the simulation take it in before the body is read.
  object("a/mid").transform().setParent(&object("b").transform());
  steps(1);
  EXPECT_EQ(part.attachedRigidbody(), &component<Rigidbody>("b"));
  object("b/mid/part").transform().setParent(nullptr);
  steps(1);
  EXPECT_EQ(part.attachedRigidbody(), nullptr);
}

// A child collider moved in its body's frame is followed at the next step, even while the body
// itself moves every step.
TEST_F(Physics, ChildCollidersFollowTheirTransformsOnAMovingBody) {
  loadSceneText("s", scene({kGround, R"({"name": "hero", "transform": {"position": [0, 1, 0]},
      "components": [{"type": "Rigidbody", "useGravity": false, "mass": 5}],
      "children": [{"name": "foot",
                    "components": [{"type": "SphereCollider", "radius": 0.2}]}]})"}));
  component<Rigidbody>("hero").setVelocity({0.5f, 0, 0});
  // The foot's underside is at 0.8 while its body moves, so the ground hears nothing yet.
  steps(5);
  auto& ground = component<ContactProbe>("ground");
  EXPECT_TRUE(ground.events.empty());
  // The foot's centre comes to 1 - 0.85 = 0.15 with a radius of 0.2, so it reaches 0.05 m into the
  // ground.
  object("hero/foot").transform().setLocalPosition({0, -0.85f, 0});
  steps(2);
  ASSERT_EQ(ground.events.size(), 1u);
  EXPECT_EQ(ground.events[0].other, "foot");
}

// The rest pose is the one the joint woke with: disabling the joint, turning the body and
// enabling the joint again leaves the limits where they were.
TEST_F(Physics, AJointKeepsTheRestPoseItWokeWith) {
  loadSceneText("s", scene({R"({"name": "upper", "transform": {"position": [0, 3, 0]},
          "components": [{"type": "Rigidbody", "isKinematic": true},
                         {"type": "CapsuleCollider", "radius": 0.1, "height": 0.6}]})",
                            R"({"name": "lower", "transform": {"position": [0, 2.45, 0]},
          "components": [{"type": "Rigidbody", "useGravity": false, "angularDrag": 0},
                         {"type": "CapsuleCollider", "radius": 0.1, "height": 0.6},
                         {"type": "HingeJoint", "connectedBody": "@upper", "anchor": [0, 0.25, 0],
                          "axis": [0, 0, 1], "lowerLimit": -5, "upperLimit": 5}]})"}));
  auto turn = [&] {
    Vec3 up = object("lower").transform().up();
    return std::atan2(-up.x, up.y) * kRadToDeg;  // about +z
  };
  steps(1);
  auto& joint = component<HingeJoint>("lower");
  joint.setEnabled(false);
  // 40 degrees about the anchor.
  object("lower").transform().rotateAround({0, 2.7f, 0}, {0, 0, 1}, 40);
  steps(1);
  EXPECT_NEAR(turn(), 40.0f, 0.5f);
  joint.setEnabled(true);
  steps(150);
  // Had enabling taken a new rest pose, 40 degrees would count as zero and the body would stay
  // near it. With the old pose it is brought back towards the 5 degree limit, plus 3 of slack.
  EXPECT_LT(std::fabs(turn()), 8.0f);
}

TEST_F(Physics, BoundsAreTheTightWorldBoxOfTheShape) {
  loadSceneText("s", scene({R"({"name": "box",
      "transform": {"position": [1, 2, 3], "euler": [0, 0, 30]},
      "components": [{"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0]}]})",
                            R"({"name": "cap",
      "transform": {"position": [0, 1, 0], "euler": [0, 0, 90]},
      "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 0}]})",
                            R"({"name": "ball",
      "transform": {"position": [0, 0, 0], "scale": [2, 2, 2]},
      "components": [{"type": "SphereCollider", "radius": 0.5}]})"}));
  const float c = std::cos(30 * kDegToRad), s = std::sin(30 * kDegToRad);
  Bounds b = component<BoxCollider>("box").bounds();
  // The collider's centre (0, 0.5, 0) turns with the box: 30 degrees take it to (-0.25, 0.433, 0)
  // before the position is added.
  Vec3 centre = Vec3(1, 2, 3) + Vec3(-s * 0.5f, c * 0.5f, 0);
  // Half extents 1 and 0.5 project onto y as 1 x 0.5 + 0.5 x 0.866 = 0.933, the tight half height;
  // x swaps sine and cosine.
  EXPECT_NEAR(b.max.y, centre.y + s * 1.0f + c * 0.5f, 1e-5f);
  EXPECT_NEAR(b.min.x, centre.x - (c * 1.0f + s * 0.5f), 1e-5f);
  EXPECT_NEAR(b.max.z, 3.5f, 1e-5f);
  Bounds cb = component<CapsuleCollider>("cap").bounds();  // x-axis capsule turned upright
  // height counts the round ends, so the upright capsule reaches 1 / 2 above its centre at y = 1.
  EXPECT_NEAR(cb.max.y, 1.5f, 1e-5f);
  EXPECT_NEAR(cb.max.x, 0.2f, 1e-5f);
  Bounds sb = component<SphereCollider>("ball").bounds();
  EXPECT_NEAR(sb.max.x, 1.0f, 1e-6f);
}

// A body that leaves the simulation keeps its motion and resumes it when it comes back.
TEST_F(Physics, ADisabledBodyKeepsItsMotionForWhenItIsEnabledAgain) {
  loadSceneText("s", scene({R"({"name": "ball", "transform": {"position": [0, 5, 0]},
      "components": [{"type": "Rigidbody", "useGravity": false, "angularDrag": 0},
                     {"type": "SphereCollider", "radius": 0.5}]})"}));
  auto& rb = component<Rigidbody>("ball");
  rb.setVelocity({3, 0, 0});
  rb.setAngularVelocity({0, 1, 0});
  steps(2);
  rb.setEnabled(false);
  EXPECT_EQ(rb.velocity(), Vec3(3, 0, 0));
  EXPECT_EQ(rb.angularVelocity(), Vec3(0, 1, 0));
  steps(5);
  // Taken after the disabled steps, so the check is that motion resumes from where the body stands
  // now, 0.06 m in one step.
  const float x = object("ball").transform().position().x;
  rb.setEnabled(true);
  steps(1);
  EXPECT_NEAR(object("ball").transform().position().x, x + 3 * kH, 1e-5f);
  EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 1e-5f);
}

TEST_F(Physics, DisabledCollidersAndBodiesLeaveTheSimulation) {
  loadSceneText("s", scene({kGround, R"({"name": "ball", "transform": {"position": [0, 1, 0]},
      "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.25}]})"}));
  component<BoxCollider>("ground").setEnabled(false);
  steps(40);
  // The ball starts 1 m up and 0.8 s of falling takes it below the platform's top, which the
  // disabled collider does not stop.
  EXPECT_LT(object("ball").transform().position().y, 0.0f);
  component<Rigidbody>("ball").setEnabled(false);
  Vec3 held = object("ball").transform().position();
  steps(10);
  EXPECT_EQ(object("ball").transform().position(), held);
  EXPECT_EQ(physicsStats().bodies, 0u);
}

// A component's own checks fail the load at the field they read last, with their kind.
TEST_F(Physics, ComponentRulesFailTheLoadWithTheirKind) {
  // The Rigidbody is component 0, so the tested one is component 1. Limits of 50 and 45 can be
  // compared only when both are known, so the error names upperLimit, the later one.
  struct Case {
    const char* component;
    const char* place;
    ContentErrorKind kind;
  } cases[] = {
      {R"({"type": "CapsuleCollider", "direction": 3})", "/objects/0/components/1/direction",
       ContentErrorKind::OutOfRange},
      {R"({"type": "HingeJoint", "lowerLimit": 50, "upperLimit": 45})",
       "/objects/0/components/1/upperLimit", ContentErrorKind::Invalid},
  };
  for (const Case& c : cases) {
    try {
      loadSceneText("s", scene({std::string(R"({"name": "a", "components": [{"type": "Rigidbody"}, )") +
                                c.component + "]}"}));
      // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
      ADD_FAILURE() << "loaded " << c.component;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.place, c.place) << e.what();
      EXPECT_EQ(e.kind, c.kind) << e.what();
    }
  }
}

}  // namespace
}  // namespace rf::test
