// The stored graphics quality reaches the renderer: the level it reads (qualityLevel()) after a
// whole start-up, in a scene the game's state load runs in (the menu) and in one it does not.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/app/app.h"
#include "engine/render/quality_setting.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "platform/rendering.h"
#include "game_components.h"
#include "platform/static_state.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

struct StartCase {
  const char* name;
  const char* scene;              // "" is the menu, build index 0
  std::optional<int> stored;      // graphicQuality in the save file; nullopt: a first run
  int expected;
};

class StartUpQuality : public ::testing::TestWithParam<StartCase> {
 protected:
  StartUpQuality() { resetStaticState(); }
  ~StartUpQuality() override { resetStaticState(); }
};

TEST_P(StartUpQuality, IsTheLevelTheRendererDrawsAt) {
  const StartCase& c = GetParam();
  test::TempDir data;
  if (c.stored) {
    engine::StoreOpenResult opened = engine::openSettingsStore(data.path());
    opened.store->setInt("firstTimeInTheGame", 1);
    opened.store->setInt("graphicQuality", *c.stored);
    opened.store->checkpoint();
  }
  // Whatever the last run of this process left must not decide it.
  setQualityLevel(c.expected == 2 ? 0 : 2);
  engine::FrontendOptions fo;
  fo.screenWidth = 1600;  // a first run on a screen this wide picks normal
  fo.screenHeight = 900;
  fo.realTime = false;
  engine::App app;
  app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, c.scene, registerGameComponents},
            engine::createHeadlessFrontend(fo));
  app.frame();
  EXPECT_EQ(qualityLevel(), c.expected);
  app.shutdown();
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, StartUpQuality,
    ::testing::Values(StartCase{"DemoStoredLow", "demo", 0, 0},
                      StartCase{"DemoStoredNormal", "demo", 1, 1},
                      StartCase{"DemoStoredHigh", "demo", 2, 2},
                      StartCase{"DemoFirstRunIsHigh", "demo", std::nullopt, 2},
                      StartCase{"MenuStoredLow", "", 0, 0},
                      StartCase{"MenuStoredHigh", "", 2, 2},
                      // The state load's first-run choice, made after the engine's start-up.
                      StartCase{"MenuFirstRunFollowsTheScreen", "", std::nullopt, 1},
                      // The state load reads an unknown value as low; the engine, which has no
                      // state, keeps its default.
                      StartCase{"MenuUnknownValueIsLow", "", 7, 0},
                      StartCase{"DemoUnknownValueIsHigh", "demo", 7, 2}),
    test::byName);

TEST(ApplyStoredQuality, TakesOnlyTheThreeLevels) {
  struct Case {
    std::optional<int> stored;
    int expected;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {std::nullopt, 2}, {3, 2}, {-1, 2}};
  for (const Case& c : cases) {
    engine::MemorySettingsStore store;
    if (c.stored) store.setInt(engine::kGraphicQualityKey, *c.stored);
    setQualityLevel(c.expected == 1 ? 0 : 1);
    engine::applyStoredQuality(store);
    EXPECT_EQ(qualityLevel(), c.expected) << (c.stored ? std::to_string(*c.stored) : "absent");
  }
  setQualityLevel(2);
}

}  // namespace
}  // namespace rf
