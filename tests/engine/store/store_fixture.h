#pragma once
// Byte-level file helpers, a second, raw SQLite connection for looking at the save file the
// way another program would, and a child process for faults that belong to a whole process (a
// file size limit that stands in for a full disk, an account without privileges). Each test
// takes its data directory from TempDir.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace rf::engine::testing {

namespace fs = std::filesystem;

using rf::test::TempDir;

inline std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in dir whose name starts with prefix, sorted.
inline std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_busy_timeout(db_, 2000);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (err ? err : "?");
    }
    sqlite3_free(err);
  }

  // The first column of the first row, as text; nothing when there is no row.
  std::optional<std::string> text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::string> out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(stmt);
    return out;
  }

  std::optional<int64_t> value(const std::string& key) {
    auto t = text("SELECT value FROM settings WHERE key = '" + key + "'");
    if (!t) return std::nullopt;
    return std::stoll(*t);
  }

 private:
  sqlite3* db_ = nullptr;
};

struct ChildRun {
  int exitCode = -1;   // -1: killed by a signal
  std::string result;  // what the body put in its string
  std::string log;     // the child's standard error
};

// Runs body(std::string& result) in a forked child and waits for it. Nothing the child does to
// its own process (limits, identity, signals) reaches the test; the test asserts on what comes
// back. The body's output must stay small (both pipes are read after each other).
template <class Body>
ChildRun runInChild(Body body) {
  int res[2], err[2];
  ChildRun run;
  if (pipe(res) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(res[0]);
    close(err[0]);
    dup2(err[1], 2);
    std::string out;
    int code = 0;
    try {
      body(out);
    } catch (const std::exception& e) {
      out += std::string("exception: ") + e.what();
      code = 9;
    }
    for (std::size_t at = 0; at < out.size();) {
      const ssize_t n = write(res[1], out.data() + at, out.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    _exit(code);
  }
  close(res[1]);
  close(err[1]);
  auto drain = [](int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) text.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
  };
  run.result = drain(res[0]);
  run.log = drain(err[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  return run;
}

// The account the unprivileged cases run as when the tests run as root, which reads and writes
// whatever the mode bits say.
constexpr uid_t kNobody = 65534;

// Hands `tree` (and everything under it) to the account a child will drop to; nothing to do
// when the tests do not run as root.
inline void giveToUnprivileged(const fs::path& tree) {
  if (geteuid() != 0) return;
  auto give = [](const fs::path& p) {
    if (lchown(p.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown " << p;
  };
  give(tree);
  for (const auto& e : fs::recursive_directory_iterator(tree)) give(e.path());
}

// In a child: gives up root, so that mode bits bind as they do for a player. A child that
// cannot (a container without the capability) ends with kCannotDropPrivileges.
constexpr int kCannotDropPrivileges = 8;
inline void dropPrivileges() {
  if (geteuid() != 0) return;
  if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kCannotDropPrivileges);
}

// In a child: no regular file may grow past `bytes`, and a write that would gets an error
// instead of SIGXFSZ. This is how a full disk looks to SQLite (a write that fails), without
// root or a file system of its own; a file already larger can still be read.
inline void limitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = std::min(bytes, limit.rlim_max);
  setrlimit(RLIMIT_FSIZE, &limit);
}

inline void liftFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace rf::engine::testing
