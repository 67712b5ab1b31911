// The level scenes as the game loads them from the repository's assets folder: their backdrop by
// day and by night, the driver's objects, and the geometry the jump positions stand on.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_module.h"
#include "engine/core/assets.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_module.h"
#include "engine/ui/ui_system.h"
#include "level/coin.h"
#include "level/level_manager.h"
#include "platform/physics.h"
#include "scenery/audio_effects.h"
#include "scenery/cloud_system.h"
#include "scenery/weather_manager.h"
#include "services/json_data_manager.h"
#include "state/game_state_fixture.h"
#include "support/case_names.h"
#include "ui/button.h"

namespace rf {
namespace {

// Runs the tests below once for each level number, on the scene files in the repository's assets
// folder rather than on scenes written for the test.
class LevelScene : public test::GameStateFixture, public ::testing::WithParamInterface<int> {
 protected:
  LevelScene() {
    // Scene files name their components by type, so the engine's types are registered before a
    // test loads a level.
    engine::registerRenderComponents();
    engine::registerAudioComponents();
    engine::registerUiComponents();
    engine::registerPhysicsComponents();
    engine::registerAnimationComponents();
    engine::clearAssets();
    engine::setAssetsDir(RAGFLIP_ASSETS_DIR);
    // The data manager is a singleton that outlives the test. It is reloaded once the assets
    // folder is set, and the destructor empties its dictionary again.
    JsonDataManager::Instance().reload();
  }
  ~LevelScene() override {
    // The scene goes before the assets, so that no component is left referring to an asset that
    // has been cleared.
    world_.clearScene();
    JsonDataManager::Instance().LocalizationDic.clear();
    engine::clearAssets();
  }

