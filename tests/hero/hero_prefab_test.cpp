// The hero's body as the hero's logic will drive it: the rig's index roles, the ragdoll, the
// meshes and the animator controller.

#include <functional>
#include <set>

#include "hero/hero_fixture.h"
#include "platform/content.h"
#include "platform/rendering.h"

namespace rf::test {
namespace {

constexpr float kStandHeight = 2.20075f;  // root above the platform top when standing
constexpr float kHandStandDrop = 1.156f;  // a hand stand's root sits this much lower
constexpr float kBarDrop = 1.10498f;      // a bar's root sits this far below the bar

class HeroPrefab : public HeroFixture {
 protected:
  // The hero placed as the game places him, facing left; `handStand` and `bar` as the hero's
  // set-up does it.
  Object& place(float y, float eulerY, float eulerZ) {
    world_.clearScene();
    Object* templ = world_.prefab("hero");
    if (!templ) throw std::runtime_error("no hero prefab");
    Object& hero = *world_.instantiate(*templ);
    hero.transform().setPosition({0, y, 0});
    hero.transform().setLocalEulerAngles({0, eulerY, eulerZ});
    return hero;
  }
  // The part lists of hero_parts.json, resolved inside the hero.
  std::vector<Object*> parts(const char* list) {
    const auto& j = readJsonAsset("prefabs/hero_parts.json")[list];
    std::vector<Object*> out;
    for (const auto& p : j) {
      std::string path = p.get<std::string>().substr(1);
      Object* o = object("hero").findChild(path);
      EXPECT_NE(o, nullptr) << path;
      out.push_back(o);
    }
    return out;
  }
  Vec3 at(Object* o) { return o->transform().position(); }
};

TEST_F(HeroPrefab, PartListsHaveTheRolesOfTheRig) {
  place(kStandHeight, 270, 0);
  auto rig = parts("transformPart");
  auto rag = parts("transformPartRagdoll");
  auto bodies = parts("rigidbodyPartRagdoll");
  ASSERT_EQ(rig.size(), 21u);
  ASSERT_EQ(rag.size(), 23u);
  ASSERT_EQ(bodies.size(), 11u);
  Object& hero = object("hero");
  EXPECT_EQ(&hero.transform().child(0).object(), rag[0]);
  EXPECT_EQ(rag[0]->name(), "ragdoll");
  EXPECT_FALSE(rag[0]->activeSelf());
  EXPECT_EQ(&hero.transform().child(1).object(), rig[0]);

  // The pelvis carries the body; it and the ragdoll bodies wait kinematic.
  auto pelvisBody = rig[1]->getComponent<Rigidbody>();
  ASSERT_NE(pelvisBody, nullptr);
  EXPECT_TRUE(pelvisBody->isKinematic());
  EXPECT_EQ(
      object("hero").findChild(
          readJsonAsset("prefabs/hero_parts.json")["rigidbodyTaz"].get<std::string>().substr(1)),
      rig[1]);
  EXPECT_EQ(bodies[0], rag[1]);
  for (Object* b : bodies) {
    auto rb = b->getComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr) << b->name();
    EXPECT_TRUE(rb->isKinematic()) << b->name();
    EXPECT_EQ(b->getComponents<Collider>().size(), 1u) << b->name();
    if (b != bodies[0]) {
      auto j = b->getComponent<Joint>();
      ASSERT_NE(j, nullptr) << b->name();
      EXPECT_NE(std::find(bodies.begin(), bodies.end(), &j->connectedBody->object()), bodies.end());
    }
  }

