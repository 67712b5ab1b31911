// The end of a jump: a contact of the hero's body, told through the relay on the pelvis, is a
// clean landing, a fall without blood, a fall with blood, or nothing. The hero is put in the air
// by a real take-off; each case then sets the pelvis angle and the foot's tilt, places a platform
// under or beside the foot, and reports the contact as the physics would.

#include <cmath>
#include <set>

#include "hero/fall_collision.h"
#include "hero/hero_scene.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

enum class Part { RightFoot, LeftFoot, Head };
enum class Platform { Under, Side, Untagged };

struct LandingCase {
  const char* name;
  float pelvisZ = 180;  // world Euler z of the pelvis at touch-down; 180 is upright
  float footTilt = 0;   // degrees the foot's length is turned out of the horizontal
  int trickHeld = flipController::kNoFlip;
  bool twisting = false;
  Part part = Part::RightFoot;
  Platform platform = Platform::Under;
  float height = 3;            // world height of the pelvis at touch-down
  bool inFirstFlight = false;  // still in "jump", the first 0.3 s
  // Expected:
  const char* jumpState = "success";
  bool blood = false;  // a fall with the blood effect
};
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class LandingDecision : public HeroScene, public ::testing::WithParamInterface<LandingCase> {
 protected:
  // A standing hero in the air, rising, 0.4 s after take-off (or 0.1 s: still in "jump").
  flipController& airborne(const Stance& s = {}, int stepsAfterTakeOff = 20) {
    loadLevel(30, 40, -50);
    flipController& h = spawn(s);
    steps(2);
    h.setJump();
    steps(5);
    h.setJump();
    while (h.jumpState != "jump") steps(1);
    steps(stepsAfterTakeOff);
    return h;
  }

  // Turns the pelvis to `z`, its foot by `tilt`, and moves it to `height`.
  void pose(flipController& h, float z, float tilt, float height, int foot) {
    Transform& p = pelvis(h);
    p.setRotation(angleAxis(180 - z, {0, 0, 1}) * h.basicQuartion);
    p.setPosition({p.position().x, height, p.position().z});
    const Quat flat = quatFromEuler({0, 270, 0}) * angleAxis(-90, {1, 0, 0});
    h.transformPart[static_cast<size_t>(foot)]->setRotation(angleAxis(tilt, {0, 0, 1}) * flat);
  }

  Collider& platformAt(float top, bool tagged) {
    Object* o = world_.createObject("ground");
    if (tagged) o->setTag("plt0");
    o->transform().setPosition({0, top - 0.5f, 0});
    auto* box = o->addComponent<BoxCollider>();
    box->setSize({40, 1, 4});
    return *box;
  }

  void touch(flipController& h, Collider& own, Collider& other) {
    Collision c;
    c.thisCollider = &own;
    c.otherCollider = &other;
    c.point = own.transform().position();
    pelvis(h).object().getComponent<fallCollision>()->onCollisionEnter(c);
  }
};

