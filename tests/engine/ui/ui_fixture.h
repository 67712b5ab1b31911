#pragma once
// A world with a screen of a chosen size, the UI components registered and a touch router.

#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace rf::test {

class FakeScreen final : public Screen {
 public:
  int w = 1280, h = 720;
  int width() const override { return w; }
  int height() const override { return h; }
  void setResolution(int, int, bool) override {}
  int renderWidth() const override { return w; }
  int renderHeight() const override { return h; }
  int targetFrameRate() const override { return 60; }
  void setTargetFrameRate(int) override {}
  bool openUrl(std::string_view) override { return false; }
};

class UiFixture : public WorldFixture {
 protected:
  UiFixture() {
    engine::registerUiComponents();
    engine::Services s = engine::installedServices();
    s.screen = &screen_;
    engine::installServices(s);  // WorldFixture restores the services it found
    engine::installUiInput(&ui_);
  }
  ~UiFixture() override { engine::installUiInput(nullptr); }

  Object& object(std::string_view path) {
    Object* o = world_.findIncludingInactive(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }

  FakeScreen screen_;
  engine::UiSystem ui_;
};

}  // namespace rf::test
