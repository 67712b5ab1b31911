// The level's pause and fall pages played with the keyboard alone, through the built program:
// the arrows reach every button a finger could touch there, and Enter presses the one focused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "playability/level_session.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/program_run.h"

namespace rf {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct PageCase {
  const char* name;
  const char* reach;  // script lines that bring the page up
  const char* page;   // its path, with the slash
  const char* press;  // the button Enter presses
  const char* after;  // a button that the press shows again (the page is gone)
};

class LevelPageKeys : public ::testing::TestWithParam<PageCase> {
 protected:
  // The dumps of a headless run of level 0 on a returning player's save, the script followed by
  // each key of `keys` pressed, let go and dumped.
  std::vector<json> play(const std::string& name, const std::vector<std::string>& keys) {
    const fs::path data = dir_.path() / name;
    play::writeSave(data, {});
    std::string text = GetParam().reach;
    for (const std::string& k : keys) text += "key " + k + " down\nkey " + k + " up\ndump\n";
    const fs::path script = dir_.path() / (name + ".txt");
    std::ofstream(script) << text;
    const fs::path io = dir_.path() / (name + "-io");
    fs::create_directories(io);
    const test::RunResult r = test::finishProgram(
        test::spawnProgram(RAGFLIP_BINARY,
                           {"--headless", "--data-dir", data.string(), "--seed", "5", "--scene",
                            "level0", "--script", script.string()},
                           io),
        io);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<json> out = test::dumpsIn(r.out);
    EXPECT_EQ(out.size(), keys.size()) << r.err;
    return out;
  }

  test::TempDir dir_;
};

TEST_P(LevelPageKeys, ArrowsReachEveryButtonOfThePageAndEnterPressesTheFocusedOne) {
  const PageCase& c = GetParam();
  // Up and left into the corner, then the rows right, down, left, down, right.
  std::vector<std::string> walk{"DOWN", "UP", "UP", "UP", "LEFT", "LEFT", "LEFT", "LEFT"};
  for (const char* row : {"RIGHT", "LEFT", "RIGHT"}) {
    for (int i = 0; i < 5; ++i) walk.push_back(row);
    walk.push_back("DOWN");
  }
  const std::vector<json> d = play("walk", walk);
  ASSERT_EQ(d.size(), walk.size());

  // The page's buttons that take touches when it comes up.
  std::set<std::string> buttons, reached;
  for (const auto& [path, o] : d[0]["objects"].items())
    if (path.rfind(c.page, 0) == 0 && o.value("active", false) && o.contains("button") &&
        o["button"].value("activeState", false))
      buttons.insert("@" + path);
  ASSERT_GE(buttons.size(), 2u);
  size_t at = walk.size();
  const std::string target = std::string("@") + c.page + c.press;
  for (size_t i = 0; i < d.size(); ++i) {
    ASSERT_TRUE(d[i]["focus"].is_string()) << "after key " << i << " " << walk[i];
    reached.insert(d[i]["focus"].get<std::string>());
    if (d[i]["focus"] == target && at == walk.size()) at = i;
  }
  EXPECT_EQ(reached, buttons);
  ASSERT_LT(at, walk.size()) << target << " never had the focus";

  // The same keys as far as the button, then Enter.
  std::vector<std::string> keys(walk.begin(), walk.begin() + static_cast<long>(at) + 1);
  keys.push_back("RETURN");
  const std::vector<json> e = play("enter", keys);
  ASSERT_EQ(e.size(), keys.size());
  const json& before = e[e.size() - 2];
  const json& pressed = e.back();
  EXPECT_EQ(before["focus"], target);
  EXPECT_TRUE(before["objects"][std::string(c.page) + c.press]["active"]);
  EXPECT_FALSE(pressed["objects"][std::string(c.page) + c.press]["active"]) << "the page is gone";
  EXPECT_TRUE(pressed["objects"][c.after]["active"]);
  // The focus left the hidden page for a button of the game page, or nothing.
  if (pressed["focus"].is_string()) {
    EXPECT_EQ(pressed["focus"].get<std::string>().rfind(std::string("@") + c.page, 0),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LevelPageKeys,
    ::testing::Values(
        PageCase{"pause", "seconds 1.5\nkey ESCAPE down\nkey ESCAPE up\nframes 2\n",
                 "mainCanvasScaler/pausePage/", "resumeButton",
                 "mainCanvasScaler/gamePage/pauseButton"},
        // A jump with a flip held through the touch-down falls; the page comes up after it.
        PageCase{"fall",
                 "seconds 1\nkey SPACE down\nseconds 0.5\nkey SPACE up\nseconds 0.3\n"
                 "key LEFT down\nseconds 3\nkey LEFT up\nseconds 2.5\n",
                 "mainCanvasScaler/fallPage/", "retryButton",
                 "mainCanvasScaler/gamePage/jumpButton"}),
    test::namedBy([](const PageCase& c) { return std::string(c.name); }));

}  // namespace
}  // namespace rf
