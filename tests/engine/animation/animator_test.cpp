#include <cmath>
#include <functional>
#include <memory>

#include "engine/animation/animator_playback.h"
#include "engine/physics/physics_fixture.h"
#include "platform/content.h"
#include "support/content_errors.h"

namespace rf::test {
namespace {

// idle: the arm turns 0 -> 90 degrees about z over 1 s and loops; its position rises 0 -> 1.
// run: holds the arm at 45 about x and the body at y = 1, once, for 0.5 s.
// flat: holds the arm at rest; reached from any state when n == 2.
const char* kController = R"({
  "parameters": [{"name": "go", "type": "bool"}, {"name": "n", "type": "int", "default": 0}],
  "clips": {
    "idle": {"length": 1, "keys": [
      {"time": 0, "pose": {"arm": {"euler": [0, 0, 0], "position": [0, 0, 0]}}},
      {"time": 1, "pose": {"arm": {"euler": [0, 0, 90], "position": [0, 1, 0]}}}]},
    "run": {"length": 0.5, "keys": [
      {"time": 0, "pose": {"arm": {"euler": [45, 0, 0]}, "body": {"position": [0, 1, 0]}}}]},
    "flat": {"length": 1, "keys": [{"time": 0, "pose": {"arm": {"euler": [0, 0, 0]}}}]}
  },
  "states": [{"name": "idle", "clip": "idle"},
             {"name": "run", "clip": "run", "loop": false},
             {"name": "flat", "clip": "flat", "speed": 2}],
  "defaultState": "idle",
  "transitions": [
    {"from": "idle", "to": "run", "when": [{"param": "go", "is": true}], "duration": 0.2},
    {"from": "run", "to": "idle", "when": [{"param": "go", "is": false}], "exitTime": 1},
    {"from": "*", "to": "flat", "when": [{"param": "n", "equals": 2}]}
  ]})";

class AnimatorTest : public PhysicsFixture {
 protected:
  AnimatorTest() {
    writeAsset("animations/test.json", kController);
    loadSceneText("s", R"({"objects": [{"name": "body",
        "components": [{"type": "Animator", "controller": "test"}],
        "children": [{"name": "arm"}]}]})");
  }
  Animator& animator() { return component<Animator>("body"); }
  Transform& arm() { return object("body/arm").transform(); }
  float armZ() { return arm().localEulerAngles().z; }
};

TEST_F(AnimatorTest, InterpolatesKeysAndLoops) {
  frames(1, 0.5f);
  EXPECT_NEAR(armZ(), 45.0f, 1e-3f);  // halfway between the keys, on the short way
  EXPECT_NEAR(arm().localPosition().y, 0.5f, 1e-5f);
  frames(1, 0.75f);  // 1.25 s: looped to a quarter
  EXPECT_NEAR(arm().localPosition().y, 0.25f, 1e-5f);
  EXPECT_EQ(animator().currentStateName(), "idle");
}

TEST_F(AnimatorTest, BoolTransitionBlendsFromThePoseItStartsAt) {
  frames(1, 0.5f);  // arm at 45 about z, height 0.5
  animator().setBool("go", true);
  frames(1, 0.1f);  // the transition starts in this pass; no blend time has gone by yet
  EXPECT_EQ(animator().currentStateName(), "run");
  EXPECT_TRUE(animator().inTransition());
  EXPECT_NEAR(armZ(), 45.0f, 1e-3f);
  frames(1, 0.1f);  // half of the 0.2 s blend
  Quat half = nlerp(quatFromEuler({0, 0, 45}), quatFromEuler({45, 0, 0}), 0.5f);
  EXPECT_LT(angleBetween(arm().localRotation(), half), 0.01f);
  EXPECT_NEAR(object("body").transform().localPosition().y, 0.5f, 1e-6f);
  frames(1, 0.1f);
  EXPECT_FALSE(animator().inTransition());
  EXPECT_LT(angleBetween(arm().localRotation(), quatFromEuler({45, 0, 0})), 0.01f);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipAndAnyStateDoesNotRestartItself) {
  animator().setBool("go", true);
  frames(1, 0.1f);
  animator().setBool("go", false);
  frames(1, 0.3f);  // run at 0.3 of 0.5 s: not yet out
  EXPECT_EQ(animator().currentStateName(), "run");
  frames(1, 0.25f);
  EXPECT_EQ(animator().currentStateName(), "idle");

  animator().setInteger("n", 2);
  frames(1, 0.1f);
  EXPECT_EQ(animator().currentStateName(), "flat");
  frames(3, 0.1f);  // the condition still holds, but the state keeps running
  EXPECT_NEAR(animator().normalizedTime(), 0.6f, 1e-5f);  // state speed 2
}

