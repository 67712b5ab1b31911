// A first start played by a script through the built program, as a new player plays it: the
// tutorial in level 0, back to the menu by itself, two rewarded videos, an upgrade bought, the
// second level unlocked and started, a fall there, and everything found in the save afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/program_run.h"

namespace rf {
namespace {

namespace fs = std::filesystem;

// The tutorial's jump: hold until the bar fills and the game freezes, release, wait for the
// freeze before the flip, hold the flip until its bar fills, release, and wait for the landing
// or fall, the closing message and the way back to the menu.
constexpr const char* kTutorial =
    "seconds 2\n"
    "press jumpButton\n"
    "seconds 2\n"
    "release jumpButton\n"
    "seconds 2\n"
    "press firstFlipButton\n"
    "seconds 1.5\n"
    "release firstFlipButton\n"
    "seconds 9\n"
    "dump\n";

// In the menu, once its cover has faded: two videos, the jump power's next level, the second
// level unlocked (its price is below the coins left) and started.
constexpr const char* kMenu =
    "seconds 1.5\n"
    "click ad2CoinBut\n"
    "frames 2\n"
    "click ad2CoinBut\n"
    "frames 2\n"
    "click menuBarButtons1\n"
    "frames 1\n"
    "click jumpPlusBuyBut\n"
    "frames 1\n"
    "click menuBarButtons0\n"
    "frames 1\n"
    "click nextLevelBut\n"
    "frames 1\n"
    "click buyLevelBut\n"
    "frames 2\n"
    "dump\n"
    "click playButton\n"
    "seconds 2\n"
    "dump\n";

// A jump in level 1 with a flip held through the touch-down: a fall, then the fall page.
constexpr const char* kFall =
    "seconds 1\n"
    "press jumpButton\n"
    "seconds 0.5\n"
    "release jumpButton\n"
    "seconds 0.3\n"
    "press firstFlipButton\n"
    "seconds 3\n"
    "release firstFlipButton\n"
    "seconds 3\n"
    "dump\n";

TEST(FirstRun, TutorialMenuRewardsUpgradeUnlockAndAFallAreAllKept) {
  test::TempDir dir;
  const fs::path data = dir.path() / "data";  // no save: a first start
  const fs::path script = dir.path() / "first-run.txt";
  std::ofstream(script) << kTutorial << kMenu << kFall;
  const fs::path io = dir.path() / "io";
  fs::create_directories(io);
  const test::RunResult r = test::finishProgram(
      test::spawnProgram(RAGFLIP_BINARY,
                         {"--headless", "--data-dir", data.string(), "--seed", "5", "--script",
                          script.string()},
                         io),
      io);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("did not take"), std::string::npos) << r.err;
  const auto d = test::dumpsIn(r.out);
  ASSERT_EQ(d.size(), 4u) << r.out;
  const auto stats = [](const nlohmann::json& dump) {
    return dump["state"]["globalManager"]["tzGameData"]["stats"];
  };

  // The tutorial brought the player back to the menu by itself.
  EXPECT_EQ(d[0]["scene"], "menu");
  EXPECT_EQ(d[0]["state"]["globalManager"]["tzGameData"]["gameSettings"]["jumpHelpCompleted"],
            true);
  // 2 × 100 coins, 30 for the jump power's second level; the unlock takes none.
  EXPECT_EQ(stats(d[1])["coinCount"], 170);
  EXPECT_EQ(stats(d[1])["jumpPowerMax"], 2);
  EXPECT_EQ(d[1]["state"]["globalManager"]["tzGameData"]["levels"][1]["unlocked"], true);
  EXPECT_EQ(d[2]["scene"], "level1");
  EXPECT_EQ(stats(d[3])["falls"].get<int>(), 1 + stats(d[0])["falls"].get<int>());

  // The save holds it all, as the next start will read it.
  const auto stored = [&](const char* key) { return test::storedValue(data, key).value_or(-1); };
  EXPECT_EQ(stored("jumpHelpCompleted"), 1);
  EXPECT_EQ(stored("coinCount"), stats(d[3])["coinCount"].get<int>());
  EXPECT_GE(stored("coinCount"), 170) << "the fall page banks the game's coins, if any";
  EXPECT_EQ(stored("jumpPower"), 2);
  EXPECT_EQ(stored("jumpPowerMax"), 2);
  EXPECT_EQ(stored("levelUnlocked1"), 1);
  EXPECT_EQ(stored("stats_jumps"), stats(d[3])["jumps"].get<int>());
  EXPECT_EQ(stored("stats_jumps"), stats(d[0])["jumps"].get<int>() + 1)
      << "level 1's jump (the tutorial's is not counted)";
  EXPECT_EQ(stored("stats_falls"), stats(d[3])["falls"].get<int>());
  EXPECT_EQ(stored("stats_mathes"), stats(d[3])["mathes"].get<int>());
}

}  // namespace
}  // namespace rf
