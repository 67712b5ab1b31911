#pragma once
// The physics fixture on the game's real assets folder, for the hero's content.

#include "engine/core/assets.h"
#include "engine/physics/physics_fixture.h"
#include "engine/render/render_module.h"

namespace rf::test {

class HeroFixture : public PhysicsFixture {
 protected:
  HeroFixture() {
    engine::registerRenderComponents();
    engine::setAssetsDir(RAGFLIP_ASSETS_DIR);
    engine::clearAssets();
  }
  ~HeroFixture() override { engine::clearAssets(); }

  void loadAssetScene(const std::string& name) {
    world_.loadSceneFile(name, "scenes/" + name + ".json");
  }
};

}  // namespace rf::test
