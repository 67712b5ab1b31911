// What the content cache keeps once a load is done: nothing of a scene, a mesh or a controller,
// whose objects and assets hold all they need (a scene's tree was kept for the whole run beside
// its objects, and each level's joined it as it was played).

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation_system.h"
#include "engine/render/render_module.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

class ContentCacheTest : public test::WorldFixture {
 protected:
  ContentCacheTest() {
    engine::registerRenderComponents();
    engine::registerAnimationComponents();
  }
  ~ContentCacheTest() override {
    world_.clearScene();
    engine::clearAssets();
  }
  bool cached(const std::string& file) { return engine::runtime().contentCache.count(file) > 0; }
};

TEST_F(ContentCacheTest, NoTreeIsKeptOfWhatWasBuiltFromIt) {
  writeAsset("meshes/body.json", R"({"parts": [{"shape": "box", "size": [1, 2, 3]}]})");
  writeAsset("animations/turn.json", R"({"clips": {"c": {"length": 1, "keys": [
      {"time": 0, "pose": {"arm": {"euler": [0, 0, 30]}}}]}}, "states": [{"name": "a", "clip": "c"}]})");
  writeAsset("content/defaults.json", R"({"castShadows": false})");
  loadSceneText("first", R"({"objects": [{"name": "body", "children": [{"name": "arm"}],
      "components": [{"type": "Animator", "controller": "turn"},
                     {"type": "MeshRenderer", "mesh": "body", "$include": "content/defaults.json"}]}]})");
  const MeshRenderer* r = world_.find("body")->getComponent<MeshRenderer>();
  ASSERT_NE(r->mesh, nullptr);
  EXPECT_EQ(r->mesh->parts.size(), 1u);
  EXPECT_FALSE(r->castShadows);
  for (const char* file : {"scenes/first.json", "meshes/body.json", "animations/turn.json"})
    EXPECT_FALSE(cached(file)) << file;
  // An included file is shared by the objects of many scenes: it stays.
  EXPECT_TRUE(cached("content/defaults.json"));
}

// The scene that starts is read once: the check of the build order parses it, and its load
// takes that tree; the other scenes are checked without a tree.
TEST_F(ContentCacheTest, TheStartingSceneIsParsedOnceAndNotKept) {
  writeAsset("scenes/first.json", R"({"objects": [{"name": "one"}]})");
  writeAsset("scenes/second.json", R"({"objects": [{"name": "two"}]})");
  writeAsset("scenes/build.json", R"({"scenes": ["first", "second"]})");
  world_.loadBuildOrder("second");
  EXPECT_FALSE(cached("scenes/first.json"));
  EXPECT_TRUE(cached("scenes/second.json"));
  world_.loadSceneNow("second");
  EXPECT_NE(world_.find("two"), nullptr);
  EXPECT_FALSE(cached("scenes/second.json"));
  world_.loadBuildOrder();
  EXPECT_FALSE(cached("scenes/first.json"));
  EXPECT_FALSE(cached("scenes/second.json"));
}

TEST_F(ContentCacheTest, ASceneLoadedAgainIsReadAgain) {
  loadSceneText("first", R"({"objects": [{"name": "before"}]})");
  // Written behind the cache's back: a kept tree would load "before" again.
  assets_.write("scenes/first.json", R"({"objects": [{"name": "after"}]})");
  world_.loadSceneFile("first", "scenes/first.json");
  EXPECT_EQ(world_.find("before"), nullptr);
  EXPECT_NE(world_.find("after"), nullptr);
}

}  // namespace
}  // namespace rf
