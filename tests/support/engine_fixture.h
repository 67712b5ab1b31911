#pragma once
// What every test stands on: a runtime of its own, and for most a world with headless platform
// services and a temporary assets folder. Scenes and prefabs can be written into the folder as
// JSON text.

#include <gtest/gtest.h>

#include <concepts>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/content_files.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/services.h"
#include "engine/core/world_impl.h"

namespace rf::test {

// A directory under /tmp removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// A fresh runtime installed while this lives, as a fresh process starts the game: nothing
// registered but the game's component types, nothing cached, no services, and the static game
// state at its process-start values (reset again at the end, so that no pointer into this
// runtime's assets outlives it).
class TestRuntime {
 public:
  TestRuntime();
  ~TestRuntime();
  TestRuntime(const TestRuntime&) = delete;
  engine::Runtime& runtime() { return scope_.runtime(); }

 private:
  engine::RuntimeScope scope_;
};

// Gives every test of the program a TestRuntime of its own, from before its fixture is made to
// after it is gone. `registerGameTypes` registers the game's component types into each, as the
// game's main has them registered.
void giveEveryTestAFreshRuntime(void (*registerGameTypes)());

// Every test has a fresh runtime already (giveEveryTestAFreshRuntime); this adds the world.
class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture();
  ~WorldFixture() override;

  // Writes a file into the temporary assets folder (and forgets cached content).
  void writeAsset(const std::string& relative, const std::string& text);
  // Writes scenes/NAME.json and loads it now.
  void loadSceneText(const std::string& name, const std::string& json);
  // Runs frames of `dt` real seconds; a float is taken as the decimal it was written as (0.02f
  // is one fixed step, not a hair less).
  void frames(int n, double dt = 1.0 / 60);
  template <class F>
    requires std::same_as<F, float>
  void frames(int n, F dt) {
    frames(n, engine::Clock::seconds(dt));
  }

  TempDir assets_;
  engine::WorldImpl world_;
  engine::SplitMixRandom random_{1};
  engine::Services previous_;
};

}  // namespace rf::test