TEST_F(AnimatorTest, DisabledAnimatorWritesNothingAndResumesWhereItStopped) {
  frames(1, 0.25f);
  animator().setEnabled(false);
  arm().setLocalEulerAngles({0, 0, 10});  // the game moves the part meanwhile
  frames(5, 0.25f);
  EXPECT_NEAR(armZ(), 10.0f, 1e-3f);
  animator().setBool("go", true);  // parameters still take
  EXPECT_TRUE(animator().getBool("go"));
  animator().setEnabled(true);
  animator().setBool("go", false);
  frames(1, 0.25f);
  EXPECT_NEAR(animator().normalizedTime(), 0.5f, 1e-5f);
  EXPECT_NEAR(armZ(), 45.0f, 1e-3f);
}

TEST_F(AnimatorTest, PlayJumpsAndSpeedScalesTime) {
  animator().play("run");
  animator().play("nowhere");  // unknown: ignored
  EXPECT_EQ(animator().currentStateName(), "run");
  frames(1, 0.1f);
  EXPECT_FALSE(animator().inTransition());
  EXPECT_LT(angleBetween(arm().localRotation(), quatFromEuler({45, 0, 0})), 0.01f);
  animator().play("idle");
  animator().speed = 2;
  frames(1, 0.2f);
  EXPECT_NEAR(animator().normalizedTime(), 0.4f, 1e-5f);
  // Unknown names and mismatched types change nothing.
  animator().setBool("n", true);
  animator().setInteger("go", 3);
  animator().setBool("missing", true);
  EXPECT_EQ(animator().getInteger("n"), 0);
  EXPECT_FALSE(animator().getBool("go"));
  EXPECT_FALSE(animator().getBool("missing"));
}

// The animation pass holds exactly the animators that are enabled on active objects.
TEST_F(AnimatorTest, ThePassHoldsTheActiveAndEnabledAnimators) {
  Object& body = object("body");
  struct Step {
    const char* what;
    std::function<void()> act;
    size_t inPass;
  };
  const Step steps[] = {
      {"loaded", [] {}, 1},
      {"disabled", [&] { animator().setEnabled(false); }, 0},
      {"enabled", [&] { animator().setEnabled(true); }, 1},
      {"object deactivated", [&] { body.setActive(false); }, 0},
      {"disabled while inactive", [&] { animator().setEnabled(false); }, 0},
      {"enabled while inactive", [&] { animator().setEnabled(true); }, 0},
      {"object activated", [&] { body.setActive(true); }, 1},
      {"a second one added",
       [&] { body.transform().find("arm")->object().addComponent<Animator>(); }, 2},
      {"the second destroyed",
       [&] { world_.destroy(body.transform().find("arm")->object().getComponent<Animator>()); }, 1},
      {"object destroyed", [&] { world_.destroy(&body); }, 0},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(engine::animatorsInPass(&world_), s.inPass) << s.what;
  }
  frames(1);  // the destroyed ones are freed; nothing is left behind
  EXPECT_EQ(engine::animatorsInPass(&world_), 0u);
}

