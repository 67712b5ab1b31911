#pragma once
// What the kill tests share: the mixing function their random choices come from, the save read
// as another program reads it after a kill, their common options and their scratch folder.
// Header only: each kill test is a program of its own.

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace rf::killtest {

namespace fs = std::filesystem;
using Values = std::map<std::string, int64_t>;

inline uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The save as a reader finds it: whether SQLite's integrity check passed, whether every row
// could be read, the rows, and what went wrong.
struct Checked {
  bool readable = false;
  bool intact = false;
  Values values;
  std::string error;
};

// Reads the file leaving the journal as the kill left it. Read-write (as the game's next start
// opens it) takes care that closing folds nothing into the main file.
inline Checked readSave(const fs::path& file, bool readWrite) {
  Checked out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, readWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                      nullptr) != SQLITE_OK) {
    out.error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  if (readWrite) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out.intact = t != nullptr && std::strcmp(t, "ok") == 0;
    if (!out.intact) out.error = t != nullptr ? t : "?";
  } else {
    out.error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      out.values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
          sqlite3_column_int64(stmt, 1);
    }
    out.readable = rc == SQLITE_DONE;
    if (!out.readable) out.error = sqlite3_errmsg(db);
  } else if (out.error.empty()) {
    out.error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// The options every kill test takes: --kills N, --max-delay-ms MS, --seed S, --dir DIR. `extra`
// is offered each other option with its value first and says whether it took it.
struct Options {
  int kills = 0;
  int maxDelayMs = 0;
  uint64_t seed =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  fs::path dir;  // empty: a scratch folder of the test's own
};

// The reason the arguments are refused, or empty.
template <class Extra>
std::string parseOptions(int argc, char** argv, Options& o, Extra extra) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return "no value after " + a;
    const char* v = argv[++i];
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    const bool number = end != v && *end == '\0';
    if (a == "--kills" && number && n >= 1 && n <= 1000000) {
      o.kills = static_cast<int>(n);
    } else if (a == "--max-delay-ms" && number && n >= 1 && n <= 60000) {
      o.maxDelayMs = static_cast<int>(n);
    } else if (a == "--seed" && number) {
      o.seed = n;
    } else if (a == "--dir") {
      o.dir = v;
    } else if (!extra(a, v)) {
      return "bad argument " + a + " " + v;
    }
  }
  return "";
}

// A new folder under $TMPDIR (else /tmp) named PREFIX-XXXXXX; empty when none could be made.
inline fs::path scratchFolder(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      (fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / (std::string(prefix) + "-XXXXXX"))
          .string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace rf::killtest
