// The hero's generated content (tools/hero_content/gen_hero.py) loads with the note the generator
// puts first in every file: the lab scenes reach the prefabs, the included part list, the outfit
// meshes and the animator controller.

#include <string>

#include "hero/hero_fixture.h"
#include "platform/content.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

class GeneratedScene : public HeroFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(GeneratedScene, LoadsWithTheGeneratorsNote) {
  const std::string name = GetParam();
  EXPECT_EQ(readJsonAsset("scenes/" + name + ".json").begin().key(), "$generated");
  loadAssetScene(name);
  frames(2);
  EXPECT_TRUE(world_.find("hero") || world_.find("outfit0")) << name;
}

INSTANTIATE_TEST_SUITE_P(Lab, GeneratedScene,
                         ::testing::Values("lab_ragdoll_drop", "lab_animation", "lab_outfits"),
                         namedBy([](const char* scene) { return scene; }));

}  // namespace
}  // namespace rf::test
