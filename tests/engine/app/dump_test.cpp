/*
 * Builds one scene with a case for each rule of the state dump and compares the resulting JSON
 * with what is expected. Components and the registered state section write their fields through
 * describe, and dumpState gathers these with the scene name, frame count, time scale and shown
 * texts. Types have to be registered before the scene that names them is loaded, which the
 * fixture's constructor takes care of.
 */
#include "engine/app/dump.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

// A plain struct with describe can be a field of a component, where it becomes a nested object, or
// the body of a state section; the test uses it both ways.
struct dumpRecord {
  int score = 0;
  std::vector<int> levels;
  void describe(Fields& f) {
    f.field("score", score);
    f.field("levels", levels);
  }
};

class dumpProbe : public Component {
  RF_COMPONENT(dumpProbe)
 public:
  void describe(Fields& f) override {
    f.field("speed", speed);
    f.field("target", target);
    f.field("record", record);
  }
  float speed = 1.25f;
  Ref<Object> target;
  dumpRecord record;
};

// Stands for the physics body, which the dump knows by its type name alone. Added by code, so
// that the real body's scene-file type stays registered.
class FakeBody : public Component {
 public:
  const char* typeName() const override { return "Rigidbody"; }
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override { f.field("velocity", velocity); }
  Vec3 velocity{0, -2, 0};
};

// This is global because the section's callback captures nothing and may be called whatever
// fixture is alive.
dumpRecord gSection{7, {1, 2}};

class DumpTest : public test::WorldFixture {
 protected:
  DumpTest() {
    engine::registerUiComponents();
    registerComponentType<dumpProbe>();
    registerStateSection("dumpTestSection", [](Fields& f) { gSection.describe(f); });
  }
};

TEST_F(DumpTest, HoldsTheDesignedShape) {
  loadSceneText("probe", R"({"objects": [
    {"name": "hero", "transform": {"position": [1, 2, 3], "euler": [0, 90, 0]},
     "components": [{"type": "dumpProbe", "target": "@Canvas/score"}]},
    {"name": "body"},
    {"name": "scenery", "components": [{"type": "Text", "text": "not a game object"}]},
    {"name": "Canvas", "children": [
      {"name": "score", "components": [{"type": "Text", "text": "<color=#FF0000>12</color>"}]},
      {"name": "hiddenLabel", "active": false, "components": [{"type": "Text", "text": "x"}]},
      {"name": "offLabel", "components": [{"type": "TextMeshUI", "enabled": false,
                                           "text": "y"}]},
      {"name": "pop", "components": [{"type": "TextMesh", "text": "+10"}, {"type": "dumpProbe"},
                                     {"type": "dumpProbe", "speed": 2}]},
      {"name": "pop", "components": [{"type": "dumpProbe"}]}]}]})");
  world_.findIncludingInactive("body")->addComponent<FakeBody>();
  frames(3);
  // The scale is set after the three frames so that they run at normal speed. Half is exact in
  // binary, so comparing the float with a double is sound.
  world_.clock().setTimeScale(0.5f);

  nlohmann::ordered_json d = engine::dumpState(world_);
  EXPECT_EQ(d["scene"], "probe");
  EXPECT_EQ(d["frame"], 3);
  EXPECT_EQ(d["timeScale"], 0.5);
  // An ordered_json object compares its members in sequence, so this fixes the order of the fields
  // as well as their values.
  EXPECT_EQ(d["state"]["dumpTestSection"],
            nlohmann::ordered_json::parse(R"({"score": 7, "levels": [1, 2]})"));

  const auto& objects = d["objects"];
  // The four are hero, body and the two objects called pop. Labels without a game component do not
  // count, and neither does Canvas itself.
  EXPECT_EQ(objects.size(), 4u) << objects.dump();
  const auto& hero = objects["hero"];
  EXPECT_EQ(hero["active"], true);
  EXPECT_EQ(hero["position"], nlohmann::ordered_json::parse("[1, 2, 3]"));
  EXPECT_EQ(hero["euler"], nlohmann::ordered_json::parse("[0, 90, 0]"));
  EXPECT_EQ(hero["dumpProbe"]["speed"], 1.25);
  // A reference is written as "@" and the target's path, the same form the scene file uses.
  EXPECT_EQ(hero["dumpProbe"]["target"], "@Canvas/score");
  EXPECT_EQ(hero["dumpProbe"]["record"]["levels"], nlohmann::ordered_json::parse("[]"));
  EXPECT_EQ(objects["body"]["Rigidbody"]["velocity"], nlohmann::ordered_json::parse("[0, -2, 0]"));
  EXPECT_FALSE(objects.contains("scenery")) << "no game component, no rigid body";
  // Same-named siblings and a second component of one type stay apart.
  EXPECT_EQ(objects["Canvas/pop"]["dumpProbe#2"]["speed"], 2);
  // TextMesh alone would not bring an object into the dump, as scenery shows with Text, but once a
  // game component has, its other components are written too.
  EXPECT_EQ(objects["Canvas/pop"]["TextMesh"]["text"], "+10");
  EXPECT_TRUE(objects.contains("Canvas/pop#2"));

  // Texts are gathered apart from the objects, so scenery appears here though it is absent above.
  // Markup is kept as written, and only labels that are active and enabled are listed.
  EXPECT_EQ(d["texts"], nlohmann::ordered_json::parse(R"({"scenery": "not a game object",
      "Canvas/score": "<color=#FF0000>12</color>", "Canvas/pop": "+10"})"))
      << "hidden and disabled labels are not shown";
}

}  // namespace
}  // namespace rf
