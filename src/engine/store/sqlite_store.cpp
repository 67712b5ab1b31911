#include "engine/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/store/memory_store.h"

namespace rf::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
// Long enough to ride out a tool reading the file; only another process can make us wait at all.
constexpr int kBusyTimeoutMs = 500;
// The companions SQLite keeps beside a database. A stale -wal or -journal left beside a fresh
// file would be replayed into it, so they move with the damaged file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

enum class Failure { none, damaged, unavailable };

struct Problem {
  Failure failure = Failure::none;
  std::string reason;
};

Failure classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Failure::damaged;
    default:
      return Failure::unavailable;
  }
}

Problem problemFrom(sqlite3* db, int rc) {
  return {classify(rc), db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs a statement that yields at most a few text rows and returns the first column of each.
std::optional<std::vector<std::string>> queryTexts(sqlite3* db, const char* sql, Problem& problem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  std::vector<std::string> rows;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
  }
  if (rc != SQLITE_DONE) problem = problemFrom(db, rc);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

bool exec(sqlite3* db, const char* sql, Problem& problem) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) problem = problemFrom(db, rc);
  return rc == SQLITE_OK;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// SQLite's column affinity rules, reduced to the two answers the table needs.
bool hasIntegerAffinity(const std::string& declared) {
  return upper(declared).find("INT") != std::string::npos;
}
bool hasTextAffinity(const std::string& declared) {
  const std::string t = upper(declared);
  if (t.find("INT") != std::string::npos) return false;
  return t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
         t.find("TEXT") != std::string::npos;
}

// Checks that an existing settings table can take our reads and upserts: text keys as the one
// primary key, integer values, and no other column that an insert of (key, value) would violate.
// Returns the reason it cannot, or nothing when it can.
std::optional<std::string> unusableTableReason(sqlite3* db, Problem& problem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &stmt, nullptr);
  bool keyOk = false;
  bool valueOk = false;
  int primaryKeyColumns = 0;
  std::optional<std::string> reason;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) break;
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(stmt, col);
      return std::string(t != nullptr ? reinterpret_cast<const char*>(t) : "");
    };
    const std::string name = text(1);
    const std::string type = text(2);
    const bool notNull = sqlite3_column_int(stmt, 3) != 0;
    const bool hasDefault = sqlite3_column_type(stmt, 4) != SQLITE_NULL;
    const int pk = sqlite3_column_int(stmt, 5);
    if (pk > 0) ++primaryKeyColumns;
    if (sqlite3_stricmp(name.c_str(), "key") == 0) {
      keyOk = pk == 1 && hasTextAffinity(type);
    } else if (sqlite3_stricmp(name.c_str(), "value") == 0) {
      valueOk = hasIntegerAffinity(type);
    } else if (notNull && !hasDefault && !reason) {
      reason = "column " + name + " of table settings needs a value the game does not write";
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    problem = problemFrom(db, rc);
    return std::nullopt;
  }
  if (!keyOk || primaryKeyColumns != 1) return "table settings has no text primary key \"key\"";
  if (!valueOk) return "column value of table settings does not hold integers";
  return reason;
}

void loadRows(sqlite3* db, SqliteSettingsStore::Entries& entries, Problem& problem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) break;
    // A NULL or blob key cannot be one the game asks for; such rows are left alone.
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    SqliteSettingsStore::Entry entry;
    if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
      entry.usable = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
      entry.value = entry.usable ? static_cast<int>(v) : 0;
    } else {
      entry.usable = false;
    }
    entries.insert_or_assign(std::move(key), entry);
  }
  if (rc != SQLITE_DONE) problem = problemFrom(db, rc);
  sqlite3_finalize(stmt);
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

fs::path withSuffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // File systems without an atomic no-replace rename: only this process writes here.
  std::error_code ec;
  if (fs::exists(to, ec) || ec) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

struct MoveResult {
  fs::path movedTo;   // empty when the main file could not be moved
  std::string error;  // non-empty when the main file or a companion could not be moved
};

