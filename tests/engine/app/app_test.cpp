#include "engine/app/app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/headless.h"
#include "engine/audio/audio_backend.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "game_components.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

namespace fs = std::filesystem;

// What the game reads through platform/settings_store.h once the app has started on a data
// folder prepared by `prepare`: empty for a save that opened, else the player's sentence.
template <class Prepare>
std::string noticeAfterStart(const fs::path& dataDir, Prepare prepare) {
  prepare(dataDir);
  engine::FrontendOptions fo;
  fo.realTime = false;
  engine::App app;
  app.start({RAGFLIP_ASSETS_DIR, dataDir.string(), 1, "", registerGameComponents},
            engine::createHeadlessFrontend(fo));
  std::string notice = startupNotice();
  app.shutdown();
  return notice;
}

TEST(StartupNotice, TellsTheGameWhatBecameOfADamagedSave) {
  test::TempDir tmp;
  const fs::path data = tmp.path() / "data";

  const std::string damaged = noticeAfterStart(data, [](const fs::path& d) {
    fs::create_directories(d);
    std::ofstream(d / "settings.db") << "not a database, but someone's progress";
  });
  EXPECT_NE(damaged.find("damaged"), std::string::npos) << damaged;
  fs::path aside;
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().rfind("settings.db.damaged-", 0) == 0) aside = e.path();
  ASSERT_FALSE(aside.empty());
  EXPECT_NE(damaged.find(aside.string()), std::string::npos) << "names where the file went";

  // The next run opens the fresh save the first one made: nothing to say, and nothing of the
  // previous run's notice is left.
  EXPECT_EQ(noticeAfterStart(data, [](const fs::path&) {}), "");

  // A data folder that cannot be made: the game runs, and the player hears nothing is saved.
  const fs::path blocked = tmp.path() / "file";
  const std::string unsaved = noticeAfterStart(blocked / "data", [&](const fs::path&) {
    std::ofstream(blocked) << "a file where the folder would go";
  });
  EXPECT_NE(unsaved.find("will not be saved"), std::string::npos) << unsaved;
}

// The headless front end with a sound device of its own, as the desktop's has.
class FrontendWithSound final : public engine::Frontend {
 public:
  explicit FrontendWithSound(engine::AudioBackend& device) : device_(device) {}
  Screen& screen() override { return screen_; }
  engine::AudioBackend* audio() override { return &device_; }
  bool pumpEvents(engine::WorldImpl&) override { return true; }
  void render(engine::WorldImpl&) override {}
  bool screenshot(engine::WorldImpl&, const std::string&) override { return false; }
  double waitFrame() override { return 1.0 / 60; }
  void setFrameRate(int) override {}
  void scriptKey(engine::WorldImpl&, const std::string&, bool) override {}

 private:
  engine::AudioBackend& device_;
  engine::HeadlessScreen screen_{1280, 720};
};

TEST(AppRuntime, AnAppRunsOnARuntimeOfItsOwnWithTheFrontEndsSoundDevice) {
  test::TempDir data;
  engine::Runtime* testRuntime = engine::installedRuntime();
  engine::SilentAudioBackend device;
  {
    engine::App app;
    EXPECT_NE(engine::installedRuntime(), testRuntime);
    app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, "", registerGameComponents},
              std::make_unique<FrontendWithSound>(device));
    EXPECT_EQ(&engine::audioBackend(), &device);
    EXPECT_EQ(&rf::world(), &app.world());
    app.shutdown();
    EXPECT_NE(&engine::audioBackend(), &device) << "the device may go with its front end";
  }
  EXPECT_EQ(engine::installedRuntime(), testRuntime);
  EXPECT_THROW(rf::world(), std::logic_error) << "the app's world went with its runtime";
}

TEST(AppRuntime, AQuitAskedForDuringAFrameEndsTheRunAfterThatFrame) {
  test::TempDir data;
  engine::FrontendOptions fo;
  fo.realTime = false;
  engine::App app;
  app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, "", registerGameComponents},
            engine::createHeadlessFrontend(fo));
  EXPECT_TRUE(app.frame());
  screen().quit();
  EXPECT_FALSE(app.frame()) << "the frame runs, then the run is over";
  app.shutdown();
}

}  // namespace
}  // namespace rf
