/*
 * Starts a child process with its output sent to two files in a directory, then waits for it and
 * reads those files back. spawnProgram and finishProgram must get the same directory, because the
 * file names are fixed in both. dumpsIn picks the JSON lines out of the text so collected, while
 * storedValue opens the SQLite file itself and needs no finished run.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace rf::test {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& dir) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, so `all` must be complete before this loop and
  // outlive the spawn call.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

std::vector<nlohmann::json> dumpsIn(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() == '{') v.push_back(nlohmann::json::parse(line));
  return v;
}

RunResult finishProgram(pid_t pid, const std::filesystem::path& dir) {
  RunResult r;
  int status = 0;
  // A pid of -1 must not reach waitpid, where it would mean any child; exitCode then keeps its -1,
  // as it does after a signal.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    r.exitCode = WEXITSTATUS(status);
  r.out = readFile(dir / "stdout");
  r.err = readFile(dir / "stderr");
  return r;
}

std::optional<int> storedValue(const std::filesystem::path& dataDir, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<int> v;
  if (sqlite3_open_v2((dataDir / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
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

}  // namespace rf::test