TEST_P(LandingDecision, DecidesBetweenLandingAndFall) {
  const LandingCase& c = GetParam();
  flipController& h = airborne({}, c.inFirstFlight ? 5 : 20);
  ASSERT_EQ(h.jumpState, c.inFirstFlight ? "jump" : "jumpFull");
  h.currentFlip = c.trickHeld;
  h.inTwist = c.twisting;
  const int foot =
      c.part == Part::LeftFoot ? flipController::kLeftFoot : flipController::kRightFoot;
  pose(h, c.pelvisZ, c.footTilt, c.height, foot);
  ASSERT_NEAR(pelvis(h).eulerAngles().z, c.pelvisZ, 0.01f);

  const float endR = h.transformPart[flipController::kRightFootEnd]->position().y;
  const float endL = h.transformPart[flipController::kLeftFootEnd]->position().y;
  const float top =
      c.platform == Platform::Side ? std::max(endR, endL) + 0.1f : std::min(endR, endL) + 0.05f;
  Collider& ground = platformAt(top, c.platform != Platform::Untagged);
  Object& own = h.transformPart[c.part == Part::Head ? 19 : static_cast<size_t>(foot)]->object();
  const int flipsBefore = h.flipCount;
  touch(h, *own.getComponent<Collider>(), ground);

  EXPECT_EQ(h.jumpState, c.jumpState);
  auto& blood = component<ParticleEffect>("bloodEffect");
  auto& dust = component<ParticleEffect>("landingEffect");
  EXPECT_EQ(blood.playCount(), c.blood ? 1u : 0u);
  if (std::string(c.jumpState) == "fall") {
    EXPECT_EQ(h.bloodEffectOff, !c.blood);
    EXPECT_EQ(h.collisionPoint, own.transform().position());
    EXPECT_EQ(h.currentFlip, flipController::kNoFlip);
    if (c.blood) {
      EXPECT_EQ(blood.transform().position(), h.collisionPoint);
    }
  }
  if (std::string(c.jumpState) != "success") {
    EXPECT_EQ(dust.playCount(), 0u);
    return;
  }
  // Landed: pinned on the foot's end point just above the platform, settling upright.
  const int end =
      c.part == Part::RightFoot ? flipController::kRightFootEnd : flipController::kLeftFootEnd;
  EXPECT_EQ(h.rightFoot, c.part == Part::RightFoot);
  EXPECT_EQ(h.nameFoot, own.name());
  EXPECT_FLOAT_EQ(h.targetOnGandY, top);
  EXPECT_FLOAT_EQ(h.rpevRightStopaVec.y, top + 0.02f);
  EXPECT_NEAR(h.transformPart[static_cast<size_t>(end)]->position().y, top + 0.02f, 1e-4f);
  EXPECT_EQ(h.currentFlip, flipController::kNoFlip);
  EXPECT_EQ(h.flipCount, flipsBefore);
  EXPECT_TRUE(h.rigidbodyTaz->isKinematic());
  EXPECT_EQ(h.rigidbodyTaz->drag(), 0);  // the landing's infinite drag is reset with the jump
  EXPECT_TRUE(h.heroAnimator->getBool("landing"));
  EXPECT_EQ(dust.playCount(), 1u);
  EXPECT_EQ(dust.transform().position(), h.rpevRightStopaVec);
  steps(100);
  EXPECT_LT(angleBetween(pelvis(h).rotation(), h.basicQuartion), 2.0f);
  EXPECT_EQ(h.jumpState, "success");
}

const LandingCase kLandings[] = {
    {.name = "upright on the right foot"},
    {.name = "upright on the left foot", .part = Part::LeftFoot},
    {.name = "leaning back 40", .pelvisZ = 140},
    {.name = "leaning forward 30", .pelvisZ = 210},
    {.name = "past 215", .pelvisZ = 220, .jumpState = "fall"},
    {.name = "below 130", .pelvisZ = 125, .jumpState = "fall"},
    {.name = "below 130 with trick 4 held", .pelvisZ = 125, .trickHeld = 4},
    {.name = "below 130 with trick 5 held", .pelvisZ = 125, .trickHeld = 5},
    {.name = "below 110 with trick 4 held", .pelvisZ = 105, .trickHeld = 4, .jumpState = "fall"},
    {.name = "below 130 with trick 3 held", .pelvisZ = 125, .trickHeld = 3, .jumpState = "fall"},
    {.name = "foot tilted 30", .footTilt = 30},
    {.name = "foot tilted 50", .footTilt = 50, .jumpState = "fall"},
    {.name = "on the toes", .footTilt = 90, .jumpState = "fall"},
    // Heights are compared, not their absolute values: below y = 0 a foot on its toes is no
    // landing either.
    {.name = "on the toes below zero", .footTilt = 90, .height = -3, .jumpState = "fall"},
    {.name = "upright below zero", .height = -3},
    {.name = "foot against the side", .platform = Platform::Side, .jumpState = "fall"},
    {.name = "foot on something else", .platform = Platform::Untagged, .jumpState = "jumpFull"},
    {.name = "touch-down in a twist", .twisting = true, .jumpState = "fall"},
    {.name = "head hits the platform", .part = Part::Head, .jumpState = "fall", .blood = true},
    {.name = "head against anything",
     .part = Part::Head,
     .platform = Platform::Untagged,
     .jumpState = "fall",
     .blood = true},
    {.name = "first 0.3 s of flight", .inFirstFlight = true, .jumpState = "jump"},
    {.name = "head in the first 0.3 s",
     .part = Part::Head,
     .inFirstFlight = true,
     .jumpState = "jump"},
};

INSTANTIATE_TEST_SUITE_P(Contacts, LandingDecision, ::testing::ValuesIn(kLandings),
                         namedBy([](const LandingCase& c) { return std::string(c.name); }));

class LandingReport : public LandingDecision {};

