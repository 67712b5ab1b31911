// `ragflip --scene levelN` on the real assets with a small level scene added: the level plays as
// level N, and a scene that lacks what its driver uses stops with its place and exit code 2.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "level/level_fixture.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  // Stays at -1 when the command did not exit normally, a value that matches neither of the
  // expected codes 0 and 2.
  int exitCode = -1;
  std::string out, err;
};

// Gives an empty string for a file that cannot be opened.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The small level scene with the globalManager every level scene carries.
Json levelScene() {
  Json scene = LevelFixture::defaultLevel();
  auto& objects = scene["objects"];
  // Goes in at the front, which moves the default level's objects up by one; configOf counts on
  // that with its index 1.
  objects.insert(objects.begin(),
                 Json{{"name", "globalManager"},
                      {"components",
                       {{{"type", "globalManager"}, {"$include", "content/globalManager.json"}}}}});
  // Takes the clip from the music source but leaves the source itself, so the driver's
  // audioSources list can still refer to it.
  for (auto& o : objects)
    if (o["name"] == "audioSources2") o["components"][0].erase("clip");
  return scene;
}

class LevelRun : public ::testing::Test {
 protected:
  // Writes the scene into a private copy of the assets, runs the real program on it through the
  // shell and collects its exit code and both output streams. The copy is made once per fixture,
  // and the installed assets stay unchanged.
  RunResult ragflip(const Json& scene) {
    const fs::path assets = dir_.path() / "assets";
    if (!fs::exists(assets)) fs::copy(RAGFLIP_ASSETS_DIR, assets, fs::copy_options::recursive);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it. The script below relies on the same thing.
    std::ofstream(assets / "scenes/level3.json") << scene.dump();
    const fs::path out = dir_.path() / "out", err = dir_.path() / "err";
    const fs::path script = dir_.path() / "script.txt";
    std::ofstream(script) << "frames 3\ndump\n";
    // Each path stands in single quotes so that spaces in it do not split the argument.
    const std::string cmd = std::string("'") + RAGFLIP_BINARY +
                            "' --headless --seed 7 --data-dir '" + (dir_.path() / "save").string() +
                            "' --assets '" + assets.string() + "' --scene level3 --script '" +
                            script.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    RunResult r;
    // std::system returns a wait status here, not an exit code, and WEXITSTATUS has a meaning only
    // after WIFEXITED holds.
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  TempDir dir_;
};

TEST_F(LevelRun, ALevelStartedDirectlyPlaysAsTheChosenLevel) {
  RunResult r = ragflip(levelScene());
  // Stops on a failed run, because parsing output that is not a JSON dump would throw and hide the
  // program's own message.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json dump = Json::parse(r.out);
  EXPECT_EQ(dump["state"]["globalManager"]["currentLevel"], 3);
  // Records that the loop met a driver; without it a dump with no levelManager would pass
  // unnoticed.
  bool driver = false;
  for (const auto& [path, o] : dump["objects"].items())
    if (o.contains("levelManager")) {
      driver = true;
      EXPECT_EQ(o["levelManager"]["currentLevelPosition"], 0);
      EXPECT_TRUE(o["levelManager"].contains("strickRangeFactor"));
    }
  EXPECT_TRUE(driver);
}

struct BrokenCase {
  std::string name;
  // Changes a sound scene in place. A plain function pointer is enough because the lambdas capture
  // nothing.
  void (*damage)(Json& scene);
  std::string mentions;
};

class BrokenLevel : public LevelRun, public ::testing::WithParamInterface<BrokenCase> {};

// Checks the exit code, the name of the scene file and the case's own word, so a stop for some
// other reason does not pass as the expected one.
TEST_P(BrokenLevel, StopsWithItsPlaceAndExitCode2) {
  Json scene = levelScene();
  GetParam().damage(scene);
  RunResult r = ragflip(scene);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("scenes/level3.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(GetParam().mentions), std::string::npos) << r.err;
}

// Both helpers find their component by position: the driver is in the last object, the position
// table in the second. Reordering the default level would aim the damage at something else.
Json& driverOf(Json& scene) { return scene["objects"].back()["components"][0]; }
Json& configOf(Json& scene) { return scene["objects"][1]["components"][0]; }

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevel,
    ::testing::Values(
        BrokenCase{"no hero template", [](Json& s) { driverOf(s).erase("flipHero"); }, "flipHero"},
        BrokenCase{"no music source",
                   [](Json& s) {
                     // Leaves two entries, so index 2, where the music source belongs, does not
                     // exist.
                     driverOf(s)["audioSources"] = {"@audioSources0", "@audioSources1"};
                   },
                   "audioSources"},
        BrokenCase{"an empty position table",
                   [](Json& s) { configOf(s)["levelPositionsInfo"] = Json::array(); },
                   "jump position"},
        BrokenCase{"no position table", [](Json& s) { s["objects"].erase(1); }, "jump positions"}),
    byName);

}  // namespace
}  // namespace rf::test