// Shutting the engine down frees components without callbacks; their animators leave the pass
// all the same, so that no later world at the same address meets them.
TEST(AnimatorPass, AnimatorsFreedWithTheirWorldLeaveThePass) {
  auto world = std::make_unique<engine::WorldImpl>();
  const World* address = world.get();
  world->createObject("a")->addComponent<Animator>();
  ASSERT_EQ(engine::animatorsInPass(address), 1u);
  world.reset();
  EXPECT_EQ(engine::animatorsInPass(address), 0u);
}

// Two animators driving the same part: the one created later writes last, whatever order they
// were enabled in.
TEST_F(AnimatorTest, AnimatorsAdvanceInCreationOrder) {
  writeAsset("animations/turn.json", R"({"clips": {"c": {"length": 1, "keys": [
      {"time": 0, "pose": {"arm": {"euler": [0, 0, 30]}}}]}}, "states": [{"name": "a", "clip": "c"}]})");
  loadSceneText("two", R"({"objects": [{"name": "body", "children": [{"name": "arm"}],
      "components": [{"type": "Animator", "controller": "test"},
                     {"type": "Animator", "controller": "turn"}]}]})");
  auto animators = object("body").getComponents<Animator>();
  ASSERT_EQ(animators.size(), 2u);
  frames(1, 0.5f);
  EXPECT_NEAR(armZ(), 30.0f, 1e-3f);
  animators[0]->setEnabled(false);  // the first one now joins the pass after the second
  animators[0]->setEnabled(true);
  frames(1, 0.25f);
  EXPECT_NEAR(armZ(), 30.0f, 1e-3f);
  animators[1]->setEnabled(false);
  frames(1, 0.25f);  // idle at 1.0 s, looped to its start
  EXPECT_NEAR(armZ(), 0.0f, 1e-3f);
}

// Reads, in each fixedUpdate, the pose of the part "arm" below its object.
class ArmReader : public Component {
  RF_COMPONENT(ArmReader)
 public:
  void fixedUpdate() override {
    const Transform& arm = *transform().find("arm");
    seen.push_back({arm.localRotation(), arm.localPosition().y});
  }
  std::vector<std::pair<Quat, float>> seen;
};

// On the fixed step the pose depends on game time alone: reached at 30, 60 or 144 frames a
// second, the arm's rising rotation is the same to the last bit, and each fixedUpdate has seen
// the pose of its own step (the first one 0.02 s into the clip, where the arm's height, which
// rises as the clip's time, is 0.02).
TEST_F(AnimatorTest, OnTheFixedStepThePoseAtAGameTimeIsTheSameAtEveryFrameRate) {
  registerComponentType<ArmReader>();
  std::vector<std::vector<Quat>> poses;
  std::vector<std::vector<std::pair<Quat, float>>> seen;
  for (int rate : {30, 60, 144}) {
    loadSceneText("fixed", R"({"objects": [{"name": "body", "children": [{"name": "arm"}],
        "components": [{"type": "Animator", "controller": "test", "fixedStep": true},
                       {"type": "ArmReader"}]}]})");
    poses.emplace_back();
    for (int sixths = 1; sixths <= 6; ++sixths) {
      frames(rate / 6, 1.0 / rate);
      poses.back().push_back(arm().localRotation());
    }
    seen.push_back(component<ArmReader>("body").seen);
  }
  for (size_t r = 1; r < poses.size(); ++r) {
    EXPECT_EQ(poses[r], poses[0]) << "rate " << r;
    EXPECT_EQ(seen[r], seen[0]) << "rate " << r;
  }
  ASSERT_EQ(seen[0].size(), 50u);
  for (size_t step = 0; step < seen[0].size(); ++step)
    EXPECT_NEAR(seen[0][step].second, 0.02f * (step + 1), 1e-5f) << "step " << step + 1;
  EXPECT_NE(poses[0][0], poses[0][1]);
}