  // Feet: trigger boxes tagged "succes", the right one named "rightFoot"; they and nothing else.
  auto feet = parts("successColliders");
  ASSERT_EQ(feet.size(), 2u);
  EXPECT_EQ(feet[0], rig[4]);
  EXPECT_EQ(feet[1], rig[8]);
  EXPECT_EQ(rig[8]->name(), "rightFoot");
  for (Object* f : feet) {
    auto box = f->getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_TRUE(f->compareTag("succes"));
  }
  for (int hand : {14, 17}) {
    auto cap = rig[static_cast<size_t>(hand)]->getComponent<CapsuleCollider>();
    ASSERT_NE(cap, nullptr) << hand;
    EXPECT_FALSE(cap->isTrigger());
  }
  int solid = 0;
  for (Collider* c : rig[0]->getComponentsInChildren<Collider>(true)) {
    EXPECT_EQ(c->attachedRigidbody(), pelvisBody) << c->object().name();
    if (c->compareTag("succes")) continue;
    ++solid;
  }
  EXPECT_GE(solid, 13);  // pelvis, torso, head and every limb part

  // The ragdoll's first 21 parts are the rig's, part for part.
  for (size_t i = 1; i < 21; ++i) {
    EXPECT_LT(
        glm::distance(rig[i]->transform().localPosition(), rag[i]->transform().localPosition()),
        1e-6f)
        << i;
    EXPECT_LT(
        angleBetween(rig[i]->transform().localRotation(), rag[i]->transform().localRotation()),
        1e-3f)
        << i;
  }
}

TEST_F(HeroPrefab, PelvisAxesAndSize) {
  place(kStandHeight, 270, 0);
  auto rig = parts("transformPart");
  frames(1);
  const Transform& pelvis = rig[1]->transform();
  Vec3 length = at(rig[20]) - at(rig[8]);                            // foot to head top
  EXPECT_LT(glm::dot(pelvis.up(), glm::normalize(length)), -0.95f);  // up points to the feet
  Vec3 hips = glm::normalize(at(rig[6]) - at(rig[2]));
  EXPECT_LT(std::fabs(glm::dot(pelvis.right(), hips)), 0.05f);  // right: through the body
  EXPECT_LT(std::fabs(glm::dot(pelvis.right(), glm::normalize(length))), 0.1f);
  EXPECT_NEAR(glm::length(length) + 0.08f, 1.8f, 0.08f);
  // Upright and facing left, the pelvis has the game's upright rotation (1, 0, 0, 0).
  EXPECT_LT(angleBetween(pelvis.rotation(), quatXYZW(1, 0, 0, 0)), 1.0f);
}

TEST_F(HeroPrefab, StancesMeetTheSupportWhereTheGamePlacesTheRoot) {
  struct Case {
    const char* what;
    const char* state;
    float rootY, eulerY, eulerZ;
    int parts[2];
    float along;   // how far down the part its contact point lies
    float height;  // where it must be
  };
  const Case cases[] = {
      {"standing", "stay", kStandHeight, 270, 0, {5, 9}, 0, 0},
      {"hand stand", "handStay", kStandHeight - kHandStandDrop, 90, 180, {14, 17}, 0.17f, 0},
      {"bar", "horizontalBarStay", -kBarDrop, 270, 0, {14, 17}, 0.09f, 0},
  };
  for (const Case& c : cases) {
    Object& hero = place(c.rootY, c.eulerY, c.eulerZ);
    auto rig = parts("transformPart");
    rig[0]->getComponent<Animator>()->play(c.state);
    frames(1);
    for (int p : c.parts) {
      Vec3 contact = rig[static_cast<size_t>(p)]->transform().transformPoint({0, 0, -c.along});
      EXPECT_NEAR(contact.y, c.height, 0.02f) << c.what << " part " << p;
      EXPECT_NEAR(contact.x, hero.transform().position().x, 0.2f) << c.what << " part " << p;
    }
  }
}

// What the hero's logic will do with the body: release the pelvis, throw it along its length,
// make the feet solid 0.3 s later, and hear which collider touched the platform first.
TEST_F(HeroPrefab, StandingTakeOffComesDownOnAFoot) {
  place(kStandHeight, 270, 0);
  Object* platform = world_.createObject("platform");
  platform->setTag("plt0");
  platform->transform().setPosition({0, -0.15f, 0});
  platform->addComponent<BoxCollider>()->setSize({6, 0.3f, 6});
  auto rig = parts("transformPart");
  auto* probe = rig[1]->addComponent<ContactProbe>();
  // Take-off comes out of the stand-up, which leaves the pelvis to the body (the standing
  // states hold it where the feet are).
  rig[0]->getComponent<Animator>()->setBool("jump", true);
  frames(20);
  auto& pelvis = *rig[1]->getComponent<Rigidbody>();
  pelvis.setKinematic(false);
  pelvis.addImpulse(-pelvis.transform().up() * 55.0f);
  EXPECT_NEAR(pelvis.velocity().y, 55.0f / pelvis.mass(), 1e-3f);
  frames(18);
  for (Object* f : parts("successColliders")) f->getComponent<BoxCollider>()->setTrigger(false);
  int frame = 0;
  auto landed = [&] {
    for (auto& e : probe->events)
      if (!e.trigger) return true;
    return false;
  };
  while (!landed() && frame < 200) {
    frames(1);
    ++frame;
  }
  ASSERT_TRUE(landed());
  const ContactProbe::Event* first = nullptr;
  for (auto& e : probe->events)
    if (!e.trigger) {
      first = &e;
      break;
    }
  EXPECT_TRUE(first->self == "leftFoot" || first->self == "rightFoot") << first->self;
  EXPECT_EQ(first->other, "platform");
  EXPECT_NEAR(first->point.y, 0.0f, 0.05f);
  EXPECT_NEAR(platform->getComponent<BoxCollider>()->bounds().max.y, 0.0f, 1e-6f);
  EXPECT_NEAR(frame * (1.0f / 60) + 0.3f, 2 * 55.0f / pelvis.mass() / 9.81f, 0.1f);  // flight
}

TEST_F(HeroPrefab, OutfitsAreDistinctLooksOnTheRig) {
  std::set<std::string> looks;
  for (int i = 0; i < 13; ++i) {
    const Mesh* m = findAsset<Mesh>("hero_outfit" + std::to_string(i));
    ASSERT_NE(m, nullptr) << i;
    std::string key;
    bool skin = false, outfit = false;
    for (const MeshPart& p : m->parts) {
      EXPECT_GE(p.bone, 0);
      EXPECT_LT(p.bone, 21);
      EXPECT_LT(p.materialSlot, 3);
      skin = skin || p.materialSlot == 0;
      outfit = outfit || p.materialSlot == 2;
      key += std::to_string(p.bone) + ":" + std::to_string(p.materialSlot) + ":" +
             std::to_string(static_cast<int>(p.size.x * 1000)) + ";";
    }
    EXPECT_TRUE(skin && outfit) << i;
    looks.insert(key);
  }
  EXPECT_EQ(looks.size(), 13u);

  place(kStandHeight, 270, 0);
  auto rig = parts("transformPart");
  auto rag = parts("transformPartRagdoll");
  for (Object* holder : {rig[0], &rag[0]->transform().child(0).object()}) {
    auto r = holder->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->materials.size(), 3u);
    EXPECT_EQ(r->materials[0]->name(), "skin0");
    EXPECT_EQ(r->materials[1]->name(), "hair0");
    EXPECT_EQ(r->materials[2]->name(), "outfit0");
    ASSERT_EQ(r->bones.size(), 21u);
    const auto& list = holder == rig[0] ? rig : rag;
    for (size_t i = 0; i < 21; ++i) EXPECT_EQ(&r->bones[i]->object(), list[i]) << i;
  }
}

