/*
 * Loads small scenes through the engine and checks what comes out: component fields, the sprites,
 * materials and meshes behind their names, the scene's fog settings, and the errors that broken
 * definitions give. The fixture writes a base set of definition files, a test loads scene text
 * that refers to them by name, and a definition is reached when a component asks for it. The asset
 * cache, the render settings and the quality level belong to the process, not to one world. So the
 * fixture clears the cache on both sides of a test, and a file overwritten within a test needs
 * another clear before it is read again.
 */
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/json_fields.h"
#include "engine/render/render_module.h"
#include "support/content_errors.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

using engine::Json;

class RenderTest : public test::WorldFixture {
 protected:
  // The cache is emptied before the files are written, so that a "dot" or "skin" left by an
  // earlier test cannot answer in place of these definitions.
  RenderTest() {
    engine::registerRenderComponents();
    engine::clearAssets();
    world_.addSystem(&engine::renderSceneSystem());
    writeAsset("sprites/dot.png", "png");
    writeAsset("content/sprites.json", R"({"sprites": {
      "dot": {"file": "sprites/dot.png", "size": [32, 16]},
      "star": {"icon": "star", "tint": "#FF8000"}}})");
    // "skin" names the sprite "dot", so loading this material also goes through
    // content/sprites.json.
    writeAsset("content/materials.json", R"({"materials": {
      "skin": {"color": "#FF0000", "texture": "dot", "smoothness": 0.5},
      "cloth": {"unlit": true, "transparent": true}}})");
    writeAsset("meshes/body.json", R"({"parts": [
      {"shape": "box", "size": [1, 2, 3]},
      {"shape": "capsule", "bone": 1, "slot": 1, "center": [0, 1, 0], "euler": [0, 90, 0]}]})");
  }
  // The scene goes before the assets because its components hold pointers to materials, meshes and
  // sprites.
  ~RenderTest() override {
    world_.clearScene();
    engine::clearAssets();
  }
};

