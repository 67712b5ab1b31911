// What a level writes to the save is in the file at the moment the game counts it, so that a
// game killed in the middle of a jump loses nothing: read back through a connection of its own
// while the hero is still in the air.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playability/level_session.h"
#include "support/program_run.h"

namespace rf {
namespace {

std::optional<int> storedInFile(const std::filesystem::path& dir, const std::string& key) {
  return test::storedValue(dir, key);
}

TEST(LevelSave, TheCountsAreInTheFileWhileTheHeroIsInTheAir) {
  play::LevelSession s(0, {}, 60, RAGFLIP_ASSETS_DIR);
  s.frames(2);
  EXPECT_EQ(storedInFile(s.dataDir(), "stats_mathes"), 1) << "a level run counts at its start";
  levelManager& lm = s.driver();
  lm.setJump();
  s.frames(1);
  EXPECT_EQ(storedInFile(s.dataDir(), "stats_jumps"), 1) << "a jump counts at the press";
  s.frames(50);
  lm.setJump();
  // In the air: nothing more is owed to the file yet.
  for (int i = 0; i < 120 && lm.currentFlipController->jumpState != "jumpFull"; ++i) s.frames(1);
  ASSERT_EQ(lm.currentFlipController->jumpState, "jumpFull");
  EXPECT_EQ(storedInFile(s.dataDir(), "stats_jumps"), 1);
  EXPECT_EQ(storedInFile(s.dataDir(), "stats_falls"), std::nullopt);
  // This one falls (no flip): the fall counts when it happens.
  for (int i = 0; i < 600 && lm.currentFlipController->jumpState == "jumpFull"; ++i) s.frames(1);
  ASSERT_EQ(lm.currentFlipController->jumpState, "fall");
  EXPECT_EQ(storedInFile(s.dataDir(), "stats_falls"), 1);
}

}  // namespace
}  // namespace rf
