#pragma once
// A world with an in-memory settings store and a screen of a chosen size, and the game's static
// state at its process-start values before and after each test.

#include <string>
#include <vector>

#include "engine/store/memory_store.h"
#include "platform/static_state.h"
#include "state/global_manager.h"
#include "support/engine_fixture.h"

namespace rf::test {

// A screen of a chosen size that keeps every render resolution it was given.
class RecordingScreen final : public Screen {
 public:
  int w = 1920, h = 1080;
  struct Resolution {
    int width, height;
    bool fullScreen;
  };
  std::vector<Resolution> resolutions;  // every setResolution call

  int width() const override { return w; }
  int height() const override { return h; }
  void setResolution(int width, int height, bool fullScreen) override {
    resolutions.push_back({width, height, fullScreen});
  }
  int renderWidth() const override { return resolutions.empty() ? w : resolutions.back().width; }
  int renderHeight() const override { return resolutions.empty() ? h : resolutions.back().height; }
  int targetFrameRate() const override { return 60; }
  void setTargetFrameRate(int) override {}
  bool openUrl(std::string_view) override { return false; }
};

class GameStateFixture : public WorldFixture {
 protected:
  GameStateFixture() {
    resetStaticState();
    engine::Services s = engine::installedServices();
    s.settings = &store_;
    s.screen = &screen_;
    before_ = engine::installServices(s);
  }
  ~GameStateFixture() override {
    world_.clearScene();
    resetStaticState();
    engine::installServices(before_);
  }

  // Adds a globalManager whose tables `fill` sets up, then creates it (the start-up load runs).
  template <class Fill>
  globalManager* createGlobalManager(Fill&& fill) {
    Object* o = world_.createObject("globalManager");
    o->setActive(false);
    auto* gm = o->addComponent<globalManager>();
    fill(*gm);
    o->setActive(true);
    return gm;
  }

  engine::MemorySettingsStore store_;
  RecordingScreen screen_;
  engine::Services before_;
};

}  // namespace rf::test
