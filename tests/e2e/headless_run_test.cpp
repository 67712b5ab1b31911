// The built program, run the way players, scripts and CI run it: headless, on a temporary data
// folder, with the real assets (or a damaged copy of them).

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/store/sqlite_store.h"
#include "support/engine_fixture.h"
#include "support/program_run.h"


namespace rf {
namespace {

namespace fs = std::filesystem;

using test::finishProgram;
using test::readFile;
using test::RunResult;
using test::spawnProgram;

// Each run is a process of its own, so runs within a test share nothing but the files under
// data(). The three temporary folders keep scripts and captured output, the save, and damaged
// assets apart.
class HeadlessRun : public ::testing::Test {
 protected:
  // Runs ragflip with the given arguments (--headless, the data folder and a seed added).
  RunResult ragflip(std::vector<std::string> args) {
    // The common arguments go in front: {"--frames", "1"} becomes --headless, --data-dir, --seed
    // 7, then --frames 1. The call waits for the program to end, so the arguments must bound the
    // run with --frames or a script, or make it be refused.
    args.insert(args.begin(), {"--headless", "--data-dir", data().string(), "--seed", "7"});
    return finishProgram(spawnProgram(RAGFLIP_BINARY, args, io_.path()), io_.path());
  }
  // A subfolder that the fixture does not create, so a test begins without a save and can return
  // to that state with remove_all(data()).
  fs::path data() const { return data_.path() / "save"; }
  // The same file is overwritten on each call, so a test can hold only one script at a time. The
  // earlier run must have ended before the next script is written.
  fs::path script(const std::string& text) {
    fs::path p = io_.path() / "script.txt";
    std::ofstream(p) << text;
    return p;
  }
  // A copy of the real assets that a test may damage.
  fs::path assetsCopy() {
    // Call this once in a test: fs::copy without an overwrite option throws when a file is already
    // there.
    fs::path p = assets_.path() / "assets";
    fs::copy(RAGFLIP_ASSETS_DIR, p, fs::copy_options::recursive);
    return p;
  }
  // The value stored under `key`, or nullopt.
  std::optional<int> stored(const std::string& key) { return test::storedValue(data(), key); }

