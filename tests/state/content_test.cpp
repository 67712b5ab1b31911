// The game's own content, loaded from the repository's assets folder the way the game loads it.

#include <gtest/gtest.h>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_module.h"
#include "engine/core/assets.h"
#include "engine/render/render_module.h"
#include "engine/ui/ui_system.h"
#include "services/json_data_manager.h"
#include "state/game_state_fixture.h"

namespace rf {
namespace {

// Swaps the temporary assets folder of the base fixtures for the real one, so that loading a scene
// here runs the start-up load on the shipped tables.
class ContentTest : public test::GameStateFixture {
 protected:
  // The base constructors have already run, so this setAssetsDir overrides the folder WorldFixture
  // chose. The caches are emptied before the switch and the JSON manager is reloaded after it.
  ContentTest() {
    engine::registerRenderComponents();
    engine::registerAudioComponents();
    engine::registerAnimationComponents();  // the wardrobe's hero
    engine::registerUiComponents();
    engine::clearAssets();
    engine::setAssetsDir(RAGFLIP_ASSETS_DIR);
    JsonDataManager::Instance().reload();
  }
  // Runs before the base destructors. The objects go first, while the assets they use are still
  // loaded; the localization table belongs to a singleton that outlives the test, so it is emptied
  // by hand.
  ~ContentTest() override {
    world_.clearScene();
    JsonDataManager::Instance().LocalizationDic.clear();
    engine::clearAssets();
  }
};

TEST_F(ContentTest, TheMenuSceneHoldsTheGameTablesAndTheLoadTakesThem) {
  store_.setInt("language", 1);  // English, whatever the machine's locale
  world_.loadBuildOrder();
  ASSERT_GE(world_.sceneCount(), 1);
  EXPECT_EQ(world_.buildOrder()[0].name, "menu");
  world_.loadSceneNow(0);

  const gameData& d = globalManager::tzGameData;
  // Loading the scene creates its globalManager, whose start-up load fills the statics read below.
  ASSERT_TRUE(globalManager::isGlobalInit);

  // Six is a lower bound, so levels can be added. The check also guards the levels[0] access that
  // follows.
  ASSERT_GE(d.levels.size(), 6u);
  EXPECT_TRUE(d.levels[0].unlocked);
  EXPECT_EQ(d.levels[0].unlockPrice, 0);
  for (size_t i = 0; i < d.levels.size(); ++i) {
    EXPECT_NE(d.levels[i].image, nullptr) << "level " << i;
    EXPECT_NE(d.levels[i].nightImage, nullptr) << "level " << i;
    EXPECT_FALSE(d.levels[i].name.empty()) << "level " << i;
    if (i > 0) {
      // Strictly rising prices, with level 0 at 0, also mean that no later level is free and no
      // two cost the same.
      EXPECT_GT(d.levels[i].unlockPrice, d.levels[i - 1].unlockPrice) << "level " << i;
      EXPECT_FALSE(d.levels[i].unlocked) << "level " << i << " is bought, not given";
    }
  }

  const auto& flips = d.stats.flips;
  // Unlike the level table, this one must match flipCount exactly.
  ASSERT_EQ(flips.size(), static_cast<size_t>(globalManager::flipCount));
  EXPECT_TRUE(flips[0].unlocked);
  EXPECT_EQ(flips[0].price, 0);
  for (size_t i = 0; i < flips.size(); ++i) {
    EXPECT_NE(flips[i].icon, nullptr) << "trick " << i;
    EXPECT_GT(flips[i].speed, 0.0f) << "trick " << i;
    if (i > 0) {
      EXPECT_GT(flips[i].price, flips[i - 1].price) << "trick " << i;
      EXPECT_GT(flips[i].speed, flips[i - 1].speed) << "trick " << i;
      EXPECT_FALSE(flips[i].unlocked) << "trick " << i;
    }
  }

  const skinInfo& skin = d.stats.skinInf;
  ASSERT_GE(skin.clothes.size(), 13u);
  EXPECT_TRUE(skin.clothes[0].purchased);
  EXPECT_EQ(skin.clothes[0].price, 0);
  for (size_t i = 0; i < skin.clothes.size(); ++i) {
    const cloth& c = skin.clothes[i];
    EXPECT_NE(c.image, nullptr) << "outfit " << i;
    EXPECT_NE(c.mesh, nullptr) << "outfit " << i;
    EXPECT_NE(c.mat, nullptr) << "outfit " << i;
    if (i > 0) {
      EXPECT_FALSE(c.purchased) << "outfit " << i;
    }
  }
  // Exact sizes, asserted because the loop below indexes both tables up to 7.
  ASSERT_EQ(skin.skinMaterials.size(), 8u);
  ASSERT_EQ(skin.hairMaterials.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_NE(skin.skinMaterials[i], nullptr) << "skin " << i;
    EXPECT_NE(skin.hairMaterials[i], nullptr) << "hair " << i;
  }

  // Clip numbers as the sound effects address them.
  const char* clipNames[] = {"landThud",    "fallImpact1", "fallImpact2", "fallImpact3",
                             "fallImpact4", "bodySlam",    "coin",        "click",
                             "takeoff",     "fallPage",    "success"};
  // The order matters as well as the count: inserting a clip in the middle would shift the numbers
  // of those after it. The assertion also keeps the loop inside the table.
  ASSERT_EQ(globalManager::audioEffectClips.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    ASSERT_NE(globalManager::audioEffectClips[i], nullptr) << "clip " << i;
    EXPECT_EQ(globalManager::audioEffectClips[i]->name(), clipNames[i]) << "clip " << i;
    EXPECT_GT(globalManager::audioEffectClips[i]->length, 0.0f) << "clip " << i;
  }

  Object* title = world_.find("mainCanvasScaler/menuBar/title");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(JsonDataManager::Instance().FindLocalizationText("title", 0), nullptr);
  EXPECT_EQ(title->getComponent<Text>()->text, "RAGFLIP");
}

}  // namespace
}  // namespace rf