// Moves settings.db and its companions to the first free settings.db.damaged-<time>[-N].
MoveResult moveAside(const fs::path& file) {
  const std::string stamp = timestamp();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path target = file;
    target += ".damaged-" + stamp;
    if (attempt > 0) target += "-" + std::to_string(attempt);
    std::error_code ec;
    bool taken = false;
    for (const char* c : kCompanions) taken = taken || fs::exists(withSuffix(target, c), ec);
    if (taken) continue;
    const int err = renameNoReplace(file, target);
    if (err == EEXIST) continue;
    if (err != 0) return {{}, std::strerror(err)};
    for (const char* c : kCompanions) {
      const fs::path from = withSuffix(file, c);
      if (!fs::exists(from, ec)) continue;
      if (const int e = renameNoReplace(from, withSuffix(target, c)); e != 0) {
        return {target, from.filename().string() + " could not follow it: " + std::strerror(e)};
      }
    }
    return {target, {}};
  }
  return {{}, "no free name to move it to"};
}

}  // namespace

// Everything that needs the private constructor and the raw connection during open.
struct StoreOpener {
  struct Opened {
    std::unique_ptr<SqliteSettingsStore> store;
    Problem problem;
  };

  static Opened open(const fs::path& file) {
    Opened out;
    sqlite3* db = nullptr;
    // One connection, used from the main thread only.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      out.problem = problemFrom(db, rc);
      sqlite3_close(db);
      return out;
    }
    // Closing the last connection normally folds the journal into the main file and deletes it:
    // done to a damaged file, that would write into it and throw away the player's journal.
    // Until the file is accepted, closing leaves both alone.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* upsert = nullptr;
    SqliteSettingsStore::Entries entries;
    if (configure(db, upsert, out.problem)) loadRows(db, entries, out.problem);
    if (upsert != nullptr && out.problem.failure == Failure::none) {
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      out.store.reset(new SqliteSettingsStore(db, upsert, file, std::move(entries)));
      return out;
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    return out;
  }

 private:
  // Nothing is written until the file is known to be a sound database with a usable table, so a
  // damaged file is moved aside exactly as it was found.
  static bool configure(sqlite3* db, sqlite3_stmt*& upsert, Problem& problem) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
      problem = {Failure::unavailable, "the file is read-only"};
      return false;
    }
    // Reading the first page is where a file that is not a database shows itself.
    auto check = queryTexts(db, "PRAGMA quick_check", problem);
    if (!check) return false;
    if (check->empty() || (*check)[0] != "ok") {
      problem = {Failure::damaged, check->empty() ? "quick check gave no answer" : (*check)[0]};
      return false;
    }
    auto kind = queryTexts(
        db, "SELECT type FROM sqlite_master WHERE name = 'settings' COLLATE NOCASE", problem);
    if (!kind) return false;
    const bool tableExists = !kind->empty();
    if (tableExists) {
      if ((*kind)[0] != "table") {
        problem = {Failure::damaged, "settings is a " + (*kind)[0] + ", not a table"};
        return false;
      }
      auto reason = unusableTableReason(db, problem);
      if (problem.failure != Failure::none) return false;
      if (reason) {
        problem = {Failure::damaged, *reason};
        return false;
      }
      // The last word on whether the table takes our writes, still before anything is written.
      if (!prepareUpsert(db, upsert, problem, Failure::damaged)) return false;
    }
    auto mode = queryTexts(db, "PRAGMA journal_mode=WAL", problem);
    if (!mode) return false;
    if (mode->empty() || (*mode)[0] != "wal") {
      // Still durable with synchronous=FULL, only slower per write.
      std::cerr << "settings store: WAL journal unavailable, using "
                << (mode->empty() ? "?" : (*mode)[0]) << "\n";
    }
    if (!exec(db, "PRAGMA synchronous=FULL", problem)) return false;
    sqlite3_wal_autocheckpoint(db, 0);
    if (tableExists) return true;
    return exec(db, kCreateTable, problem) &&
           prepareUpsert(db, upsert, problem, Failure::unavailable);
  }

  static bool prepareUpsert(sqlite3* db, sqlite3_stmt*& upsert, Problem& problem, Failure onError) {
    const int rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc == SQLITE_OK) return true;
    problem = {(rc & 0xff) == SQLITE_ERROR ? onError : classify(rc), sqlite3_errmsg(db)};
    return false;
  }
};

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, sqlite3_stmt* upsert, fs::path file,
                                         Entries entries)
    : db_(db), upsert_(upsert), file_(std::move(file)), entries_(std::move(entries)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
  checkpoint();
  sqlite3_finalize(upsert_);
  sqlite3_close(db_);
}