TEST_F(RenderTest, EveryComponentLoadsItsFieldsAndWritesThemBackUnchanged) {
  // Written in the writer's own form, so that loading and writing again must give the same text.
  const Json components = Json::parse(R"([
    {"type": "Camera", "fieldOfView": 45, "nearClip": 0.5, "farClip": 250,
     "clearColor": [0.5, 0.25, 0, 1], "blur": true, "depth": 2},
    {"type": "MeshRenderer", "mesh": "body", "materials": ["skin", "cloth"], "castShadows": false},
    {"type": "SkinnedMeshRenderer", "sharedMesh": "body", "materials": ["cloth", "skin"],
     "bones": ["@rig/hip", "@rig/knee"], "castShadows": true, "tint": [0.5, 0.75, 1, 0.375]},
    {"type": "Light", "color": [1, 0.5, 0.25, 1], "intensity": 1.5},
    {"type": "SpriteRenderer", "sprite": "star", "color": [1, 1, 1, 0.5], "size": [2, 0.5],
     "billboard": true, "sortingOrder": -3},
    {"type": "ParticleEffect", "burstCount": 5, "lifetime": 0.5, "speed": 3, "size": 0.25,
     "gravity": 0, "color": [1, 0, 0, 1], "sprite": "dot", "loop": true, "playOnAwake": true},
    {"type": "SceneRendering", "settings": {"fog": true, "fogColor": [0.25, 0.5, 0.75, 1],
     "fogStart": 10, "fogEnd": 80, "ambientColor": [0.5, 0.5, 0.5, 1]}}])");
  // The bones above are paths such as "@rig/hip", so the scene needs a rig with those two children
  // beside the object under test.
  Json scene = {{"objects", Json::array({Json::parse(R"({"name": "rig", "children":
                                                         [{"name": "hip"}, {"name": "knee"}]})"),
                                         {{"name", "things"}, {"components", components}}})}};
  loadSceneText("s", scene.dump());

  Object* things = world_.find("things");
  // Fatal on a mismatch, because the loop below walks both lists by the same index.
  ASSERT_EQ(things->components().size(), components.size());
  engine::PathRefCodec refs;
  for (size_t i = 0; i < components.size(); ++i) {
    Json expected = components[i];
    // "type" chooses the component class and is not one of its fields, so the writer does not give
    // it back.
    expected.erase("type");
    engine::JsonFieldsWriter writer(refs);
    EXPECT_EQ(writer.write(*things->components()[i]), expected) << expected.dump();
  }

  // The assets behind the names.
  auto skinned = things->getComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(&skinned->bones[1]->object(), world_.find("rig/knee"));
  // The skinned mesh lists "cloth" before "skin", the reverse of the MeshRenderer, so index 1 is
  // the skin here.
  const Material* skin = skinned->materials[1];
  EXPECT_EQ(skin->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(skin->texture->pixelSize, Vec2(32, 16));
  EXPECT_TRUE(skinned->materials[0]->unlit);
  const Mesh* body = skinned->sharedMesh;
  ASSERT_EQ(body->parts.size(), 2u);
  EXPECT_EQ(body->parts[0].size, Vec3(1, 2, 3));
  EXPECT_EQ(body->parts[1].shape, PrimitiveShape::Capsule);
  EXPECT_EQ(body->parts[1].bone, 1);
  EXPECT_EQ(body->parts[1].materialSlot, 1);
  // Euler y is 90 degrees, and a quaternion holds the sine of half the angle: sin(45°) = 0.707107.
  EXPECT_NEAR(body->parts[1].rotation.y, 0.707107f, 1e-5f);
  // "#FF8000" has 0x80 = 128 as its green byte, so green is 128 / 255 and not exactly one half.
  EXPECT_EQ(findAsset<Sprite>("star")->tint, (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(findAsset<Font>("default")->file, engine::kDefaultFontFile);
  EXPECT_EQ(findAsset<Font>("icons")->file, engine::kIconFontFile);
  EXPECT_EQ(findAsset<Font>("serif"), nullptr);
  // The path would lead back to the real meshes/body.json, so null here shows that a name may not
  // step out of its folder.
  EXPECT_EQ(findAsset<Mesh>("../meshes/body"), nullptr);

  // The scene's settings are in force, and gone with the scene.
  EXPECT_TRUE(renderSettings().fog);
  EXPECT_EQ(renderSettings().fogEnd, 80);
  EXPECT_TRUE(things->getComponent<ParticleEffect>()->isPlaying());  // playOnAwake
  // Changed by hand from the loaded 10, so the check after the next load also covers changes made
  // during play.
  renderSettings().fogStart = 1;
  loadSceneText("plain", R"({"objects": []})");
  EXPECT_FALSE(renderSettings().fog);
  EXPECT_EQ(renderSettings().fogStart, RenderSettings{}.fogStart);
}

// Each case breaks one definition and loads a scene with a single component that uses it. The
// error must name the file at fault, which is the scene itself only in the first case, and the
// place inside it as a JSON pointer.
TEST_F(RenderTest, BadDefinitionsAreReportedAtTheirFileAndPlace) {
  struct Case {
    const char* asset;  // file to overwrite ("" for none)
    const char* text;
    const char* component;
    const char* file;
    const char* place;
    ContentErrorKind kind;
  } cases[] = {
      {"", "", R"({"type": "SpriteRenderer", "sprite": "nope"})", "scenes/s.json",
       "/objects/0/components/0/sprite", ContentErrorKind::UnknownName},
      {"content/materials.json", R"({"materials": {"skin": {"color": "red"}}})",
       R"({"type": "MeshRenderer", "materials": ["skin"]})", "content/materials.json",
       "/materials/skin/color", ContentErrorKind::WrongType},
      {"content/materials.json", R"({"materials": {"skin": {"texture": "nope"}}})",
       R"({"type": "MeshRenderer", "materials": ["skin"]})", "content/materials.json",
       "/materials/skin/texture", ContentErrorKind::UnknownName},
      {"content/materials.json", R"({"materials": {"skin": {"shiny": true}}})",
       R"({"type": "MeshRenderer", "materials": ["skin"]})", "content/materials.json",
       "/materials/skin/shiny", ContentErrorKind::UnknownKey},
      {"content/materials.json", R"({"materials": [1]})",
       R"({"type": "MeshRenderer", "materials": ["skin"]})", "content/materials.json", "/materials",
       ContentErrorKind::WrongType},
      {"content/sprites.json", R"({"sprites": {"dot": {"icon": "a", "shape": "circle"}}})",
       R"({"type": "SpriteRenderer", "sprite": "dot"})", "content/sprites.json", "/sprites/dot",
       ContentErrorKind::Invalid},
      {"content/sprites.json", R"({"sprites": {"dot": {"file": "../../etc/passwd"}}})",
       R"({"type": "SpriteRenderer", "sprite": "dot"})", "content/sprites.json",
       "/sprites/dot/file", ContentErrorKind::MissingFile},
      {"content/sprites.json", R"({"sprites": {"dot": {"file": "sprites/gone.png"}}})",
       R"({"type": "SpriteRenderer", "sprite": "dot"})", "content/sprites.json",
       "/sprites/dot/file", ContentErrorKind::MissingFile},
      {"meshes/body.json", R"({"parts": [{"shape": "box"}, {"shape": "cone"}]})",
       R"({"type": "MeshRenderer", "mesh": "body"})", "meshes/body.json", "/parts/1/shape",
       ContentErrorKind::UnknownName},
      {"meshes/body.json", R"({"parts": [{"slot": -1}]})",
       R"({"type": "MeshRenderer", "mesh": "body"})", "meshes/body.json", "/parts/0/slot",
       ContentErrorKind::OutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // Without this a definition cached by the previous case would hide the new text. Files stay
    // overwritten from case to case, so a new case should write the file it depends on.
    engine::clearAssets();
    if (*c.asset) writeAsset(c.asset, c.text);
    try {
      loadSceneText(
          "s", std::string(R"({"objects": [{"name": "a", "components": [)") + c.component + "]}]}");
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file, c.file);
      EXPECT_EQ(e.place, c.place);
      EXPECT_EQ(e.kind, c.kind) << e.what();
    }
  }
}

TEST_F(RenderTest, ParticleEffectAgesInGameTimeAndStopsOrClears) {
  loadSceneText("s", R"({"objects": [
    {"name": "burst", "components": [{"type": "ParticleEffect", "lifetime": 0.5}]},
    {"name": "looping", "components": [{"type": "ParticleEffect", "loop": true}]}]})");
  // Neither effect sets playOnAwake, so both must be idle until play() is called.
  ParticleEffect& burst = *world_.find("burst")->getComponent<ParticleEffect>();
  ParticleEffect& looping = *world_.find("looping")->getComponent<ParticleEffect>();
  EXPECT_FALSE(burst.isPlaying());
  EXPECT_FALSE(burst.hasParticles());

  burst.play();
  looping.play();
  world_.clock().setTimeScale(0.5f);
  frames(30, 1.0f / 60);  // 0.25 s of game time
  EXPECT_NEAR(burst.age(), 0.25f, 1e-4f);
  EXPECT_TRUE(burst.isPlaying());
  // This makes 61 frames at half speed, 61 / 120 = 0.508 s, just past the lifetime of 0.5 s. With
  // 60 frames the age would sit on the limit and rounding would decide.
  frames(31, 1.0f / 60);
  EXPECT_FALSE(burst.isPlaying());  // a burst is over after its lifetime
  EXPECT_FALSE(burst.hasParticles());

  looping.stop();  // live particles live out their lifetime
  EXPECT_FALSE(looping.isPlaying());
  EXPECT_TRUE(looping.hasParticles());
  // No frame has run since stop(), so the recorded age and the current one still agree.
  EXPECT_NEAR(looping.stoppedAt(), looping.age(), 1e-6f);

  // Playing again restarts the age from zero, while playCount goes on counting: this is the second
  // play().
  burst.play();
  EXPECT_EQ(burst.age(), 0);
  EXPECT_EQ(burst.playCount(), 2u);
  // Unlike stop(), clear() removes the particles at once, with no frame in between.
  burst.clear();
  looping.clear();
  EXPECT_FALSE(burst.hasParticles());
  EXPECT_FALSE(looping.hasParticles());
}

// The setter moves a value to the nearest preset, so -1 gives 0. A stored -1 is treated
// differently: applyStoredQuality() ends at 2 for it.
TEST(QualityLevel, IsClampedToThePresets) {
  for (auto [set, got] : {std::pair{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}}) {
    setQualityLevel(set);
    EXPECT_EQ(qualityLevel(), got) << set;
  }
}

}  // namespace
}  // namespace rf
