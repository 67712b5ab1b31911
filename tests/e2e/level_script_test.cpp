// Levels played by scripts through the built program, as a returning player plays them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "playability/level_session.h"
#include "support/engine_fixture.h"
#include "support/program_run.h"

namespace rf {
namespace {

namespace fs = std::filesystem;

class LevelScript : public ::testing::Test {
 protected:
  // Runs ragflip headless on a fresh returning player's save in `save` with the script.
  test::RunResult run(const std::string& save, const std::string& text,
                      std::vector<std::string> more = {}) {
    const fs::path data = dir_.path() / save;
    if (!fs::exists(data)) play::writeSave(data, {});
    const fs::path script = dir_.path() / (save + ".txt");
    std::ofstream(script) << text;
    const fs::path io = dir_.path() / (save + "-io");
    fs::create_directories(io);
    std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--seed", "11",
                                  "--script", script.string()};
    args.insert(args.end(), more.begin(), more.end());
    return test::finishProgram(test::spawnProgram(RAGFLIP_BINARY, args, io), io);
  }
  // The hero's controller fields in a dump (the one live hero copy).
  static nlohmann::json hero(const nlohmann::json& dump) {
    for (auto& [path, o] : dump["objects"].items())
      if (o.contains("flipController") && o.value("active", false)) return o["flipController"];
    return {};
  }

  test::TempDir dir_;
};

// A jump with a flip held through the touch-down: the hero falls.
constexpr const char* kJumpFlipFall =
    "seconds 1\n"
    "press jumpButton\n"
    "seconds 0.5\n"
    "release jumpButton\n"
    "seconds 0.3\n"
    "press firstFlipButton\n"
    "seconds 3\n"
    "release firstFlipButton\n"
    "dump\n";

TEST_F(LevelScript, TheSameSeedSaveAndScriptGiveTheSameDump) {
  const test::RunResult a = run("a", kJumpFlipFall, {"--scene", "level1"});
  const test::RunResult b = run("b", kJumpFlipFall, {"--scene", "level1"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const auto d = test::dumpsIn(a.out);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(hero(d[0])["jumpState"], "fall") << "the script is meant to end in a fall";
  EXPECT_EQ(d[0]["state"]["globalManager"]["tzGameData"]["stats"]["falls"], 1);
  EXPECT_EQ(a.out, b.out);
}

// A game from the level's start to the fall page and back to the menu, as a player plays it:
// the jump counts at the press, the fall at the fall, the page shows the game, and its home
// button leaves for the menu with the progress kept.
TEST_F(LevelScript, AGameGoesFromTheStartToTheFallPageAndBackToTheMenu) {
  const std::string script = std::string("frames 1\ndump\n") + kJumpFlipFall +
                             "seconds 2.5\n"
                             "dump\n"
                             "click mainCanvasScaler/fallPage/backButton\n"
                             "seconds 2\n"
                             "dump\n";
  const test::RunResult r = run("game", script, {"--scene", "level1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("did not take"), std::string::npos) << r.err;
  const auto d = test::dumpsIn(r.out);
  ASSERT_EQ(d.size(), 4u);
  const auto stats = [](const nlohmann::json& dump) {
    return dump["state"]["globalManager"]["tzGameData"]["stats"];
  };
  EXPECT_EQ(d[0]["scene"], "level1");
  EXPECT_EQ(d[0]["state"]["globalManager"]["currentLevel"], 1);
  EXPECT_EQ(d[0]["texts"]["mainCanvasScaler/gamePage/scoreText"], "0");
  EXPECT_EQ(stats(d[0])["mathes"], 1);
  EXPECT_EQ(stats(d[1])["jumps"], 1);
  EXPECT_EQ(stats(d[1])["falls"], 1);
  // The fall page, two seconds after the fall.
  EXPECT_EQ(d[2]["texts"]["mainCanvasScaler/fallPage/endPage_scoreText"], "得分: 0");
  EXPECT_EQ(d[2]["texts"]["mainCanvasScaler/fallPage/endPage_bestScoreText"], "最好得分: 0");
  EXPECT_FALSE(d[2]["texts"].contains("mainCanvasScaler/gamePage/scoreText"));
  // Home: the overlay fades in and the menu loads; nothing of the game is lost.
  EXPECT_EQ(d[3]["scene"], "menu");
  EXPECT_EQ(stats(d[3])["jumps"], 1);
  EXPECT_EQ(stats(d[3])["falls"], 1);
}

}  // namespace
}  // namespace rf
