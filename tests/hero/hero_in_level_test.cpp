// The real hero in the level driver's scene, on real physics: the driver's jump and flip
// buttons reach him, his take-off, landing and fall reach the driver, and the recorder follows
// the jump.

#include <filesystem>

#include "engine/animation/animation_system.h"
#include "engine/physics/physics_system.h"
#include "hero/flip_recorder.h"
#include "level/level_fixture.h"

namespace rf::test {
namespace {

class HeroInLevel : public LevelFixture {
 protected:
  HeroInLevel() {
    engine::registerPhysicsComponents();
    engine::registerAnimationComponents();
    // The hero's own content; the fixture writes the scenes and the sound table itself.
    for (const char* dir : {"prefabs", "animations", "meshes", "content"})
      std::filesystem::create_symlink(std::filesystem::path(RAGFLIP_ASSETS_DIR) / dir,
                                      assets_.path() / dir);
    physics_ = engine::createPhysicsSystem(world_);
    animation_ = engine::createAnimationSystem();
    world_.addSystem(physics_.get());
    world_.addSystem(animation_.get());
    stats().jumpPower = 1;
    stats().flipSpeed = 1;
    for (int i = 0; i < 6; ++i)  // the trick table's speeds
      stats().flips[static_cast<size_t>(i)].speed = 6.0f + 0.6f * static_cast<float>(i);

    // One position on the right edge of a platform whose top is at y = 2; the zone, 2 m lower,
    // lies on the right, where such a position jumps.
    positionTable() = Json::array({position(-12, -9, -1, 1, false, false, 2, 0)});
    Json& objects = level["objects"];
    for (auto& o : objects)
      if (o["name"] == "flipHero")
        o = {{"prefab", "flipHero"}, {"name", "flipHero"}, {"active", false}};
    auto platform = [](const char* name, float x0, float x1, float top) {
      return Json{{"name", name},
                  {"tag", "plt0"},
                  {"transform", {{"position", {(x0 + x1) / 2, top - 0.5f, 0}}}},
                  {"components", {{{"type", "BoxCollider"}, {"size", {x1 - x0, 1, 4}}}}}};
    };
    objects.push_back(platform("takeOff", -16, -12, 2));
    objects.push_back(platform("landing", -10, 0, 0));
    objects.push_back(plain("bloodEffect", {{{"type", "ParticleEffect"}}}));
    objects.push_back(plain("landingEffect", {{{"type", "ParticleEffect"}}}));
  }
  ~HeroInLevel() override {
    world_.clearScene();
    world_.removeSystem(animation_.get());
    world_.removeSystem(physics_.get());
  }

  // Holds the jump button `hold` seconds with flip button 1 pressed at the same time (when
  // `flipRelease` > 0) and released that long after take-off; steps until the jump has ended.
  flipController& jump(float hold, float flipRelease) {
    steps(5);
    flipController& h = hero();
    m->setJump();
    if (flipRelease > 0) m->touchFirstFlipButton(false);
    steps(static_cast<int>(std::lround(hold / 0.02f)));
    m->setJump();
    int takeOff = -1;
    for (int t = 0; t < 300 && h.jumpState != "success" && h.jumpState != "fall"; ++t) {
      steps(1);
      if (takeOff < 0 && h.jumpState == "jump") {
        takeOff = t;
        EXPECT_FALSE(shown(m->jumpButton));  // jumpButtonOff at take-off
      }
      if (flipRelease > 0 && takeOff >= 0 && t - takeOff == std::lround(flipRelease / 0.02f))
        m->touchFirstFlipButton(true);
    }
    return h;
  }

  std::unique_ptr<engine::WorldSystem> physics_;
  std::unique_ptr<engine::WorldSystem> animation_;
};

TEST_F(HeroInLevel, ACleanLandingInTheZoneScoresAndTheRecorderHoldsTheJump) {
  load();
  flipController& h = jump(1.2f, 0.44f);
  ASSERT_EQ(h.jumpState, "success");
  EXPECT_EQ(h.flipCount, 1);
  EXPECT_FALSE(shown(m->firstFlipButton));  // flipButtonsOff
  EXPECT_GT(m->score, 0);
  auto& recorder = *flipRecorder::instance;
  EXPECT_TRUE(recorder.isRecording);
  EXPECT_GT(recorder.frameCount, 100);
  EXPECT_GE(recorder.audioEffectRecorded, 1);  // the take-off
  EXPECT_EQ(recorder.audioEffectNumber[0], 8);
  EXPECT_EQ(recorder.smokeEffectRecorded, 1);  // the landing's dust
}

TEST_F(HeroInLevel, AFallIsCountedAndLeadsToTheFallPage) {
  load();
  const int falls = stats().falls;
  flipController& h = jump(1.2f, 0);
  ASSERT_EQ(h.jumpState, "fall");
  EXPECT_EQ(stats().falls, falls + 1);
  EXPECT_TRUE(h.transformPartRagdoll[0]->object().activeInHierarchy());
  steps(120);
  EXPECT_TRUE(shown(m->fallPage));
}

}  // namespace
}  // namespace rf::test
