// The line after a jump, for the facts of real jumps of the game: a table of recorded jumps
// (their controls and the facts the hero recorded) and the line each gives in both languages;
// then the hero's facts of a contact, one part and one pose at a time; then the first jumps of
// the table played again through the real game, whose facts must come out as recorded and agree
// with what the hero and the driver did.
//
// The jumps were played on level 1 with the starting upgrades and every trick unlocked, in one
// session (play::LevelSession, 50 frames a second), each at the zone's widest with its near end
// placed as given: the table's first six as the session's first six jumps, in the table's order,
// the others later in the same session. A jump plays the same wherever it falls in a session
// (tests/level/attempt_repeat_test.cpp). When the game's jumps change, the replay fails and
// prints the facts as the game now plays them.

#include "level/landing_feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/assets.h"
#include "hero/fall_collision.h"
#include "hero/flip_controller.h"
#include "hero/hero_scene.h"
#include "level/level_fixture.h"
#include "playability/level_session.h"
#include "services/common_const.h"
#include "services/json_data_manager.h"
#include "support/case_names.h"

namespace rf {
namespace {

// What the player did (play::JumpControl): the flip button is pressed 0.05 s after the release.
struct Control {
  int position;
  float hold;
  int trick;  // -1: no flip
  float flipFor;
  bool hand;
  bool turned;
  float zoneFrom;  // the near end of the zone is put here
};

struct RecordedJump {
  const char* name;
  Control control;
  zoneVerdict verdict;  // what the driver's zone test made of it
  jumpFacts facts;
  const char* english;
  const char* chinese;
};

// Clean landings and misses: the zone of level 1's first position runs from -15.8 to -11.5,
// the jump toward -x from x = -8; the platform with the zone reaches a metre beyond its ends.
// clang-format off
const RecordedJump kJumps[] = {
    {"never left the edge", {0, 0.4f, -1, 0.0f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::front,
      .contactPoint = {-6.979f, 7.782f, -0.160f}, .onStartSupport = true, .uprightError = -87.9f,
      .startX = -8.00f, .landingX = -6.979f, .landingY = 7.782f, .zoneKnown = true,
      .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Never left the edge", "没能离开起跳处"},
    {"hands first, past the zone", {0, 1.6f, 0, 0.3f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::hands,
      .contactPoint = {-16.766f, 5.196f, 0.056f}, .uprightError = -45.2f, .startX = -8.00f,
      .landingX = -16.766f, .landingY = 5.196f, .zoneKnown = true, .zoneFrom = -15.80f,
      .zoneTo = -11.50f},
     "Landed on the hands", "双手先着地"},
    {"head first", {0, 1.2f, 0, 0.7f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::head,
      .contactPoint = {-22.818f, -0.033f, 0.0f}, .uprightError = 115.2f, .startX = -8.00f,
      .landingX = -22.818f, .landingY = -0.033f, .zoneKnown = true, .zoneFrom = -15.80f,
      .zoneTo = -11.50f},
     "Landed on the head", "头部先着地"},
    {"under-rotated", {0, 0.4f, 0, 1.2f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::feet,
      .contactPoint = {-10.330f, -0.000f, 0.235f}, .uprightError = -89.8f, .landingTested = true,
      .startX = -8.00f, .landingX = -10.330f, .landingY = -0.000f, .zoneKnown = true,
      .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Under-rotated: 90° short of upright", "转得不够：离直立还差 90°"},
    {"back first", {0, 1.0f, 0, 0.7f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::back,
      .contactPoint = {-15.897f, 5.196f, -0.160f}, .uprightError = 84.7f, .startX = -8.00f,
      .landingX = -15.897f, .landingY = 5.196f, .zoneKnown = true, .zoneFrom = -15.80f,
      .zoneTo = -11.50f},
     "Landed on the back", "背部先着地"},
    {"over-rotated", {0, 0.1f, 0, 0.3f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::feet,
      .contactPoint = {-9.043f, -0.005f, 0.224f}, .uprightError = 59.3f, .landingTested = true,
      .startX = -8.00f, .landingX = -9.043f, .landingY = -0.005f, .zoneKnown = true,
      .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Over-rotated: 59° past upright", "转过头了：超过直立 59°"},
    {"short of the zone", {0, 1.0f, 5, 0.3f, true, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .landedClean = true, .firstContact = bodyPart::feet,
      .contactPoint = {-10.502f, 5.174f, -0.127f}, .uprightError = -17.4f, .landingTested = true,
      .angleAccepted = true, .footFlat = true, .startX = -8.00f, .landingX = -10.659f,
      .landingY = 5.220f, .zoneKnown = true, .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "0.8 m short of the zone", "离落地区还差 0.8 米"},
    {"past the zone", {0, 1.0f, 0, 0.3f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .landedClean = true, .firstContact = bodyPart::feet,
      .contactPoint = {-16.149f, 5.184f, 0.235f}, .uprightError = -29.1f, .landingTested = true,
      .angleAccepted = true, .footFlat = true, .startX = -8.00f, .landingX = -16.181f,
      .landingY = 5.220f, .zoneKnown = true, .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "0.4 m past the zone", "超出落地区 0.4 米"},
    {"clean in the zone", {0, 1.6f, 0, 0.7f, false, true, -15.8f}, zoneVerdict::inside,
     {.tookOff = true, .ended = true, .landedClean = true, .firstContact = bodyPart::feet,
      .contactPoint = {-12.570f, 5.193f, -0.158f}, .uprightError = 17.9f, .landingTested = true,
      .angleAccepted = true, .footFlat = true, .startX = -8.00f, .landingX = -12.648f,
      .landingY = 5.220f, .zoneKnown = true, .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Clean! 1.0 m from the centre, 18° from upright", "漂亮！离中心 1.0 米，偏离直立 18°"},
    {"feet against the platform side", {0, 0.7f, -1, 0.0f, false, true, -15.8f},
     zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::feet,
      .contactPoint = {-10.509f, 3.172f, -0.198f}, .footAgainstSide = true, .uprightError = 5.0f,
      .startX = -8.00f, .landingX = -10.509f, .landingY = 3.172f, .zoneKnown = true,
      .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "1.0 m short of the zone", "离落地区还差 1.0 米"},
    {"feet not flat", {0, 1.0f, -1, 0.0f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::feet,
      .contactPoint = {-15.247f, 5.188f, 0.203f}, .uprightError = -48.9f, .landingTested = true,
      .angleAccepted = true, .startX = -8.00f, .landingX = -15.247f, .landingY = 5.188f,
      .zoneKnown = true, .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Feet not flat on landing", "脚没有踩平"},
    {"chest first", {0, 1.0f, -1, 0.0f, false, true, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::front,
      .contactPoint = {-16.799f, 5.183f, -0.160f}, .uprightError = -91.7f, .startX = -8.00f,
      .landingX = -16.799f, .landingY = 5.183f, .zoneKnown = true, .zoneFrom = -15.80f,
      .zoneTo = -11.50f},
     "Landed on the chest", "胸口先着地"},
    {"legs first", {0, 1.6f, 5, 0.3f, false, true, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::legs,
      .contactPoint = {-11.550f, 5.187f, -0.070f}, .duringTwist = true, .uprightError = 1.8f,
      .startX = -8.00f, .landingX = -11.550f, .landingY = 5.187f, .zoneKnown = true,
      .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Landed on the legs", "腿部先着地"},
    {"side first", {0, 1.3f, 5, 1.2f, true, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::side,
      .contactPoint = {-13.467f, 5.180f, 0.037f}, .duringTwist = true, .uprightError = 90.1f,
      .startX = -8.00f, .landingX = -13.467f, .landingY = 5.180f, .zoneKnown = true,
      .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Landed on the side", "侧身先着地"},
    {"mid-twist", {2, 1.3f, 5, 1.2f, true, true, -61.9f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::feet,
      .contactPoint = {-58.707f, 2.592f, -0.105f}, .duringTwist = true, .uprightError = -81.8f,
      .startX = -62.70f, .landingX = -58.707f, .landingY = 2.592f, .zoneKnown = true,
      .zoneFrom = -61.90f, .zoneTo = -59.30f},
     "Touched down mid-twist", "转体还没完成就着地了"},
    {"chest first in a twist", {0, 1.6f, 5, 1.2f, false, false, -15.8f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::front,
      .contactPoint = {-22.971f, -0.016f, -0.074f}, .duringTwist = true, .uprightError = 91.4f,
      .startX = -8.00f, .landingX = -22.971f, .landingY = -0.016f, .zoneKnown = true,
      .zoneFrom = -15.80f, .zoneTo = -11.50f},
     "Landed on the chest", "胸口先着地"},
    {"head against the platform side", {0, 0.7f, 0, 0.3f, false, false, -15.8f},
     zoneVerdict::outside,
     {.tookOff = true, .ended = true, .firstContact = bodyPart::head,
      .contactPoint = {-10.504f, 3.370f, 0.0f}, .uprightError = 5.7f, .startX = -8.00f,
      .landingX = -10.504f, .landingY = 3.370f, .zoneKnown = true, .zoneFrom = -15.80f,
      .zoneTo = -11.50f},
     "Landed on the head", "头部先着地"},
    {"at rest in the air", {4, 1.6f, 5, 0.7f, false, true, -122.5f}, zoneVerdict::outside,
     {.tookOff = true, .ended = true, .restedInAir = true, .firstContact = bodyPart::none,
      .contactPoint = {0.000f, 0.000f, 0.000f}, .startX = -113.70f, .landingX = -110.276f,
      .landingY = 4.444f, .zoneKnown = true, .zoneFrom = -122.50f, .zoneTo = -118.20f},
     "Lost balance", "失去了平衡"},
};
// clang-format on

class LandingFeedbackTable : public ::testing::TestWithParam<RecordedJump> {
 protected:
  LandingFeedbackTable() {
    engine::setAssetsDir(RAGFLIP_ASSETS_DIR);
    JsonDataManager::Instance().reload();
  }
  ~LandingFeedbackTable() override {
    JsonDataManager::Instance().LocalizationDic.clear();
    CommonConst::Instance().isChinesization = false;
  }
  static std::string line(const RecordedJump& j, bool chinese) {
    CommonConst::Instance().isChinesization = chinese;
    return landingFeedbackLine(j.facts, j.verdict);
  }
};

TEST_P(LandingFeedbackTable, TellsTheMostTellingReasonInBothLanguages) {
  const RecordedJump& j = GetParam();
  EXPECT_EQ(line(j, false), j.english);
  EXPECT_EQ(line(j, true), j.chinese);
}

// The code's own wording, used when the table lacks an entry, is the table's Chinese one.
TEST_P(LandingFeedbackTable, TheFallbackIsTheChineseWording) {
  const RecordedJump& j = GetParam();
  JsonDataManager::Instance().LocalizationDic.clear();
  EXPECT_EQ(line(j, false), j.chinese);
}

INSTANTIATE_TEST_SUITE_P(RecordedJumps, LandingFeedbackTable, ::testing::ValuesIn(kJumps),
                         test::byName);

const RecordedJump& jump(const std::string& name) {
  for (const RecordedJump& j : kJumps)
    if (name == j.name) return j;
  throw std::runtime_error("no recorded jump " + name);
}

// The same facts in free mode, where no zone decides: a clean landing says only how upright it
// was, a foot against a platform's side says just that.
TEST_F(LandingFeedbackTable, WithoutAZoneNoDistanceToItIsTold) {
  const struct {
    const char* jump;
    const char* english;
    const char* chinese;
  } cases[] = {
      {"clean in the zone", "Clean! 18° from upright", "漂亮！偏离直立 18°"},
      {"past the zone", "Clean! 29° from upright", "漂亮！偏离直立 29°"},
      {"feet against the platform side", "Feet hit the platform's side", "脚撞上了平台侧面"},
      {"head first", "Landed on the head", "头部先着地"},
  };
  for (const auto& c : cases) {
    RecordedJump j = jump(c.jump);
    j.verdict = zoneVerdict::notCounted;
    EXPECT_EQ(line(j, false), c.english) << c.jump;
    EXPECT_EQ(line(j, true), c.chinese) << c.jump;
  }
}

// Numbers: a landing right on an end line is still a miss of 0.1 m, an angle under half a degree
// from upright reads 0 on a clean landing; a landing taken in by its foot (its anchor outside)
// is told from the anchor.
TEST_F(LandingFeedbackTable, NumbersAreRoundedAndAMissIsNeverNothing) {
  RecordedJump onLine = jump("past the zone");
  onLine.facts.landingX = onLine.facts.zoneFrom;
  EXPECT_EQ(line(onLine, false), "0.1 m past the zone");
  RecordedJump upright = jump("clean in the zone");
  upright.facts.uprightError = -0.4f;
  upright.facts.landingX = (upright.facts.zoneFrom + upright.facts.zoneTo) / 2 + 0.04f;
  EXPECT_EQ(line(upright, false), "Clean! 0.0 m from the centre, 0° from upright");
  RecordedJump near = jump("under-rotated");
  near.facts.uprightError = -0.2f;
  EXPECT_EQ(line(near, false), "Under-rotated: 1° short of upright");
  // Seen from a start on the other side of the zone, the same landing point is long, not short.
  RecordedJump mirrored = jump("short of the zone");
  mirrored.facts.startX = -30;
  EXPECT_EQ(landingReasonOf(mirrored.facts, mirrored.verdict), landingReason::pastZone);
}

// A jump that falls before it takes off never left the edge, whatever else it did.
TEST_F(LandingFeedbackTable, AFallBeforeTheTakeOffNeverLeftTheEdge) {
  RecordedJump j = jump("head first");
  j.facts.tookOff = false;
  EXPECT_EQ(line(j, false), "Never left the edge");
  // A clean landing back on the start platform counts as one only when it loses.
  RecordedJump back = jump("clean in the zone");
  back.facts.onStartSupport = true;
  EXPECT_EQ(landingReasonOf(back.facts, zoneVerdict::notCounted), landingReason::cleanNoZone);
  EXPECT_EQ(landingReasonOf(back.facts, zoneVerdict::outside), landingReason::neverLeft);
}

// --- the line on the pages ---------------------------------------------------------------------

// The driver's scene with the two feedback labels, hidden as the level scenes have them.
class LandingFeedbackPages : public test::LevelFixture {
 protected:
  LandingFeedbackPages() {
    for (auto& o : level["objects"])
      if (o["name"] == "mainCanvasScaler")
        for (auto& page : o["children"])
          if (page["name"] == "gamePage" || page["name"] == "fallPage") {
            const bool game = page["name"] == "gamePage";
            test::Json label = text(game ? "landingFeedbackText" : "fallPage_landingFeedbackText");
            label["active"] = false;
            page["children"].push_back(label);
          }
    driverFields()["landingFeedbackText"] = "@mainCanvasScaler/gamePage/landingFeedbackText";
    driverFields()["fallPage_landingFeedbackText"] =
        "@mainCanvasScaler/fallPage/fallPage_landingFeedbackText";
  }
  ~LandingFeedbackPages() override {
    globalManager::gameMode = globalManager::gameModeInfo::arcade;
  }
  // Both labels show `line` (inside its colour), or both are hidden and empty.
  void expectLine(const std::string& line) {
    for (const Ref<Text>* label : {&m->landingFeedbackText, &m->fallPage_landingFeedbackText}) {
      ASSERT_TRUE(*label);
      if (line.empty()) {
        EXPECT_FALSE(shown(*label));
        EXPECT_EQ((*label)->text, "");
      } else {
        EXPECT_TRUE(shown(*label));
        EXPECT_NE((*label)->text.find(line), std::string::npos) << (*label)->text;
      }
    }
  }
};

// A fall is told at once, on the game page and, for later, on the fall page; a retry clears it.
TEST_F(LandingFeedbackPages, AFallIsToldUntilTheRetry) {
  load();
  expectLine("");
  hero().facts = jump("head first").facts;
  m->fallOn();
  expectLine("头部先着地");
  EXPECT_NE(m->landingFeedbackText->text.find("#FFB074"), std::string::npos);
  steps(110);
  ASSERT_TRUE(shown(m->fallPage));
  expectLine("头部先着地");
  m->retryLevel();
  expectLine("");
}

// A clean landing is told until the next attempt starts, with the first press of the jump
// button; a landing outside the zone the same way as a fall.
TEST_F(LandingFeedbackPages, ALandingIsToldUntilTheNextPress) {
  load();
  m->endLine0->setPosition({-15.8f, 0, 0});
  m->endLine1->setPosition({-11.5f, 0, 0});
  hero().facts = jump("clean in the zone").facts;
  m->heroLanding({-12.648f, 0.02f, 0}, {-12.57f, 0, 0}, 0, 4.6f, 2.6f);
  expectLine("漂亮！离中心 1.0 米，偏离直立 18°");
  EXPECT_NE(m->landingFeedbackText->text.find("#8CE6B0"), std::string::npos);
  steps(110);  // the next position is set up
  expectLine("漂亮！离中心 1.0 米，偏离直立 18°");
  m->setJump();
  expectLine("");
  m->setJump();

  hero().facts = jump("past the zone").facts;
  m->heroLanding({-16.181f, 0.02f, 0}, {-16.149f, 0, 0}, 0, 8.2f, 2.6f);
  expectLine("超出落地区 0.4 米");
}

// In free mode no zone decides: the line says how upright the landing was.
TEST_F(LandingFeedbackPages, FreeModeTellsNoDistanceToTheZone) {
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  hero().facts = jump("clean in the zone").facts;
  m->heroLanding({-12.648f, 0.02f, 0}, {-12.57f, 0, 0}, 0, 4.6f, 2.6f);
  expectLine("漂亮！偏离直立 18°");
}

// --- the hero's facts of a contact ------------------------------------------------------------

// A hero in the air (after the first 0.3 s of flight, when contacts count), turned from upright
// about the jump's axis and spinning one way or the other, whose body part meets a platform from
// one side.
enum class Face { below, back, front, left };
struct ContactCase {
  const char* name;
  int part;        // rig index of the hero's collider that touches
  Face face;       // where the platform lies, seen from the body
  float turn;      // degrees the body is turned from upright about +z
  float spin;      // rad/s about z in the step before the contact
  bool onTakeOff;  // the platform is the one the jump started from
  bodyPart expected;
  float uprightError;  // expected
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class HeroContactFacts : public test::HeroScene,
                         public ::testing::WithParamInterface<ContactCase> {};

TEST_P(HeroContactFacts, NameThePartTheAngleAndTheSupport) {
  const ContactCase& c = GetParam();
  loadLevel(30, 40, -50);
  flipController& h = spawn();
  steps(2);
  h.setJump();
  steps(5);
  h.setJump();
  while (h.jumpState != "jump") steps(1);
  steps(20);
  ASSERT_EQ(h.jumpState, "jumpFull");
  EXPECT_TRUE(h.facts.tookOff);
  EXPECT_FALSE(h.facts.ended);

  h.rigidbodyTaz->setAngularVelocity({0, 0, c.spin});
  steps(1);
  Transform& pelvis = *h.transformPart[flipController::kPelvis];
  pelvis.setRotation(angleAxis(c.turn, {0, 0, 1}) * h.basicQuartion);
  // The rig's pelvis frame: x to the back, z to the left.
  const Vec3 back = pelvis.rotation() * Vec3{1, 0, 0};
  const Vec3 left = pelvis.rotation() * Vec3{0, 0, 1};
  Collision hit;
  hit.thisCollider =
      h.transformPart[static_cast<size_t>(c.part)]->object().getComponent<Collider>().get();
  ASSERT_TRUE(hit.thisCollider);
  hit.otherCollider = &component<BoxCollider>(c.onTakeOff ? "takeOff" : "landing");
  hit.point = hit.thisCollider->transform().position();
  // Out of the platform toward the body.
  hit.normal = c.face == Face::below   ? Vec3{0, 1, 0}
               : c.face == Face::back  ? -back
               : c.face == Face::front ? back
                                       : -left;
  pelvis.object().getComponent<fallCollision>()->onCollisionEnter(hit);

  ASSERT_EQ(h.jumpState, "fall");
  const jumpFacts& f = h.facts;
  EXPECT_TRUE(f.ended);
  EXPECT_EQ(f.firstContact, c.expected);
  EXPECT_EQ(f.contactPoint, hit.point);
  EXPECT_NEAR(f.uprightError, c.uprightError, 0.5f);
  EXPECT_EQ(f.onStartSupport, c.onTakeOff);
  EXPECT_FLOAT_EQ(f.landingX, hit.point.x);
  EXPECT_FALSE(f.landedClean);
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, HeroContactFacts,
    ::testing::Values(
        // Turned 20 degrees the way he spins: past upright; the other way: not there yet.
        ContactCase{"head turned with the spin", 19, Face::below, 20, 4, false, bodyPart::head, 20},
        ContactCase{"head turned against the spin", 19, Face::below, 20, -4, false, bodyPart::head,
                    -20},
        ContactCase{"head without a spin takes the flip direction", 19, Face::below, 20, 0, false,
                    bodyPart::head, -20},
        ContactCase{"hand", 14, Face::below, -60, 4, false, bodyPart::hands, -60},
        ContactCase{"forearm", 16, Face::below, -60, 4, false, bodyPart::hands, -60},
        ContactCase{"shin", 3, Face::below, 10, 4, false, bodyPart::legs, 10},
        ContactCase{"chest on its back", 11, Face::back, 90, 4, false, bodyPart::back, 90},
        ContactCase{"pelvis on its front", 1, Face::front, -90, 4, false, bodyPart::front, -90},
        ContactCase{"upper arm on its side", 12, Face::left, 0, 4, false, bodyPart::side, 0},
        ContactCase{"back on the take-off platform", 11, Face::back, 90, 4, true, bodyPart::back,
                    90}),
    test::namedBy([](const ContactCase& c) { return std::string(c.name); }));

// --- the facts of real plays -------------------------------------------------------------------

std::string describe(const jumpFacts& f) {
  char s[512];
  std::snprintf(s, sizeof s,
                "part %d at (%.3f, %.3f, %.3f), start support %d, against side %d, twist %d, "
                "upright %.1f, tested %d angle %d flat %d, clean %d, rested %d, start %.2f, "
                "landing (%.3f, %.3f), zone %d [%.2f, %.2f]",
                static_cast<int>(f.firstContact), f.contactPoint.x, f.contactPoint.y,
                f.contactPoint.z, f.onStartSupport, f.footAgainstSide, f.duringTwist,
                f.uprightError, f.landingTested, f.angleAccepted, f.footFlat, f.landedClean,
                f.restedInAir, f.startX, f.landingX, f.landingY, f.zoneKnown, f.zoneFrom, f.zoneTo);
  return s;
}

TEST(LandingFactsOfRealPlays, TheHeroRecordsWhatHappened) {
  play::Progress progress;
  progress.tricks = {0, 1, 2, 3, 4, 5};
  play::LevelSession session(1, progress, 50, RAGFLIP_ASSETS_DIR);
  session.frames(5);
  constexpr size_t kReplayed = 6;  // the table's first jumps, in its order
  for (size_t i = 0; i < kReplayed; ++i) {
    const RecordedJump& j = kJumps[i];
    SCOPED_TRACE(j.name);
    const Control& c = j.control;
    play::JumpControl control;
    control.hold = c.hold;
    control.trick = c.trick;
    control.flipAt = c.hold + 0.05f;
    control.flipFor = c.flipFor;
    control.hand = c.hand;
    control.turned = c.turned;
    const play::JumpResult r = session.playJump(c.position, control, c.zoneFrom);
    levelManager& driver = session.driver();
    ASSERT_TRUE(driver.currentFlipController);
    const flipController& hero = *driver.currentFlipController;
    const jumpFacts& f = hero.facts;

    // What the hero and the driver did agrees with the facts.
    EXPECT_TRUE(f.tookOff);
    EXPECT_TRUE(f.ended);
    EXPECT_EQ(f.landedClean, r.outcome != play::JumpOutcome::Fall);
    EXPECT_EQ(f.contactPoint, hero.collisionPoint);
    EXPECT_EQ(f.landingX, f.landedClean ? hero.rpevRightStopaVec.x : hero.collisionPoint.x);
    EXPECT_FLOAT_EQ(f.startX, globalManager::levelPositionsInfo[0].point.x);
    EXPECT_FLOAT_EQ(f.zoneFrom, driver.endLine0->position().x);
    EXPECT_FLOAT_EQ(f.zoneTo, driver.endLine1->position().x);
    if (f.firstContact == bodyPart::head) {
      EXPECT_LT(glm::length(hero.transformPart[19]->position() - f.contactPoint), 0.35f);
    }
    // The game's own upright window runs from 50 degrees one way to 35 the other.
    if (f.landingTested) {
      EXPECT_EQ(f.angleAccepted, std::fabs(f.uprightError) < 50.0f) << f.uprightError;
    }
    // The line the player sees is the recorded jump's.
    EXPECT_NE(driver.landingFeedbackText->text.find(landingFeedbackLine(f, j.verdict)),
              std::string::npos);

    // And the facts are those recorded.
    const jumpFacts& want = j.facts;
    const bool same =
        f.firstContact == want.firstContact && f.onStartSupport == want.onStartSupport &&
        f.footAgainstSide == want.footAgainstSide && f.duringTwist == want.duringTwist &&
        f.landingTested == want.landingTested && f.angleAccepted == want.angleAccepted &&
        f.footFlat == want.footFlat && f.landedClean == want.landedClean &&
        std::fabs(f.uprightError - want.uprightError) < 0.1f &&
        glm::length(f.contactPoint - want.contactPoint) < 0.01f &&
        std::fabs(f.landingX - want.landingX) < 0.01f;
    EXPECT_TRUE(same) << "the game now plays it as: " << describe(f);
    EXPECT_EQ(landingReasonOf(f, j.verdict), landingReasonOf(want, j.verdict));
  }
}

}  // namespace
}  // namespace rf