  test::TempDir io_, data_, assets_;
};

TEST_F(HeadlessRun, AFirstRunLeavesTheFirstRunKeysForTheSqliteClient) {
  RunResult r = ragflip({"--screen", "1300x720", "--frames", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(fs::exists(data() / "settings.db"));

  // The checks above have run by now, so a machine without the client skips only the reading of
  // the file from outside.
  if (std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no sqlite3 command line client";
  const fs::path db = data() / "settings.db";
  pid_t pid = spawnProgram("sqlite3",
                    {db.string(),
                     "select key, value from settings where key in "
                     "('firstTimeInTheGame', 'graphicQuality') order by key"},
                    io_.path());
  RunResult q = finishProgram(pid, io_.path());
  ASSERT_EQ(q.exitCode, 0) << q.err;
  // The client prints key|value lines, and the query's ordering makes their sequence fixed.
  // Quality 1 belongs to the 1300 pixel width given above.
  EXPECT_EQ(q.out, "firstTimeInTheGame|1\ngraphicQuality|1\n");
}

TEST_F(HeadlessRun, TheFirstRunQualityFollowsTheScreenWidth) {
  struct Case {
    const char* screen;
    // The limit lies between the two widths: 1299 still gives 0 and 1300 is the first to give 1.
    int quality;
  } cases[] = {{"1299x720", 0}, {"1300x720", 1}};
  for (const Case& c : cases) {
    // Without this the second width would meet the save of the first and would no longer be a
    // first run.
    fs::remove_all(data());
    RunResult r = ragflip({"--screen", c.screen, "--frames", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(stored("graphicQuality"), c.quality) << c.screen;
    EXPECT_EQ(stored("firstTimeInTheGame"), 1) << c.screen;
  }
}

TEST_F(HeadlessRun, DumpPrintsOneJsonLineOfTheDesignedShape) {
  // A returning player's save: a first run leaves the menu for the tutorial at once.
  {
    fs::create_directories(data());
    // The store lives only inside this block, so it is closed before the program opens the same
    // file.
    engine::StoreOpenResult opened = engine::openSettingsStore(data());
    ASSERT_EQ(opened.outcome, engine::StoreOpenResult::Outcome::opened) << opened.notice;
    opened.store->setInts({{"firstTimeInTheGame", 1}, {"jumpHelpCompleted", 1}});
  }
  RunResult r = ragflip({"--screen", "1300x720", "--script",
                         script("frames 3\n# a look at the menu\ndump\n").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  // The first newline must also be the last character, which rules out a second line and a missing
  // line end alike.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "exactly one line on stdout";
  nlohmann::ordered_json d = nlohmann::ordered_json::parse(r.out);
  for (const char* key : {"scene", "frame", "timeScale", "state", "objects", "texts"})
    EXPECT_TRUE(d.contains(key)) << key;
  EXPECT_EQ(d["scene"], "menu");
  // Three frames from the script's first line. Its comment line takes no frame.
  EXPECT_EQ(d["frame"], 3);
  const auto& gm = d["state"]["globalManager"];
  EXPECT_TRUE(gm.contains("tzGameData")) << d["state"].dump();
  EXPECT_TRUE(gm.contains("currentLevel"));
  bool found = false;
  for (const auto& [path, o] : d["objects"].items())
    if (o.contains("globalManager")) {
      // The object is recognised by the component it carries, not by its path, so the scene may
      // rename or move it.
      found = true;
      EXPECT_TRUE(o.contains("active") && o.contains("position") && o.contains("euler"));
    }
  EXPECT_TRUE(found) << "the object carrying globalManager is listed";
}

// A frame lasts 1/fps s of game time: 30 frames at 30 a second take the dropped ragdoll down
// to the platform, 30 at the default 60 leave it half way; --fps and a script's `fps` agree.
TEST_F(HeadlessRun, AFrameLastsOneOverTheFrameRate) {
  // Runs the drop scene from an empty data folder and returns the pelvis's height at the dump. The
  // frame number is checked on the way, so a wrong count is not mistaken for wrong physics.
  auto pelvisAfter = [&](std::vector<std::string> args, const std::string& text,
                         int expectedFrame) {
    fs::remove_all(data());
    args.insert(args.end(), {"--scene", "lab_ragdoll_drop", "--script", script(text).string()});
    RunResult r = ragflip(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    nlohmann::ordered_json d = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(d["frame"], expectedFrame) << text;
    return d["objects"]["ragdoll/ragArmature/ragPelvis"]["position"][1].get<float>();
  };
  // 30 frames at the default 60 a second are 0.5 s. The next line's 30 frames at 30 a second are a
  // full second, so the same frame count must give a lower body.
  EXPECT_GT(pelvisAfter({}, "frames 30\ndump\n", 30), 3.0f) << "half a second: still falling";
  EXPECT_LT(pelvisAfter({}, "fps 30\nframes 30\ndump\n", 30), 1.0f) << "a second: down";
  EXPECT_LT(pelvisAfter({"--fps", "30"}, "seconds 1\ndump\n", 30), 1.0f);
  // "seconds 1" is turned into frames by the rate: 30 of them in the line above, 144 here, and the
  // body is down in both.
  EXPECT_LT(pelvisAfter({"--fps", "144"}, "seconds 1\ndump\n", 144), 1.0f);
}

TEST_F(HeadlessRun, BadContentNamesFileAndPlaceAndExitsWith2) {
  // The first text is not valid JSON, so its place is a line and a column. The second parses but
  // names an unknown type, so its place is a path into the document.
  struct Case {
    const char* scene;
    const char* message;
  } cases[] = {
      {"{\"objects\": [\n  {\"name\": \"x\",}\n]}\n", "ragflip: scenes/menu.json: line 2, column"},
      {R"({"objects": [{"name": "x", "components": [{"type": "noSuchComponent"}]}]})",
       "ragflip: scenes/menu.json: /objects/0/components/0/type: unknown component type"},
  };
  const fs::path assets = assetsCopy();
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the program starts.
    std::ofstream(assets / "scenes/menu.json") << c.scene;
    RunResult r = ragflip({"--assets", assets.string(), "--frames", "1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Content that once crashed the game or ended it as an internal error.
TEST_F(HeadlessRun, ContentThatCrashedIsRefusedWithItsPlace) {
  // The columns follow from the limit of 256 levels. In the bracket case 30 characters open three
  // levels, so the 254th bracket is level 257, at column 30 + 254 = 284. In the chain 12
  // characters open two levels and each link adds 24 characters and two levels: after 127 links
  // the depth is 256 at column 12 + 127 × 24 = 3060, and the next brace, at 3061, is one too deep.
  struct Case {
    const char* what;
    std::string prefab;  // prefabs/loop.json, when not empty
    std::string scene;   // scenes/menu.json
    std::string message;
  } cases[] = {
      {"a prefab that includes itself", R"({"name":"loop","children":[{"prefab":"loop"}]})",
       R"({"objects":[{"prefab":"loop"}]})",
       "ragflip: prefabs/loop.json: /children/0/prefab: prefab 'loop' includes itself"},
      {"deep nesting followed by a key", "",
       R"({"objects":[{"name":"a","tag":)" + repeated("[", 10000) + repeated("]", 10000) +
           R"(,"active":true}]})",
       "ragflip: scenes/menu.json: line 1, column 284: values nested deeper than 256 levels"},
      {"a chain of 50000 children", "",
       R"({"objects":[)" + repeated(R"({"name":"n","children":[)", 49999) + R"({"name":"n"})" +
           repeated("]}", 49999) + "]}",
       "ragflip: scenes/menu.json: line 1, column 3061: values nested deeper than 256 levels"},
      {"a number beyond double range", "",
       R"({"objects":[{"name":"a","transform":{"position":[0,1e400,0]}}]})",
       "ragflip: scenes/menu.json: line 1, column 52: the number 1e400 is too large"},
  };
  const fs::path assets = assetsCopy();
  for (const Case& c : cases) {
    // Only the first case writes the prefab. It stays in the copy afterwards, but the later scenes
    // do not refer to it.
    if (!c.prefab.empty()) std::ofstream(assets / "prefabs/loop.json") << c.prefab;
    std::ofstream(assets / "scenes/menu.json") << c.scene;
    RunResult r = ragflip({"--assets", assets.string(), "--frames", "1"});
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST_F(HeadlessRun, EverySceneOfTheBuildOrderIsCheckedWhicheverSceneStarts) {
  const fs::path assets = assetsCopy();
  // The run starts in the menu, which is intact, so only a check of the whole list can find
  // level9. The place /scenes/1 counts from zero.
  std::ofstream(assets / "scenes/build.json") << R"({"scenes": ["menu", "level9"]})";
  RunResult r = ragflip({"--assets", assets.string(), "--scene", "menu", "--frames", "1"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("ragflip: scenes/build.json: /scenes/1: scene 'level9': scenes/level9.json"),
            std::string::npos)
      << r.err;
  // Holds only if the content is checked before the save is opened.
  EXPECT_FALSE(fs::exists(data() / "settings.db")) << "nothing was written by a refused run";
}

TEST_F(HeadlessRun, BadArgumentsAndScriptsStopBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--screen", "0x720"}, "ragflip: --screen 0x720: width and height"},
      {{"--frames", "1", "--scene", "nowhere"}, "ragflip: --scene nowhere: no scene"},
      {{"--script", script("frames 2\nfly away\n").string()},
       "script.txt: line 2: unknown command 'fly'"},
      {{"--script", (io_.path() / "missing.txt").string()}, "missing.txt: cannot be read"},
      {{"--assets", (io_.path() / "nowhere").string()}, "nowhere: not a folder"},
  };
  for (const Case& c : cases) {
    RunResult r = ragflip(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The message belongs on stderr. Stdout stays empty, so a script reading dumps never meets an
    // error text there.
    EXPECT_TRUE(r.out.empty());
  }
  // All the cases share one data folder, so this single check after the loop covers every refused
  // run.
  EXPECT_FALSE(fs::exists(data() / "settings.db")) << "nothing was written by a refused run";
}

TEST_F(HeadlessRun, ADamagedSaveIsMovedAsideAndTheGameStartsFresh) {
  fs::create_directories(data());
  std::ofstream(data() / "settings.db") << "this is not a database, but it is someone's save";
  RunResult r = ragflip({"--screen", "1300x720", "--frames", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  int aside = 0;
  // rfind with position 0 matches only at the start of the name, so whatever follows "damaged-" is
  // left open.
  for (const auto& e : fs::directory_iterator(data()))
    if (e.path().filename().string().rfind("settings.db.damaged-", 0) == 0) {
      ++aside;
      // The player's bytes must survive unchanged under the new name.
      EXPECT_EQ(readFile(e.path()), "this is not a database, but it is someone's save");
    }
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(stored("firstTimeInTheGame"), 1) << "the fresh save went through the first run";
}

TEST_F(HeadlessRun, PlayRunsInRealTimeUntilTerminatedAndFoldsTheJournal) {
  // Written out by hand because ragflip() waits for the end, and this run, with no --frames or
  // script, goes on until the signal.
  std::vector<std::string> args{"--headless", "--data-dir", data().string(), "--seed", "7"};
  pid_t pid = spawnProgram(RAGFLIP_BINARY, args, io_.path());
  ASSERT_GT(pid, 0);
  // Wait for the start-up load's first write, then end the run as a service manager would.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls every 20 ms and gives up after 20 s, so a start that never writes its first key cannot
  // hang the test here.
  while (!stored("firstTimeInTheGame") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, SIGTERM);
  RunResult r = finishProgram(pid, io_.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const fs::path wal = data() / "settings.db-wal";
  // SQLite may remove the journal when the last connection closes or leave it empty after a
  // checkpoint. Either means the data is in the main file.
  EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0) << "checkpointed at exit";
}

// The same seed, stored progress and script give the same dumps, byte for byte, in a fresh
// process each time: the lab scenes put physics (a falling, landing ragdoll) and animation
// (states and blends) through the frames the dumps look at; the menu reads the stored progress.
class DeterministicRun : public HeadlessRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeterministicRun, TwoRunsPrintTheSameDumps) {
  // Stored progress: a first run's keys, then some of a player's.
  ASSERT_EQ(ragflip({"--frames", "1"}).exitCode, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data() / "settings.db").c_str(), &db), SQLITE_OK);
  // "Or replace" lets these values win over any that the first run has already stored under the
  // same keys.
  ASSERT_EQ(sqlite3_exec(db,
                         "insert or replace into settings(key, value) values ('coinCount', 340), "
                         "('jumpPower', 3), ('flipSpeed', 2), ('levelUnlocked1', 1), "
                         "('currentCloth', 1), ('stats_jumps', 17)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closing before the copy matters: with the last connection gone, SQLite has folded its journal
  // into the file, so the snapshot is complete.
  sqlite3_close(db);
  const fs::path stored = io_.path() / "stored";
  fs::copy(data(), stored, fs::copy_options::recursive);

  const fs::path steps =
      script("frames 1\ndump\nframes 20\ndump\nseconds 0.75\ndump\nseconds 2\ndump\n");
  std::string first;
  for (int run = 0; run < 2; ++run) {
    // A run may write to its save, so each one starts again from the snapshot. Otherwise the
    // second would read what the first left.
    fs::remove_all(data());
    fs::copy(stored, data(), fs::copy_options::recursive);
    RunResult r = ragflip({"--scene", GetParam(), "--script", steps.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One line for each of the script's four dumps. Without this, two equally short outputs would
    // pass as the same.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;
    if (run == 0) {
      first = r.out;
      std::istringstream lines(r.out);
      std::string a, b;
      std::getline(lines, a);
      while (std::getline(lines, b) && lines.peek() != EOF) {
      }
      // Here db is the last dump. It hides the closed connection of the same name further out.
      const auto da = nlohmann::ordered_json::parse(a), db = nlohmann::ordered_json::parse(b);
      if (std::string_view(GetParam()) == "menu") {
        // Only the menu's globalManager reads the store; the labs run beside it.
        EXPECT_EQ(da["state"]["globalManager"]["tzGameData"]["stats"]["coinCount"], 340)
            << "the stored progress was read";
      } else {
        // Not four copies of a still scene: the first and the last dump differ.
        EXPECT_NE(da["objects"], db["objects"]);
      }
    } else {
      // Compared as text, so the order of keys and the way numbers are printed must repeat too,
      // not just the parsed values.
      EXPECT_EQ(r.out, first);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LabScenes, DeterministicRun,
                         ::testing::Values("lab_ragdoll_drop", "lab_animation", "menu"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           // The scene's name becomes part of the test's name, so a scene added
                           // above must be named with letters, digits and underscores only.
                           return std::string(i.param);
                         });

}  // namespace
}  // namespace rf