// Side by side, one animator per frame and one on the fixed step: frames too short for a step
// move only the first; time scale 0 and disabling hold the second still.
TEST_F(AnimatorTest, APerFrameAnimatorAdvancesEachFrameAndAFixedStepOneInEachStep) {
  loadSceneText("both", R"({"objects": [
      {"name": "perFrame", "children": [{"name": "arm"}],
       "components": [{"type": "Animator", "controller": "test"}]},
      {"name": "fixed", "children": [{"name": "arm"}],
       "components": [{"type": "Animator", "controller": "test", "fixedStep": true}]}]})");
  // The arm's height is the clip's time.
  auto t = [&](const char* body) {
    return object(std::string(body) + "/arm").transform().localPosition().y;
  };
  frames(2, 1.0 / 144);  // 0.0139 s: no step yet
  EXPECT_NEAR(t("perFrame"), 2 / 144.0f, 1e-6f);
  EXPECT_EQ(t("fixed"), 0.0f);
  frames(1, 1.0 / 144);  // 0.0208 s: the first step
  EXPECT_NEAR(t("perFrame"), 3 / 144.0f, 1e-6f);
  EXPECT_NEAR(t("fixed"), 0.02f, 1e-6f);
  component<Animator>("fixed").speed = 2;
  frames(1, 0.02);
  EXPECT_NEAR(t("fixed"), 0.06f, 1e-6f);

  world_.clock().setTimeScale(0);
  frames(10, 1.0 / 144);
  EXPECT_NEAR(t("fixed"), 0.06f, 1e-6f);
  world_.clock().setTimeScale(1);
  component<Animator>("fixed").setEnabled(false);
  frames(5, 0.02);
  EXPECT_NEAR(t("fixed"), 0.06f, 1e-6f);
}

TEST(AnimatorController, MalformedFilesNameTheirPlace) {
  struct Case {
    const char* what;
    const char* transitions;
    const char* place;
    ContentErrorKind kind;
  };
  const Case cases[] = {
      {"unknown target", R"([{"from": "a", "to": "b", "exitTime": 1}])", "/transitions/0/to",
       ContentErrorKind::UnknownName},
      {"unknown parameter", R"([{"from": "*", "to": "a", "when": [{"param": "x", "is": true}]}])",
       "/transitions/0/when/0/param", ContentErrorKind::UnknownName},
      {"int test on a bool",
       R"([{"from": "*", "to": "a", "when": [{"param": "go", "equals": 1}]}])",
       "/transitions/0/when/0/equals", ContentErrorKind::WrongType},
      {"fires every frame", R"([{"from": "a", "to": "a"}])", "/transitions/0",
       ContentErrorKind::Invalid},
      {"time beyond float range", R"([{"from": "a", "to": "a", "exitTime": 1e300}])",
       "/transitions/0/exitTime", ContentErrorKind::OutOfRange},
  };
  for (const Case& c : cases) {
    std::string doc = std::string(R"({"parameters": [{"name": "go", "type": "bool"}],
        "clips": {"c": {"length": 1, "keys": [{"time": 0, "pose": {"p": {"euler": [0, 0, 0]}}}]}},
        "states": [{"name": "a", "clip": "c"}], "transitions": )") +
                      c.transitions + "}";
    try {
      engine::parseAnimatorController(nlohmann::ordered_json::parse(doc), "animations/x.json");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file, "animations/x.json") << c.what;
      EXPECT_EQ(e.place, c.place) << c.what << ": " << e.reason;
      EXPECT_EQ(e.kind, c.kind) << c.what << ": " << e.reason;
    }
  }
  const char* falling = R"({"clips": {"c": {"length": 1, "keys": [
      {"time": 0.5, "pose": {"p": {"euler": [0, 0, 0]}}},
      {"time": 0.2, "pose": {"p": {"euler": [0, 0, 0]}}}]}}, "states": [{"name": "a", "clip": "c"}]})";
  EXPECT_THROW(engine::parseAnimatorController(nlohmann::ordered_json::parse(falling), "f"),
               ContentError);
}

}  // namespace
}  // namespace rf::test
