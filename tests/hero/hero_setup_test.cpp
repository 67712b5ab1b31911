// Where setup() puts the hero at a jump position, by stance, facing and side, and what a stance
// change does.

#include "hero/fall_collision.h"
#include "hero/hero_scene.h"
#include "level/level_manager.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

struct SetupCase {
  const char* name;
  Stance stance;
  Vec3 root;     // world position of the hero's root for the start point (-2, 1, 0.5)
  float eulerY;  // root's local Euler angles, degrees in 0..360
  float eulerZ;
  Quat upright;   // basicQuartion
  Vec3 leanAxis;  // sidDownRotateDirection
  bool handsTrigger;
};
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

class HeroSetup : public HeroScene, public ::testing::WithParamInterface<SetupCase> {};

const Quat kLeftUp = quatXYZW(1, 0, 0, 0);
const Quat kRightUp = quatXYZW(0, 0, 1, 0);

// Worked from the start point (-2, 1, 0.5): standing the root is 2.20075 above it, in a hand
// stand 1.156 lower, on a bar 1.10498 below the bar; a standing hero keeps his own z (0 in the
// template), a bar takes the point's.
const SetupCase kSetups[] = {
    {"standing left on a right side",
     {"left", -1, "rightSide"},
     {-2 - 0.1581f + 0.268f, 3.20075f, 0},
     270,
     0,
     kLeftUp,
     {0, 0, -1},
     false},
    {"standing left on a left side",
     {"left", -1, "leftSide"},
     {-2 - 0.1099f + 0.268f, 3.20075f, 0},
     270,
     0,
     kLeftUp,
     {0, 0, 1},
     false},
    {"standing right on a right side",
     {"right", 1, "rightSide"},
     {-2.1581f, 3.20075f, 0},
     90,
     0,
     kRightUp,
     {0, 0, -1},
     false},
    {"standing right on a left side",
     {"right", 1, "leftSide"},
     {-2.1099f, 3.20075f, 0},
     90,
     0,
     kRightUp,
     {0, 0, 1},
     false},
    {"hand stand left on a right side",
     {"left", -1, "rightSide", true},
     {-2 - 0.1581f + 0.268f, 2.04475f, 0},
     90,
     180,
     kLeftUp,
     {0, 0, -1},
     true},
    {"hand stand right on a right side",
     {"right", 1, "rightSide", true},
     {-2.1581f - 0.04f, 2.04475f, 0},
     270,
     180,
     kRightUp,
     {0, 0, -1},
     true},
    {"hand stand right on a left side",
     {"right", 1, "leftSide", true},
     {-2.1099f, 2.04475f, 0},
     270,
     180,
     kRightUp,
     {0, 0, 1},
     true},
    {"bar left on a left side",
     {"left", -1, "leftSide", false, true},
     {-2, 1 - 1.10498f, 0.5f},
     270,
     0,
     kLeftUp,
     {0, 0, -1},
     true},
    {"bar right on a right side",
     {"right", 1, "rightSide", false, true},
     {-2, 1 - 1.10498f, 0.5f},
     90,
     0,
     kRightUp,
     {0, 0, 1},
     true},
    // A bar ignores the hand stand.
    {"bar with a hand stand asked",
     {"left", -1, "rightSide", true, true},
     {-2, 1 - 1.10498f, 0.5f},
     270,
     0,
     kLeftUp,
     {0, 0, 1},
     true},
};

TEST_P(HeroSetup, PlacesTheRootAtTheJumpPosition) {
  const SetupCase& c = GetParam();
  loadLevel();
  flipController& h = spawn(c.stance, {-2, 1, 0.5f});
  Transform& root = h.transform();
  EXPECT_NEAR(root.position().x, c.root.x, 1e-5f);
  EXPECT_NEAR(root.position().y, c.root.y, 1e-5f);
  EXPECT_NEAR(root.position().z, c.root.z, 1e-5f);
  EXPECT_NEAR(root.localEulerAngles().y, c.eulerY, 1e-3f);
  EXPECT_NEAR(wrapDegrees(root.localEulerAngles().z + 1), c.eulerZ + 1, 1e-3f);
  EXPECT_EQ(h.basicQuartion, c.upright);
  EXPECT_EQ(h.sidDownRotateDirection, c.leanAxis);
  EXPECT_EQ(h.rotatePoint, Vec3(-2, 1, 0.5f));
  EXPECT_EQ(h.startColliderSide, c.stance.colliderSide);
  EXPECT_EQ(h.isHandStay, c.stance.handStay && !c.stance.bar);
  for (int hand : {flipController::kLeftHand, flipController::kRightHand})
    EXPECT_EQ(
        h.transformPart[static_cast<size_t>(hand)]->object().getComponent<Collider>()->isTrigger(),
        c.handsTrigger);
  // The stance's pose: applied before the first frame for a hero set up while inactive.
  steps(1);
  EXPECT_FALSE(h.resetStayAnim);
  const char* state = c.stance.bar ? "horizontalBarStay" : c.stance.handStay ? "handStay" : "stay";
  EXPECT_EQ(h.heroAnimator->currentStateName(), state);
}

