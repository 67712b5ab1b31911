// The animator driving interface elements: a rect transform's anchored position, z rotation and
// scale, and an image's colour.

#include <fstream>
#include <sstream>

#include "engine/physics/physics_fixture.h"
#include "engine/ui/ui_system.h"
#include "platform/content.h"
#include "platform/ui.h"

namespace rf::test {
namespace {

// hint: over 1 s the finger slides to (40, -20), turns to 90 degrees, doubles in size and turns
// from clear white to opaque red; over the next second it turns on to 360, shrinks back and fades
// out. It plays once.
// away: holds the finger at (0, 100), upright, normal size, opaque white; reached when go is set,
// blending for 0.5 s.
const char* kInterfaceController = R"({
  "parameters": [{"name": "go", "type": "bool"}],
  "clips": {
    "hint": {"length": 2, "keys": [
      {"time": 0, "pose": {"finger": {"anchoredPosition": [0, 0], "zRotation": 0,
                                      "scale": [1, 1, 1], "color": [1, 1, 1, 0]}}},
      {"time": 1, "pose": {"finger": {"anchoredPosition": [40, -20], "zRotation": 90,
                                      "scale": [2, 2, 1], "color": "#FF0000FF"}}},
      {"time": 2, "pose": {"finger": {"anchoredPosition": [40, -20], "zRotation": 360,
                                      "scale": [1, 1, 1], "color": "#FF000000"}}}]},
    "away": {"length": 1, "keys": [
      {"time": 0, "pose": {"finger": {"anchoredPosition": [0, 100], "zRotation": 0,
                                      "scale": [1, 1, 1], "color": [1, 1, 1]}}}]}
  },
  "states": [{"name": "hint", "clip": "hint", "loop": false}, {"name": "away", "clip": "away"}],
  "transitions": [{"from": "hint", "to": "away", "when": [{"param": "go", "is": true}],
                   "duration": 0.5}]})";

const char* kScene = R"({"objects": [{"name": "canvas", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "page", "components": [{"type": "RectTransform"},
                                    {"type": "Animator", "controller": "hint"}],
     "children": [{"name": "finger", "components": [
       {"type": "RectTransform", "sizeDelta": [64, 64]}, {"type": "Image"}]}]},
    {"name": "realTimePage", "components": [{"type": "RectTransform"},
        {"type": "Animator", "controller": "hint", "unscaledTime": true}],
     "children": [{"name": "finger", "components": [{"type": "RectTransform"},
                                                    {"type": "Image"}]}]}]}]})";

struct Expected {
  Vec2 anchoredPosition;
  float zRotation;
  float scale;
  Color color;
};

class InterfaceAnimationTest : public PhysicsFixture {
 protected:
  InterfaceAnimationTest() {
    engine::registerUiComponents();
    writeAsset("animations/hint.json", kInterfaceController);
    loadSceneText("s", kScene);
  }
  void expectFinger(const std::string& page, const Expected& e, const std::string& when) {
    Object& finger = object("canvas/" + page + "/finger");
    const auto& rt = *finger.getComponent<RectTransform>();
    const auto& img = *finger.getComponent<Image>();
    EXPECT_NEAR(rt.anchoredPosition.x, e.anchoredPosition.x, 1e-3f) << when;
    EXPECT_NEAR(rt.anchoredPosition.y, e.anchoredPosition.y, 1e-3f) << when;
    EXPECT_NEAR(rt.zRotation, e.zRotation, 1e-3f) << when;
    EXPECT_NEAR(finger.transform().localScale().x, e.scale, 1e-5f) << when;
    EXPECT_NEAR(finger.transform().localScale().y, e.scale, 1e-5f) << when;
    EXPECT_NEAR(finger.transform().localScale().z, 1.0f, 1e-6f) << when;
    EXPECT_NEAR(img.color.r, e.color.r, 1e-5f) << when;
    EXPECT_NEAR(img.color.g, e.color.g, 1e-5f) << when;
    EXPECT_NEAR(img.color.b, e.color.b, 1e-5f) << when;
    EXPECT_NEAR(img.color.a, e.color.a, 1e-5f) << when;
  }
};

TEST_F(InterfaceAnimationTest, MovesTurnsScalesAndFadesAtWorkedTimes) {
  struct Case {
    float at;  // seconds since the scene loaded
    Expected finger;
  };
  const Case cases[] = {
      {0.25f, {{10, -5}, 22.5f, 1.25f, {1, 0.75f, 0.75f, 0.25f}}},
      {1.0f, {{40, -20}, 90, 2, {1, 0, 0, 1}}},
      // The z rotation runs through the degrees as written, not the short way to 0.
      {1.5f, {{40, -20}, 225, 1.5f, {1, 0, 0, 0.5f}}},
      // Played once: holds the last key.
      {3.0f, {{40, -20}, 360, 1, {1, 0, 0, 0}}},
  };
  float now = 0;
  for (const Case& c : cases) {
    while (now + 1e-4f < c.at) {
      frames(1, 0.25f);
      now += 0.25f;
    }
    expectFinger("page", c.finger, "at " + std::to_string(c.at) + " s");
  }
}

TEST_F(InterfaceAnimationTest, BlendsInterfaceChannelsFromWhereTheyStand) {
  frames(4, 0.25f);  // hint at 1 s: (40, -20), 90 degrees, twice the size, opaque red
  component<Animator>("canvas/page").setBool("go", true);
  frames(1, 0.25f);  // the blend starts here, from the pose as it stands
  expectFinger("page", {{40, -20}, 90, 2, {1, 0, 0, 1}}, "blend start");
  frames(1, 0.25f);  // halfway to away
  expectFinger("page", {{20, 40}, 45, 1.5f, {1, 0.5f, 0.5f, 1}}, "halfway");
  frames(1, 0.25f);
  expectFinger("page", {{0, 100}, 0, 1, {1, 1, 1, 1}}, "blended");
}

