#pragma once
// A small level for the hero: a take-off platform whose edge is the jump position, a landing
// platform, the two effects, the recorder, a follow camera and the real hero template, on the
// real assets and real physics. Heroes are made from the template as the level driver makes
// them: an inactive copy, its fields set, setup(), then activated.

#include <filesystem>
#include <string>

#include "engine/core/assets.h"
#include "engine/physics/physics_fixture.h"
#include "engine/render/render_module.h"
#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "state/global_manager.h"

namespace rf::test {

// Where a hero starts and how he stands.
struct Stance {
  std::string startDirection = "left";
  float flipDirection = -1;
  std::string colliderSide = "rightSide";
  bool handStay = false;
  bool bar = false;
  bool dontRotate = false;
};

class HeroScene : public PhysicsFixture {
 protected:
  HeroScene() {
    engine::registerRenderComponents();
    // The real content, with a scenes folder of the test's own.
    for (const auto& e : std::filesystem::directory_iterator(RAGFLIP_ASSETS_DIR))
      if (e.path().filename() != "scenes")
        std::filesystem::create_symlink(e.path(), assets_.path() / e.path().filename());
    engine::clearAssets();
    // A returning player with the starting upgrades.
    globalManager::tzGameData.stats.jumpPower = 1;
    globalManager::tzGameData.stats.flipSpeed = 1;
  }
  ~HeroScene() override { engine::clearAssets(); }

  // The take-off platform ends at x = 0 with its top at y = 0 (the jump position (0, 0, 0) on
  // its right side); the landing platform spans [landingFrom, landingTo] with its top at
  // landingTop. A bar position hangs from (0, 0, 0) with no take-off platform.
  void loadLevel(float landingFrom = 2, float landingTo = 9, float landingTop = -1,
                 bool takeOffPlatform = true) {
    const auto box = [](const char* name, float x0, float x1, float top) {
      return std::string(R"({"name": ")") + name +
             R"(", "tag": "plt0", "transform": {"position": [)" + std::to_string((x0 + x1) / 2) +
             ", " + std::to_string(top - 0.5f) +
             R"(, 0]}, "components": [{"type": "BoxCollider", "size": [)" +
             std::to_string(x1 - x0) + R"(, 1, 4]}]},)";
    };
    std::string objects = box("landing", landingFrom, landingTo, landingTop);
    if (takeOffPlatform) objects += box("takeOff", -4, 0, 0);
    loadSceneText("hero_test", R"({"objects": [)" + objects + R"(
      {"name": "bloodEffect", "components": [{"type": "ParticleEffect"}]},
      {"name": "landingEffect", "components": [{"type": "ParticleEffect"}]},
      {"name": "recorder", "components": [{"type": "flipRecorder"}]},
      {"name": "mainCamera", "components": [{"type": "Camera"},
        {"type": "cameraController", "targetOffset": [0, 0, -12], "minX": -100, "minY": -100}]},
      {"prefab": "flipHero", "name": "flipHero", "active": false}]})");
  }

  flipController& spawn(const Stance& s = {}, Vec3 start = {0, 0, 0}) {
    Object* copy = world_.instantiate(object("flipHero"));
    flipController& hero = *copy->getComponent<flipController>();
    hero.startDirection = s.startDirection;
    hero.flipDirection = s.flipDirection;
    hero.isHorizontalbar = s.bar;
    hero.dontRotate = s.dontRotate;
    hero.setup(start, s.colliderSide, s.handStay);
    copy->setActive(true);
    component<cameraController>("mainCamera").target = hero.transformPart[flipController::kPelvis];
    return hero;
  }

  Transform& pelvis(flipController& h) { return *h.transformPart[flipController::kPelvis]; }
};

}  // namespace rf::test