int SqliteSettingsStore::getInt(std::string_view key, int defaultValue) {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.usable ? it->second.value : defaultValue;
}

bool SqliteSettingsStore::hasKey(std::string_view key) {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.usable;
}

void SqliteSettingsStore::setInt(std::string_view key, int value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    it = entries_.emplace(std::string(key), Entry{value, true, false}).first;
  } else {
    Entry& e = it->second;
    if (e.usable && e.durable && e.value == value) return;
    if (!e.durable) --pendingWrites_;
    e = Entry{value, true, false};
  }
  it->second.durable = write(key, value);
  if (!it->second.durable) ++pendingWrites_;
}

bool SqliteSettingsStore::write(std::string_view key, int value) {
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 2, value);
  const int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  if (rc == SQLITE_DONE) return true;
  std::cerr << "settings store: could not save \"" << key << "\" = " << value << " in "
            << file_.string() << ": " << sqlite3_errmsg(db_)
            << " (kept in memory, retried at the next scene load)\n";
  return false;
}

void SqliteSettingsStore::checkpoint() {
  if (pendingWrites_ > 0) {
    for (auto& [key, entry] : entries_) {
      if (entry.durable) continue;
      entry.durable = write(key, entry.value);
      if (entry.durable) --pendingWrites_;
    }
  }
  // TRUNCATE rather than PASSIVE: at a scene load or at exit nothing else is waiting on the
  // file, so the whole journal can be folded in and cut to zero bytes. The next session then
  // opens without replaying a long log, and the journal never holds more than one scene's
  // writes. If another process holds a read open, SQLite degrades this to a passive checkpoint
  // after the busy timeout, which loses nothing.
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
    std::cerr << "settings store: checkpoint of " << file_.string()
              << " failed: " << sqlite3_errmsg(db_) << "\n";
  }
}

StoreOpenResult openSettingsStore(const fs::path& dataDir) {
  StoreOpenResult result;
  const fs::path file = dataDir / "settings.db";
  auto memoryOnly = [&](const std::string& why) {
    result.store = std::make_unique<MemorySettingsStore>();
    result.outcome = StoreOpenResult::Outcome::memoryOnly;
    result.notice = (result.notice.empty() ? "" : result.notice + " ") + why +
                    " Progress made now will not be saved when the game closes.";
    return std::move(result);
  };

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    return memoryOnly("The save folder " + dataDir.string() + " could not be created (" +
                      ec.message() + ").");
  }

  StoreOpener::Opened opened = StoreOpener::open(file);
  if (opened.store) {
    result.store = std::move(opened.store);
    return result;
  }
  if (opened.problem.failure == Failure::unavailable) {
    return memoryOnly("The save file " + file.string() + " could not be opened (" +
                      opened.problem.reason + ").");
  }

  MoveResult moved = moveAside(file);
  if (moved.movedTo.empty()) {
    return memoryOnly("The save file " + file.string() + " is damaged (" + opened.problem.reason +
                      ") and could not be moved aside (" + moved.error +
                      "); it was left as it is.");
  }
  result.movedTo = moved.movedTo;
  result.notice = "The save file was damaged (" + opened.problem.reason + "). It was kept as " +
                  moved.movedTo.string() + " and the game starts from the beginning.";
  if (!moved.error.empty()) {
    // A journal left behind would be replayed into a fresh file, so none is made.
    return memoryOnly("But " + moved.error + ".");
  }
  opened = StoreOpener::open(file);
  if (!opened.store) {
    return memoryOnly("A new save file could not be made (" + opened.problem.reason + ").");
  }
  result.store = std::move(opened.store);
  result.outcome = StoreOpenResult::Outcome::damagedMovedAside;
  return result;
}

}  // namespace rf::engine