TEST_F(InterfaceAnimationTest, AnUnscaledAnimatorPlaysWhileTheGameIsFrozen) {
  world_.clock().setTimeScale(0);
  frames(2, 0.25f);
  expectFinger("realTimePage", {{20, -10}, 45, 1.5f, {1, 0.5f, 0.5f, 0.5f}}, "real time");
  expectFinger("page", {{0, 0}, 0, 1, {1, 1, 1, 0}}, "game time");
}

TEST_F(InterfaceAnimationTest, WithoutARectOrAnImageOnlyTheTransformIsDriven) {
  // A plain object named finger: only its transform's scale can be driven.
  loadSceneText("bare", R"({"objects": [{"name": "page",
      "components": [{"type": "Animator", "controller": "hint"}],
      "children": [{"name": "finger"}]}]})");
  frames(2, 0.25f);
  EXPECT_NEAR(object("page/finger").transform().localScale().x, 1.5f, 1e-5f);
}

TEST(InterfaceAnimationController, BadChannelsAreRefusedAtTheirPlace) {
  struct Case {
    const char* what;
    const char* part;  // the finger's entry in the only key
    const char* place;
  };
  const Case cases[] = {
      {"unknown channel", R"({"colour": [1, 1, 1, 1]})", "/clips/c/keys/0/pose/finger/colour"},
      {"anchored position with three values", R"({"anchoredPosition": [1, 2, 3]})",
       "/clips/c/keys/0/pose/finger/anchoredPosition"},
      {"z rotation not a number", R"({"zRotation": "90"})",
       "/clips/c/keys/0/pose/finger/zRotation"},
      {"scale with two values", R"({"scale": [1, 1]})", "/clips/c/keys/0/pose/finger/scale"},
      {"colour not hexadecimal", R"({"color": "#12345G"})", "/clips/c/keys/0/pose/finger/color"},
      {"colour out of range", R"({"color": [1, 2, 1, 1]})", "/clips/c/keys/0/pose/finger/color/1"},
      {"colour with five values", R"({"color": [1, 1, 1, 1, 1]})",
       "/clips/c/keys/0/pose/finger/color"},
      {"no channel", R"({})", "/clips/c/keys/0/pose/finger"},
  };
  for (const Case& c : cases) {
    std::string doc = std::string(R"({"clips": {"c": {"length": 1, "keys": [
        {"time": 0, "pose": {"finger": )") +
                      c.part + R"(}}]}}, "states": [{"name": "a", "clip": "c"}]})";
    try {
      engine::parseAnimatorController(nlohmann::ordered_json::parse(doc), "animations/x.json");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file, "animations/x.json") << c.what;
      EXPECT_EQ(e.place, c.place) << c.what << ": " << e.reason;
    }
  }
  // A part gives the same channels in every key.
  const char* changing = R"({"clips": {"c": {"length": 1, "keys": [
      {"time": 0, "pose": {"finger": {"zRotation": 0, "color": "#FFFFFF"}}},
      {"time": 1, "pose": {"finger": {"zRotation": 0}}}]}}, "states": [{"name": "a", "clip": "c"}]})";
  try {
    engine::parseAnimatorController(nlohmann::ordered_json::parse(changing), "f");
    ADD_FAILURE() << "changing channels accepted";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.place, "/clips/c/keys/1/pose/finger") << e.reason;
  }
}

// The tutorial's hint page: a finger that presses the button it points at and lifts off it.
class HintPageTest : public InterfaceAnimationTest {
 protected:
  HintPageTest() {
    std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/animations/hint_page.json");
    std::stringstream text;
    text << in.rdbuf();
    writeAsset("animations/hint_page.json", text.str());
    loadSceneText("hint", R"({"objects": [{"name": "canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "page", "components": [{"type": "RectTransform"},
          {"type": "Animator", "controller": "hint_page", "unscaledTime": true}],
        "children": [
          {"name": "touchRing", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "finger", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})");
  }
  Animator& animator() { return component<Animator>("canvas/page"); }
  Vec2 fingerAt() {
    return object("canvas/page/finger").getComponent<RectTransform>()->anchoredPosition;
  }
  float fingerAlpha() { return object("canvas/page/finger").getComponent<Image>()->color.a; }
};

TEST_F(HintPageTest, PressComesDownOntoTheButtonAndReleaseLiftsOffWhileFrozen) {
  world_.clock().setTimeScale(0);  // the tutorial freezes the game while a hint shows
  ASSERT_EQ(animator().currentStateName(), "pressButton");
  ASSERT_TRUE(animator().hasState("releaseButton"));

  // Press: the finger comes in from aside, visible, and ends on the button.
  frames(1, 0.3f);
  const Vec2 aside = fingerAt();
  EXPECT_GT(glm::length(aside), 10.0f);
  EXPECT_GT(fingerAlpha(), 0.5f);
  frames(1, 0.5f);
  EXPECT_LT(glm::length(fingerAt()), 1e-3f);

  // Release: it starts on the button, visible, and lifts off it.
  animator().play("releaseButton");
  frames(1, 0);
  EXPECT_LT(glm::length(fingerAt()), 1e-3f);
  EXPECT_GT(fingerAlpha(), 0.5f);
  frames(1, 0.8f);
  EXPECT_GT(glm::length(fingerAt()), 10.0f);
  EXPECT_GT(fingerAlpha(), 0.5f);
}

}  // namespace
}  // namespace rf::test