INSTANTIATE_TEST_SUITE_P(Positions, HeroSetup, ::testing::ValuesIn(kSetups),
                         namedBy([](const SetupCase& c) { return std::string(c.name); }));

class StanceChange : public HeroScene {};

// On an active hero the stance change turns the root over and plays the stance at once; asking
// for the stance he already has replays nothing.
TEST_F(StanceChange, SwapsTurnTheRootAndPlayTheStanceOnlyWhenItChanges) {
  loadLevel();
  flipController& h = spawn({"left", -1, "rightSide"});
  steps(3);
  h.swapStance(true);
  EXPECT_TRUE(h.isHandStay);
  EXPECT_FALSE(h.resetStayAnim);
  EXPECT_EQ(h.heroAnimator->currentStateName(), "handStay");
  EXPECT_NEAR(h.transform().localEulerAngles().z, 180, 1e-3f);
  EXPECT_NEAR(h.transform().localEulerAngles().y, 90, 1e-3f);
  EXPECT_NEAR(h.transform().position().y, 2.20075f - 1.156f, 1e-5f);
  EXPECT_TRUE(
      h.transformPart[flipController::kLeftHand]->object().getComponent<Collider>()->isTrigger());

  h.heroAnimator->play("landing");
  h.swapStance(true);  // the same stance
  EXPECT_EQ(h.heroAnimator->currentStateName(), "landing");

  h.swapStance(false);
  EXPECT_FALSE(h.isHandStay);
  EXPECT_EQ(h.heroAnimator->currentStateName(), "stay");
  EXPECT_NEAR(wrapDegrees(h.transform().localEulerAngles().z + 1), 1, 1e-3f);
  EXPECT_NEAR(h.transform().localEulerAngles().y, 270, 1e-3f);
  EXPECT_FALSE(
      h.transformPart[flipController::kLeftHand]->object().getComponent<Collider>()->isTrigger());
}

// Before the first frame: the ragdoll leaves the hero, the effects are found, the pelvis's spin
// limit and the upgrades are set.
TEST_F(StanceChange, StartTakesTheUpgradesAndDetachesTheRagdoll) {
  struct Upgrades {
    int jump, flip;
    float jumpPower, flipSpeed;
  };
  for (const Upgrades& u : {Upgrades{1, 1, 55.5f, 1.055f}, Upgrades{2, 3, 57, 1.165f},
                            Upgrades{4, 1, 63, 1.055f}, Upgrades{6, 6, 73, 1.33f}}) {
    loadLevel();
    globalManager::tzGameData.stats.jumpPower = u.jump;
    globalManager::tzGameData.stats.flipSpeed = u.flip;
    flipController& h = spawn();
    steps(1);
    EXPECT_FLOAT_EQ(h.jumpPower, u.jumpPower) << u.jump;
    EXPECT_NEAR(h.flipSpeed, u.flipSpeed, 1e-5f) << u.flip;
    EXPECT_EQ(h.prepareRotateSpeed, 1);
    EXPECT_EQ(h.rigidbodyTaz->maxAngularVelocity(), 10);
    EXPECT_EQ(h.transformPartRagdoll[0]->parent(), nullptr);
    EXPECT_FALSE(h.transformPartRagdoll[0]->object().activeSelf());
    EXPECT_EQ(h.bloodEffect.get(), object("bloodEffect").getComponent<ParticleEffect>().get());
    EXPECT_EQ(h.landingEffect.get(), object("landingEffect").getComponent<ParticleEffect>().get());
  }

  // In the tutorial the jump is the level-0 jump and the flip speed one step up, whatever is
  // stored. (A driver on an inactive object: it never starts, the hero only reads its flag.)
  loadLevel();
  globalManager::tzGameData.stats.jumpPower = 6;
  globalManager::tzGameData.stats.flipSpeed = 6;
  Object* driver = world_.createObject("driver");
  driver->setActive(false);
  auto* level = driver->addComponent<levelManager>();
  level->inJumpHelp = true;
  levelManager::currentLevelManager = level;
  flipController& h = spawn();
  steps(1);
  levelManager::currentLevelManager.reset();
  EXPECT_FLOAT_EQ(h.jumpPower, 55);
  EXPECT_NEAR(h.flipSpeed, 1.055f, 1e-5f);
}

}  // namespace
}  // namespace rf::test

