// What a level writes to the save is in the file at the moment the game counts it, so that a
// game killed in the middle of a jump loses nothing: read back through a connection of its own
// while the hero is still in the air.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "playability/level_session.h"

namespace rf {
namespace {

std::optional<int> storedInFile(const std::filesystem::path& dir, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<int> v;
  if (sqlite3_open_v2((dir / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select value from settings where key = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (st && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return v;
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