  std::string level() const { return "level" + std::to_string(GetParam()); }
  // The stored day time on the first load of the process; the menu's toggle after that.
  void load(int dayTime) {
    // The value goes into the store and into the static, so the level sees the same day time
    // whichever of the two it reads.
    store_.setInt("dayTimeNumber", dayTime);
    globalManager::dayTimeNumber = dayTime;
    world_.loadBuildOrder();
    // The frame after the load lets the components start; until then the weather manager has not
    // applied the day time.
    world_.loadSceneNow(level());
    frames(1);
  }
  // Finds the one component of type T in the loaded scene. A wrong count is reported but does not
  // stop the test: with several the first is returned, with none null, so callers assert the
  // result before using it. Two components of that type on one object count as one.
  template <class T>
  T* only() {
    std::vector<T*> found;
    for (Object* o : world_.allObjects())
      if (auto c = o->getComponent<T>()) found.push_back(c.get());
    EXPECT_EQ(found.size(), 1u) << T::kTypeName;
    return found.empty() ? nullptr : found[0];
  }
};

TEST_P(LevelScene, DayAndNightShowTheirOwnBackdrop) {
  for (int dayTime : {0, 1}) {
    SCOPED_TRACE(dayTime == 0 ? "day" : "night");
    load(dayTime);
    auto* weather = only<weatherManager>();
    // By night the drift switches its own object off, so a search of active objects alone would
    // miss it.
    auto* clouds = world_.findIncludingInactive("cloudSystem")->getComponent<cloudSystem>().get();
    ASSERT_TRUE(weather && clouds);
    ASSERT_TRUE(weather->skyRenderer && weather->dirLight && weather->starsObjects);
    EXPECT_EQ(weather->skyRenderer->sprite, weather->skySprites[dayTime]);
    // Without these inequalities a level with the same entry twice would pass the check above by
    // day and by night.
    EXPECT_NE(weather->skySprites[0], weather->skySprites[1]);
    EXPECT_NE(weather->fogColors[0], weather->fogColors[1]);
    EXPECT_NE(weather->lightColors[0], weather->lightColors[1]);
    EXPECT_EQ(weather->starsObjects->activeInHierarchy(), dayTime == 1);
    EXPECT_EQ(clouds->object().activeSelf(), dayTime == 0);
    // The clouds that drift are the clouds that are tinted and hidden.
    ASSERT_FALSE(weather->cloudRenderers.empty());
    // The loop indexes both lists with one counter, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(weather->cloudRenderers.size(), clouds->clouds.size());
    for (size_t i = 0; i < clouds->clouds.size(); ++i) {
      ASSERT_TRUE(weather->cloudRenderers[i] && clouds->clouds[i]);
      // The lists are compared pair by pair, so they must hold the same clouds in the same order.
      EXPECT_EQ(&weather->cloudRenderers[i]->object(), &clouds->clouds[i]->object());
      EXPECT_EQ(weather->cloudRenderers[i]->object().activeInHierarchy(), dayTime == 0);
    }
    // Empties the world before the night pass, so that nothing of the day's scene is still there
    // when the level loads again.
    world_.clearScene();
  }
}

TEST_P(LevelScene, EveryObjectTheDriverNamesIsThereUnderItsFieldsName) {
  load(0);
  auto* driver = only<levelManager>();
  ASSERT_TRUE(driver);
  // Checks that a reference is set and that its object bears the given name. The failure text
  // names the field or gives the path of the object found instead.
  const auto named = [](const auto& ref, const std::string& name) {
    const Object* o = nullptr;
    // A reference to an object is used as it is, one to a component leads to the component's
    // object. The choice is made at compile time because the two branches do not both compile for
    // both kinds.
    if constexpr (std::is_same_v<std::decay_t<decltype(ref)>, Ref<Object>>)
      o = ref.get();
    else
      o = ref ? &ref->object() : nullptr;
    if (!o) return ::testing::AssertionFailure() << name << " is not set";
    if (o->name() != name) return ::testing::AssertionFailure() << name << " refers to " << o->path();
    return ::testing::AssertionSuccess();
  };
  const levelManager& d = *driver;
  EXPECT_TRUE(named(d.flipHero, "flipHero"));
  EXPECT_TRUE(named(d.gamePage, "gamePage"));
  EXPECT_TRUE(named(d.fallPage, "fallPage"));
  EXPECT_TRUE(named(d.pausePage, "pausePage"));
  EXPECT_TRUE(named(d.pauseButton, "pauseButton"));
  EXPECT_TRUE(named(d.backPosBut, "backPosBut"));
  EXPECT_TRUE(named(d.nextPosBut, "nextPosBut"));
  EXPECT_TRUE(named(d.recordedBut, "recordedBut"));
  EXPECT_TRUE(named(d.endLine0, "endLine0"));
  EXPECT_TRUE(named(d.endLine1, "endLine1"));
  EXPECT_TRUE(named(d.jumpButton, "jumpButton"));
  EXPECT_TRUE(named(d.coinParticle, "coinParticle"));
  EXPECT_TRUE(named(d.scoreText, "scoreText"));
  EXPECT_TRUE(named(d.coinCountText, "coinCountText"));
  EXPECT_TRUE(named(d.levelCoinObject, "levelCoinObject"));
  EXPECT_TRUE(named(d.loadImage, "loadImage"));
  EXPECT_TRUE(named(d.gameSpeedButText, "gameSpeedButText"));
  EXPECT_TRUE(named(d.mainCanvasScaler, "mainCanvasScaler"));
  EXPECT_TRUE(named(d.fallPage_coinText, "fallPage_coinText"));
  EXPECT_TRUE(named(d.endPage_scoreText, "endPage_scoreText"));
  EXPECT_TRUE(named(d.endPage_bestScoreText, "endPage_bestScoreText"));
  EXPECT_TRUE(named(d.fallPage_coinIcon, "fallPage_coinIcon"));
  EXPECT_TRUE(named(d.pausePage_coinText, "pausePage_coinText"));
  EXPECT_TRUE(named(d.pausePage_scoreText, "pausePage_scoreText"));
  EXPECT_TRUE(named(d.pausePage_bestScoreText, "pausePage_bestScoreText"));
  EXPECT_TRUE(named(d.pausePage_coinIcon, "pausePage_coinIcon"));
  EXPECT_TRUE(named(d.swapStanceButton, "swapStanceButton"));
  EXPECT_TRUE(named(d.swapFlipSideButton, "swapFlipSideButton"));
  EXPECT_TRUE(named(d.swapFirstFlipButton, "swapFirstFlipButton"));
  EXPECT_TRUE(named(d.swapTwoFlipButton, "swapTwoFlipButton"));
  EXPECT_TRUE(named(d.firstFlipButton, "firstFlipButton"));
  EXPECT_TRUE(named(d.twoFlipButton, "twoFlipButton"));
  // The numbered fields carry their index in the name, as in endPatricle0 and endPatricle1.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(named(d.endPatricle[i], "endPatricle" + std::to_string(i)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(named(d.audioSources[i], "audioSources" + std::to_string(i)));
    EXPECT_TRUE(named(d.jumpInfoText[i], "jumpInfoText" + std::to_string(i)));
  }
  // Level 0 alone offers the tutorial.
  if (GetParam() == 0) {
    // Here the object's name differs from the field's: jumpHelperLocal refers to an object called
    // jumpHelper.
    EXPECT_TRUE(named(d.jumpHelperLocal, "jumpHelper"));
  } else {
    EXPECT_FALSE(d.jumpHelperLocal);
  }
  // The game-speed button is the label's parent; the pages keep the children their layouts move.
  EXPECT_EQ(d.gameSpeedButText->object().parent()->name(), "gameSpeedButton");
  EXPECT_EQ(d.fallPage->transform().child(5).object().name(), "rewardVideoButton");
  // Seven children mean that indices 0 to 6 can be used.
  EXPECT_GE(d.pausePage->transform().childCount(), 7u);
  for (auto* b : {d.swapFirstFlipButton.get(), d.swapTwoFlipButton.get()})
    EXPECT_EQ(b->transform().child(2).object().name(), "indicator");
  EXPECT_EQ(d.levelCoinObject->object().tag(), "coin");
  EXPECT_TRUE(world_.find("bloodEffect") && world_.find("landingEffect") &&
              world_.find("flipRecorder"));
}

// What the jump positions stand on: every position's point and range lie at x <= 0; a standing
// point is the edge of a landable platform at its top, and the direction names the way the hero
// jumps off it (right: toward +x, off the platform's right-hand edge); each range lies that way,
// on a landable platform whose top is 0.02 below the range's ends.
TEST_P(LevelScene, EveryPositionStandsOnItsEdgeAndLandsOnItsPlatform) {
  load(0);
  const auto& table = globalManager::levelPositionsInfo;
  ASSERT_GE(table.size(), 5u);
  std::vector<Bounds> platforms;
  // A platform counts as landable here when it is tagged plt0 and has a box collider; its bounds
  // are all the checks below use.
  for (Object* o : world_.allObjects())
    if (o->compareTag("plt0"))
      if (auto box = o->getComponent<BoxCollider>()) platforms.push_back(box->bounds());
  // The tolerance of 0.001 is far below the 0.02 gap, so a platform level with the range's ends
  // does not pass for one 0.02 below them.
  const auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("position " + std::to_string(i));
    const levelPositions& p = table[i];
    const Vec3 l = p.endPositions.leftPosition, r = p.endPositions.rightPosition;
    EXPECT_LE(p.point.x, 0.0f);
    EXPECT_LE(r.x, 0.0f);
    EXPECT_LT(l.x, r.x);
    EXPECT_FLOAT_EQ(l.y, r.y);
    // A horizontal bar has no platform edge to match, so such a position counts as standing from
    // the outset. Its landing range is still checked.
    bool lands = false, stands = p.isHorizontalBar;
    for (const Bounds& b : platforms) {
      // One platform must carry the whole range. With its top at y = 3 the ends must lie at 3.02,
      // and a platform from x = -10 to -4 holds a range from -8 to -6. The platform stood on may
      // be a different one.
      lands |= near(b.max.y + 0.02f, r.y) && b.min.x <= l.x && b.max.x >= r.x;
      const float edge = p.direction == positionDirection::right ? b.max.x : b.min.x;
      stands |= near(b.max.y, p.point.y) && near(edge, p.point.x);
    }
    EXPECT_TRUE(lands);
    EXPECT_TRUE(stands);
    // The zone lies the way the hero jumps, away from his platform.
    if (p.direction == positionDirection::right)
      EXPECT_GT(l.x, p.point.x);
    else
      EXPECT_LT(r.x, p.point.x);
  }
}

// The end of the range is excluded, so this runs levels 0 to 5. A further level needs the bound
// raised.
INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::Range(0, 6),
                         test::namedBy([](int level) { return "level" + std::to_string(level); }));

}  // namespace
}  // namespace rf