class HeroAnimation : public HeroPrefab {
 protected:
  Animator& animator() { return *parts("transformPart")[0]->getComponent<Animator>(); }
  float rightLegX() { return parts("transformPart")[6]->transform().localEulerAngles().x; }
};

TEST_F(HeroAnimation, ControllerKnowsEveryParameterAndStateAndFitsTheRig) {
  place(kStandHeight, 270, 0);
  const AnimatorController& c = *animator().controller();
  for (const char* p : {"jump", "landing", "sidDown", "sidDownFront", "prepareJumpWithHand",
                        "legUp", "flip", "out", "outBack"}) {
    int i = c.findParameter(p);
    ASSERT_GE(i, 0) << p;
    EXPECT_EQ(c.parameters[static_cast<size_t>(i)].type, AnimatorParameterType::Bool) << p;
  }
  ASSERT_GE(c.findParameter("flipNumber"), 0);
  EXPECT_EQ(c.parameters[static_cast<size_t>(c.findParameter("flipNumber"))].type,
            AnimatorParameterType::Int);
  for (const char* s : {"stay", "handStay", "horizontalBarStay"})
    EXPECT_TRUE(animator().hasState(s)) << s;

  // Distinct clips for every pose the hero shows.
  std::set<int> clips;
  const char* poses[] = {"stay",       "handStay",    "horizontalBarStay",
                         "crouchBack", "crouchFront", "handPrepare",
                         "barLegUp",   "standUp",     "flip0",
                         "flip1",      "flip2",       "flip3",
                         "flip4",      "flip5",       "openFront",
                         "openBack",   "landing"};
  for (const char* s : poses) {
    int i = c.findState(s);
    ASSERT_GE(i, 0) << s;
    clips.insert(c.states[static_cast<size_t>(i)].clip);
  }
  EXPECT_EQ(clips.size(), std::size(poses));

  // Every track drives a part of the animated rig, and none turns the pelvis: the game does.
  Object& model = *parts("transformPart")[0];
  std::function<bool(const Object&, const std::string&)> has = [&](const Object& o,
                                                                   const std::string& n) {
    if (o.name() == n) return true;
    for (Transform* ch : o.transform().children())
      if (has(ch->object(), n)) return true;
    return false;
  };
  for (const AnimationClip& clip : c.clips) {
    for (const AnimationTrack& t : clip.tracks) {
      EXPECT_TRUE(has(model, t.part)) << clip.name << " " << t.part;
      if (t.part == "pelvis") {
        EXPECT_TRUE(t.rotations.empty()) << clip.name;
      }
    }
  }
}