namespace rf::test {
namespace {

class HeroTemplate : public HeroScene {};

// What the level relies on in its inactive flipHero object, and what a copy of it is made of:
// the ragdoll as child 0 with its mesh first, the animated hero as child 1; the controller's parts
// inside the copy; one relay, on the pelvis body, which hears every collider of the animated hero.
TEST_F(HeroTemplate, ChildOrderPartsAndOneRelayOnThePelvisBody) {
  loadLevel();
  Object& templ = object("flipHero");
  EXPECT_FALSE(templ.activeSelf());
  ASSERT_GE(templ.transform().childCount(), 2u);
  Object& ragdoll = templ.transform().child(0).object();
  EXPECT_EQ(ragdoll.name(), "ragdoll");
  EXPECT_TRUE(ragdoll.transform().child(0).object().getComponent<SkinnedMeshRenderer>());
  EXPECT_TRUE(templ.transform().child(1).object().getComponent<SkinnedMeshRenderer>());

  flipController& h = spawn();
  Object& hero = h.object();
  EXPECT_FLOAT_EQ(h.flipSpeed, 1.0f);  // the base, before the first frame adds the upgrades
  EXPECT_FALSE(h.finalLanding);
  EXPECT_FALSE(h.groundLanding);
  EXPECT_EQ(h.speedFlip, (std::vector<float>{6.0f, 6.6f, 7.2f, 7.8f, 8.4f, 9.0f}));
  for (auto& p : h.transformPart) EXPECT_TRUE(p && &p->root() == &hero.transform());
  EXPECT_EQ(&h.heroAnimator->object(), &hero.transform().child(1).object());
  EXPECT_EQ(&h.rigidbodyTaz->transform(), h.transformPart[flipController::kPelvis].get());
  std::vector<Ref<fallCollision>> relays = hero.getComponentsInChildren<fallCollision>(true);
  ASSERT_EQ(relays.size(), 1u);
  EXPECT_EQ(&relays[0]->object(), &h.rigidbodyTaz->object());
  EXPECT_EQ(relays[0]->mainClass.get(), &h);
  for (Collider* c : h.heroAnimator->object().getComponentsInChildren<Collider>(true))
    EXPECT_EQ(c->attachedRigidbody(), h.rigidbodyTaz.get()) << c->object().name();
}

}  // namespace
}  // namespace rf::test

namespace rf::test {
namespace {

class IncompleteHero : public HeroScene {};

// A hero template whose part tables are not the rig's is refused where the scene gives it.
TEST_F(IncompleteHero, StopsTheLoadNamingTheField) {
  struct Case {
    const char* fields;
    const char* place;
    const char* named;
  };
  const Case cases[] = {
      {R"("successColliders": ["@flipHero/heroModel/pelvis"])",
       "/objects/0/components/0/successColliders", "successColliders holds 1 entries"},
      {R"("speedFlip": [1, 2, 3])", "/objects/0/components/0/speedFlip", "speedFlip holds 3"},
  };
  for (const Case& c : cases) {
    try {
      loadSceneText(
          "incomplete",
          std::string(R"({"objects": [{"prefab": "flipHero", "name": "flipHero", "active": false,
          "components": [{"type": "flipController", )") +
              c.fields + "}]}]}");
      ADD_FAILURE() << "loaded with " << c.fields;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::string("scenes/incomplete.json: ") + c.place),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace rf::test
