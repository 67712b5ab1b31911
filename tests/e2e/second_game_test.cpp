// Two games on one save folder, as a player who starts the game twice gets them: the second one
// says that the game is already running and stops, without touching the save; the first plays on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_fixture.h"

// Real processes of the built program are started and judged from outside, by exit code, captured
// standard error and the settings database. `start` returns while its child still runs, and
// `finish` blocks until that child ends and then reads what it wrote. The order matters: the first
// game must have saved before the second starts, and must have been waited for before the third
// does.
extern char** environ;

namespace rf {
namespace {

namespace fs = std::filesystem;

// Holds no ownership: the child has to be passed to `finish` to be reaped. A `pid` of -1 means
// that nothing was started.
struct Game {
  pid_t pid = -1;
  fs::path io;  // its stdout and stderr
};

Game start(const fs::path& dataDir, const fs::path& io, std::vector<std::string> more) {
  std::vector<std::string> all{RAGFLIP_BINARY,   "--headless", "--data-dir",
                               dataDir.string(), "--seed",     "3"};
  all.insert(all.end(), more.begin(), more.end());
  // These pointers lead into the strings of `all`, which must stay unchanged until the spawn; the
  // list ends with a null pointer.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  fs::create_directories(io);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string out = (io / "stdout").string(), err = (io / "stderr").string();
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Game g{-1, io};
  // After a failed spawn the pid's value is unspecified, so it is set back to -1 for the callers'
  // checks.
  if (posix_spawn(&g.pid, RAGFLIP_BINARY, &fa, nullptr, argv.data(), environ) != 0) g.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return g;
}

// Waits for the game to end; its exit code (-1 for a signal) and its standard error.
std::pair<int, std::string> finish(const Game& g) {
  int status = 0;
  int code = -1;
  // Without the `pid > 0` test, -1 would make waitpid wait for any child.
  if (g.pid > 0 && waitpid(g.pid, &status, 0) == g.pid && WIFEXITED(status))
    code = WEXITSTATUS(status);
  std::ifstream in(g.io / "stderr");
  std::stringstream ss;
  ss << in.rdbuf();
  return {code, ss.str()};
}

// Opens read-only, so polling never creates the database itself. A missing file or table gives
// false, since `st` then stays null.
bool hasFirstRunKeys(const fs::path& db) {
  sqlite3* h = nullptr;
  bool found = false;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select value from settings where key = 'firstTimeInTheGame'", -1, &st,
                       nullptr);
    found = st != nullptr && sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return found;
}

TEST(SecondGame, SaysTheGameIsAlreadyRunningAndStopsWhileTheFirstPlaysOn) {
  test::TempDir tmp;
  const fs::path data = tmp.path() / "save";
  Game first = start(data, tmp.path() / "first", {});
  ASSERT_GT(first.pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!hasFirstRunKeys(data / "settings.db") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The loop also ends at the deadline, so the key is looked up once more.
  ASSERT_TRUE(hasFirstRunKeys(data / "settings.db")) << "the first game never saved";

  const auto [code, err] = finish(start(data, tmp.path() / "second", {"--frames", "5"}));
  EXPECT_EQ(code, 2) << err;
  EXPECT_NE(err.find("already running on the save folder " + data.string()), std::string::npos)
      << err;
  EXPECT_NE(err.find("(process " + std::to_string(first.pid) + ")"), std::string::npos) << err;

  // WNOHANG gives 0 only while the child is still running.
  EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first game is still playing";
  kill(first.pid, SIGTERM);
  const auto [firstCode, firstErr] = finish(first);
  // Death by the signal itself would give -1, so 0 means the game ended by a normal exit.
  EXPECT_EQ(firstCode, 0) << firstErr;
  EXPECT_EQ(firstErr.find("will not be saved"), std::string::npos) << firstErr;

  // With the first one gone, the folder is free again.
  const auto [thirdCode, thirdErr] = finish(start(data, tmp.path() / "third", {"--frames", "2"}));
  EXPECT_EQ(thirdCode, 0) << thirdErr;
  EXPECT_EQ(thirdErr.find("already running"), std::string::npos) << thirdErr;
}

}  // namespace
}  // namespace rf