TEST_F(HeroAnimation, StandUpStraightensTheRightLegPast55Degrees) {
  place(kStandHeight, 270, 0);
  frames(2);
  EXPECT_GE(rightLegX(), 55.0f);  // standing
  animator().setBool("sidDown", true);
  frames(39);  // 0.65 s of crouching
  EXPECT_LT(rightLegX(), 55.0f);
  animator().setEnabled(false);  // the lean freezes the pose
  frames(30);
  EXPECT_LT(rightLegX(), 55.0f);
  animator().setEnabled(true);
  animator().setBool("jump", true);
  animator().setBool("sidDown", false);
  frames(1);
  EXPECT_LT(rightLegX(), 55.0f);  // not at once: the leg straightens first
  int framesToStraight = 1;
  while (rightLegX() < 55.0f && framesToStraight < 60) {
    frames(1);
    ++framesToStraight;
  }
  EXPECT_GE(rightLegX(), 55.0f);
  EXPECT_LE(framesToStraight, 20);
}

TEST_F(HeroAnimation, EachTrickHasItsOwnPoseAndOpensBothWays) {
  std::vector<std::vector<Quat>> trickPoses;
  for (int k = 0; k < 6; ++k) {
    place(kStandHeight, 270, 0);
    animator().setBool("flip", true);
    animator().setInteger("flipNumber", k);
    frames(30);
    EXPECT_EQ(animator().currentStateName(), "flip" + std::to_string(k));
    std::vector<Quat> pose;
    for (Object* p : parts("transformPart")) pose.push_back(p->transform().localRotation());
    for (const auto& other : trickPoses) {
      float most = 0;
      for (size_t i = 0; i < pose.size(); ++i)
        most = std::max(most, angleBetween(pose[i], other[i]));
      EXPECT_GT(most, 20.0f) << "trick " << k;
    }
    trickPoses.push_back(pose);
    animator().setBool("flip", false);
    animator().setBool(k % 2 ? "out" : "outBack", true);
    frames(30);
    EXPECT_EQ(animator().currentStateName(), k % 2 ? "openFront" : "openBack");
  }
  animator().setBool("landing", true);
  frames(2);
  EXPECT_EQ(animator().currentStateName(), "landing");
}

}  // namespace
}  // namespace rf::test