// A hand stand's clean landing reports one somersault less than counted; a template with
// groundLanding settles the hero without the landing effect.
TEST_F(LandingReport, HandStandCountsOneLessAndGroundLandingShowsNoDust) {
  struct Case {
    Stance stance;
    bool groundLanding;
    int flipsReported;  // relative to those counted
    unsigned dust;
  };
  for (const Case& c :
       {Case{{"left", -1, "rightSide", true}, false, -1, 1}, Case{{}, true, 0, 0}}) {
    flipController& h = airborne(c.stance);
    h.groundLanding = c.groundLanding;
    pose(h, 180, 0, 3, flipController::kRightFoot);
    const float top = h.transformPart[flipController::kRightFootEnd]->position().y + 0.05f;
    Collider& ground = platformAt(top, true);
    const int counted = h.flipCount;
    touch(h, *h.transformPart[flipController::kRightFoot]->object().getComponent<Collider>(),
          ground);
    EXPECT_EQ(h.jumpState, "success");
    EXPECT_EQ(h.flipCount, counted + c.flipsReported);
    EXPECT_EQ(component<ParticleEffect>("landingEffect").playCount(), c.dust);
  }
}

// The fall: the ragdoll takes the animated pose part for part and the hero's velocity, turned
// downward when he was rising; the camera follows it; two sounds are recorded, the first of the
// impacts 1 to 4 on source 0 and the body slam 5 on source 1, in one step.
TEST_F(LandingReport, FallHandsPoseAndVelocityToTheRagdoll) {
  std::set<int> impacts;
  for (int round = 0; round < 12; ++round) {
    flipController& h = airborne({}, 16);
    auto& recorder = component<flipRecorder>("recorder");
    recorder.record(h.transformPart);
    steps(2);
    const Vec3 v = h.forceVector;
    ASSERT_GT(v.y, 1.0f);
    std::vector<std::pair<Vec3, Quat>> poseBefore;
    for (int i = 0; i < 21; ++i)
      poseBefore.emplace_back(h.transformPart[static_cast<size_t>(i)]->position(),
                              h.transformPart[static_cast<size_t>(i)]->rotation());
    Collider& ground = platformAt(-40, true);
    touch(h, *h.transformPart[19]->object().getComponent<Collider>(), ground);
    ASSERT_EQ(h.jumpState, "fall");

    EXPECT_FALSE(h.heroAnimator->object().activeInHierarchy());
    EXPECT_TRUE(h.transformPartRagdoll[0]->object().activeInHierarchy());
    for (int i = 1; i < 21; ++i) {
      EXPECT_LT(glm::distance(h.transformPartRagdoll[static_cast<size_t>(i)]->position(),
                              poseBefore[static_cast<size_t>(i)].first),
                1e-4f)
          << i;
      EXPECT_LT(angleBetween(h.transformPartRagdoll[static_cast<size_t>(i)]->rotation(),
                             poseBefore[static_cast<size_t>(i)].second),
                0.01f)
          << i;
    }
    for (auto& body : h.rigidbodyPartRagdoll) {
      EXPECT_FALSE(body->isKinematic());
      EXPECT_LT(glm::distance(body->velocity(), Vec3(v.x, -v.y, v.z)), 1e-3f);
    }
    EXPECT_EQ(h.forceVector, Vec3(0));
    EXPECT_EQ(component<cameraController>("mainCamera").target.get(),
              &h.rigidbodyPartRagdoll[0]->transform());
    ASSERT_EQ(recorder.audioEffectRecorded, 2);
    impacts.insert(recorder.audioEffectNumber[0]);
    EXPECT_GE(recorder.audioEffectNumber[0], 1);
    EXPECT_LE(recorder.audioEffectNumber[0], 4);
    EXPECT_FLOAT_EQ(recorder.audioEffectVolume[0], 0.2f);
    EXPECT_EQ(recorder.audioEffectSourceNumber[0], 0);
    EXPECT_EQ(recorder.audioEffectNumber[1], 5);
    EXPECT_FLOAT_EQ(recorder.audioEffectVolume[1], 0.3f);
    EXPECT_EQ(recorder.audioEffectSourceNumber[1], 1);
    EXPECT_EQ(recorder.audioEffectFrame[0], recorder.audioEffectFrame[1]);
    // The recording goes on with the ragdoll's parts: recorded part 0 is the ragdoll's pelvis.
    EXPECT_EQ(recorder.heroTransformPart[0].get(), h.transformPartRagdoll[1].get());
    EXPECT_EQ(recorder.smokeEffectRecorded, 1);  // the blood
    EXPECT_EQ(recorder.smokeEffectPosition[0], h.collisionPoint);
  }
  EXPECT_GE(impacts.size(), 3u);  // drawn, not fixed
}

}  // namespace
}  // namespace rf::test
