// The ghost as the real program draws it under a virtual X server: level 0 drawn twice, the same
// frames from the same seed, once without a ghost and once with one standing in the sky above
// the start. The ghost must show, and show translucent: wherever it is drawn the sky behind it
// still counts for half of the pixel, so no pixel moves by as much as an opaque body would move
// it. Skipped where xvfb-run is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/store/sqlite_store.h"
#include "ghost/ghost_file.h"
#include "support/engine_fixture.h"
#include "support/window_shot.h"

namespace rf {
namespace {

namespace fs = std::filesystem;

using test::haveXvfb;

// Position 0's start point, from the level's scene.
Vec3 firstStart() {
  std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/scenes/level0.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  std::function<const nlohmann::json*(const nlohmann::json&)> find =
      [&](const nlohmann::json& o) -> const nlohmann::json* {
    if (o.contains("components"))
      for (const auto& c : o["components"])
        if (c.value("type", "") == "levelPositionConfig") return &c;
    if (o.contains("children"))
      for (const auto& ch : o["children"])
        if (const nlohmann::json* c = find(ch)) return c;
    return nullptr;
  };
  for (const auto& o : scene["objects"])
    if (const nlohmann::json* c = find(o)) {
      const auto& p = (*c)["levelPositionsInfo"][0]["point"];
      return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
  return Vec3{0};
}

class GhostDrawing : public ::testing::Test {
 protected:
  test::WindowShot shoot(bool withGhost) {
    const std::string tag = withGhost ? "with" : "without";
    const fs::path data = dir_.path() / ("data-" + tag);
    {
      engine::StoreOpenResult opened = engine::openSettingsStore(data);
      EXPECT_TRUE(opened.store);
      if (!opened.store) return {};
      opened.store->setInts({{"firstTimeInTheGame", 1}, {"jumpHelpCompleted", 1}});
      opened.store->checkpoint();
    }
    if (withGhost) {
      // Standing upright (every part turned a quarter about x: the rig's rest pose lies along
      // z) 4.5 m above the start for its three steps, then resting there.
      const Quat upright = angleAxis(-90, {1, 0, 0});
      ghostJump j;
      j.position = 0;
      j.points = 1;
      j.start = firstStart();
      for (int s = 0; s < 3; ++s) {
        j.pelvisPosition.push_back(j.start + Vec3(0, 4.5f, 0));
        j.pelvisRotation.push_back(upright);
        j.rotation.insert(j.rotation.end(), ghostJump::kParts, upright);
      }
      EXPECT_TRUE(ghostFile::writeGhostFile(ghostFile::pathFor(data, 0), 0, {j}));
    }
    test::WindowShot shot = test::shootWindow(
        dir_.path(), tag,
        "--data-dir '" + data.string() + "' --seed 1 --scene level0 --screen 1280x720 --frames 20");
    EXPECT_TRUE(shot.exitedCleanly) << shot.log;
    EXPECT_FALSE(shot.rgb.empty()) << shot.log;
    return shot;
  }
  test::TempDir dir_;
};

TEST_F(GhostDrawing, TheGhostIsDrawnOverTheSkyAndTheSkyShowsThroughIt) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: nothing is drawn";
  const test::WindowShot without = shoot(false), with = shoot(true);
  ASSERT_EQ(without.rgb.size(), with.rgb.size());
  ASSERT_FALSE(with.rgb.empty());
  int changed = 0, most = 0;
  for (size_t i = 0; i < with.rgb.size(); i += 3) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(with.rgb[i + c] - without.rgb[i + c]));
    if (d > 24) ++changed;
    most = std::max(most, d);
  }
  // A body of about 80 pixels' height is drawn...
  EXPECT_GT(changed, 300) << "the ghost is not drawn";
  // ...at half its strength: its darkest parts (the hair) over the bright sky would move a
  // pixel by some 200 if it were opaque.
  EXPECT_LT(most, 150) << "the ghost covers what is behind it";
}

}  // namespace
}  // namespace rf
