#pragma once
// A world with headless platform services and a temporary assets folder, for engine and game
// tests. Scenes and prefabs can be written into the folder as JSON text.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/content_files.h"
#include "engine/core/random.h"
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

class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture();
  ~WorldFixture() override;

  // Writes a file into the temporary assets folder (and forgets cached content).
  void writeAsset(const std::string& relative, const std::string& text);
  // Writes scenes/NAME.json and loads it now.
  void loadSceneText(const std::string& name, const std::string& json);
  // Runs frames of `dt` real seconds.
  void frames(int n, float dt = 1.0f / 60.0f);

  TempDir assets_;
  engine::WorldImpl world_;
  engine::SplitMixRandom random_{1};
  engine::Services previous_;
};

}  // namespace rf::test
