#include "engine/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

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

#include "engine/store/file_ops.h"
#include "engine/store/memory_store.h"

namespace rf::engine {

namespace fs = std::filesystem;

namespace {

// IF NOT EXISTS inside BEGIN IMMEDIATE: a tool that made the table meanwhile is not an error.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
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
  int code = SQLITE_OK;  // SQLite's result code, when SQLite gave one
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
  return {classify(rc), db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
}

// Failures of the file or its companions rather than of their content or of another
// connection: the ones another way of opening may get past.
bool isFileLevel(int rc) {
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
      return true;
    default:
      return false;
  }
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

fs::path withSuffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

struct MoveResult {
  fs::path movedTo;   // empty when the main file could not be moved
  std::string error;  // non-empty when the main file or a companion could not be moved
};

// Moves settings.db and its companions to the first free settings.db.damaged-<time>[-N].
MoveResult moveAside(const fs::path& file) {
  const std::string stamp = fileTimestamp();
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

void removeWithCompanions(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  for (const char* c : kCompanions) fs::remove(withSuffix(file, c), ec);
}


// Makes a new, empty save at `file`: built under a temporary name, with its table and in WAL
// mode, then renamed into place, so settings.db either does not exist or is a whole database.
// (SQLite creates its file empty and writes the first page later: a kill in between would leave
// a 0-byte settings.db, which the next start has to take for a damaged file.) The temporary
// name is only ever used under the folder's lock, so one left by a kill is simply replaced.
Problem createFresh(const fs::path& file) {
  const fs::path tmp = withSuffix(file, ".new");
  removeWithCompanions(tmp);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  Problem problem;
  // The table goes in through a rollback journal and lands in the main file; only then does the
  // file switch to WAL, so nothing of it is left in a journal that would not follow the rename.
  if (rc == SQLITE_OK) {
    exec(db, "PRAGMA synchronous=FULL", problem) && exec(db, kCreateTable, problem) &&
        exec(db, "PRAGMA journal_mode=WAL", problem);
  } else if (faccessat(AT_FDCWD, file.parent_path().c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    // SQLite only says it could not open the file; the folder is what refuses it.
    problem = {Failure::unavailable,
               "the folder cannot be written: " + std::string(std::strerror(errno)), rc};
  } else {
    problem = problemFrom(db, rc);
  }
  sqlite3_close(db);
  if (problem.failure == Failure::none) {
    for (const char* c : kCompanions) {
      std::error_code ec;
      fs::remove(withSuffix(tmp, c), ec);
    }
    const int err = renameNoReplace(tmp, file);
    if (err == 0) {
      syncFolder(file.parent_path());
      return problem;
    }
    // EEXIST: a file appeared meanwhile (a program that does not take the lock); it is opened.
    if (err != EEXIST) problem = {Failure::unavailable, std::strerror(err)};
  }
  removeWithCompanions(tmp);
  // Whatever went wrong, the folder holds no save the game made: nothing here is damaged.
  if (problem.failure == Failure::damaged) problem.failure = Failure::unavailable;
  return problem;
}

// A file: URI for SQLite's immutable mode; the characters a URI gives meaning to are escaped.
std::string immutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (const char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Why a save that opened read-only cannot be written, in the player's words.
std::string readOnlyReason(const fs::path& file) {
  if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
    return "the save file " + file.string() + " cannot be written (" + std::strerror(errno) + ")";
  }
  const fs::path dir = file.parent_path();
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0) {
    return "the save folder " + dir.string() + " cannot be written (" + std::strerror(errno) + ")";
  }
  return "the save file " + file.string() + " cannot be written";
}

bool stepDone(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE;
}

}  // namespace

// Everything that needs the private constructor and the raw connection during open.
struct StoreOpener {
  struct Opened {
    std::unique_ptr<SqliteSettingsStore> store;
    Problem problem;
    bool readOnly = false;
  };

  // How a connection reaches the file. `shared` is the normal way: other programs may read the
  // save while the game runs. `alone` keeps the journal's index in this process's memory
  // (locking_mode=EXCLUSIVE before the first read), for a folder that can hold no
  // shared-memory file, such as a full disk. `frozen` reads the main file as it is, with no
  // journal and no lock (immutable=1), for a save that nothing may be written beside.
  enum class Access { shared, alone, frozen };

  static Opened open(const fs::path& file, FolderLock& lock) {
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) {
      return {nullptr, {Failure::damaged, "the file is empty"}};
    }
    Opened shared = attempt(file, Access::shared, lock);
    if (shared.store || shared.problem.failure != Failure::unavailable ||
        !isFileLevel(shared.problem.code)) {
      return shared;
    }
    Opened alone = attempt(file, Access::alone, lock);
    if (alone.store) {
      if (!alone.readOnly) {
        std::cerr << "settings store: " << file.string() << " cannot be shared ("
                  << shared.problem.reason << "); it is open for this game alone\n";
      }
      return alone;
    }
    if (alone.problem.failure == Failure::damaged) return alone;
    Opened frozen = attempt(file, Access::frozen, lock);
    if (frozen.store) return frozen;
    // The first way's failure says best why the save could not be used.
    return shared;
  }

 private:
  static Opened attempt(const fs::path& file, Access access, FolderLock& lock) {
    Opened out;
    sqlite3* db = nullptr;
    // One connection, used from the main thread only.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    std::string name = file.string();
    if (access == Access::frozen) {
      flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
      name = immutableUri(file);
    }
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      out.problem = problemFrom(db, rc);
      sqlite3_close(db);
      return out;
    }
    // Closing the last connection normally folds the journal into the main file and deletes it:
    // done to a damaged file, that would write into it and throw away the player's journal.
    // Until the file is accepted, closing leaves both alone.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    SqliteSettingsStore::Statements sql;
    SqliteSettingsStore::Entries entries;
    if (access == Access::alone) exec(db, "PRAGMA locking_mode=EXCLUSIVE", out.problem);
    out.readOnly = sqlite3_db_readonly(db, "main") == 1;
    if (out.problem.failure == Failure::none && configure(db, sql, out.readOnly, out.problem)) {
      loadRows(db, entries, out.problem);
    }
    // The main file alone may be caught between two checkpoints: what it lacks is no proof of
    // damage, so nothing is moved aside on its word.
    if (access == Access::frozen && out.problem.failure == Failure::damaged) {
      out.problem.failure = Failure::unavailable;
    }
    const bool accepted = out.problem.failure == Failure::none;
    if (accepted && !out.readOnly) {
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      out.store.reset(new SqliteSettingsStore(db, sql, file, std::move(entries), std::move(lock)));
      return out;
    }
    finalize(sql);
    sqlite3_close(db);
    // A save that cannot be written is read once and closed; its changes live in memory.
    if (accepted) {
      out.store.reset(
          new SqliteSettingsStore(nullptr, {}, file, std::move(entries), std::move(lock)));
    }
    return out;
  }

  static void finalize(SqliteSettingsStore::Statements& sql) {
    for (sqlite3_stmt* s : {sql.upsert, sql.begin, sql.commit, sql.rollback}) sqlite3_finalize(s);
    sql = {};
  }

  // Nothing is written until the file is known to be a sound database with a usable table, so a
  // damaged file is moved aside exactly as it was found. A read-only connection is only checked.
  static bool configure(sqlite3* db, SqliteSettingsStore::Statements& sql, bool readOnly,
                        Problem& problem) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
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
      if (!prepare(db, kUpsert, sql.upsert, problem, Failure::damaged)) return false;
    }
    if (readOnly) return true;
    auto mode = queryTexts(db, "PRAGMA journal_mode=WAL", problem);
    if (!mode) return false;
    if (mode->empty() || (*mode)[0] != "wal") {
      // Still durable with synchronous=FULL, only slower per write.
      std::cerr << "settings store: WAL journal unavailable, using "
                << (mode->empty() ? "?" : (*mode)[0]) << "\n";
    }
    if (!exec(db, "PRAGMA synchronous=FULL", problem)) return false;
    sqlite3_wal_autocheckpoint(db, 0);
    if (!prepare(db, "BEGIN IMMEDIATE", sql.begin, problem, Failure::unavailable) ||
        !prepare(db, "COMMIT", sql.commit, problem, Failure::unavailable) ||
        !prepare(db, "ROLLBACK", sql.rollback, problem, Failure::unavailable)) {
      return false;
    }
    if (tableExists) return true;
    // A database without our table (made by a tool, or by a build that was killed before the
    // rename made files whole): the table is added in a transaction of its own.
    if (!stepDone(sql.begin) || !exec(db, kCreateTable, problem) || !stepDone(sql.commit)) {
      if (problem.failure == Failure::none) problem = problemFrom(db, sqlite3_errcode(db));
      if (sqlite3_get_autocommit(db) == 0) stepDone(sql.rollback);
      if (problem.failure == Failure::damaged) problem.failure = Failure::unavailable;
      return false;
    }
    return prepare(db, kUpsert, sql.upsert, problem, Failure::unavailable);
  }

  static bool prepare(sqlite3* db, const char* text, sqlite3_stmt*& stmt, Problem& problem,
                      Failure onError) {
    const int rc = sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc == SQLITE_OK) return true;
    problem = {(rc & 0xff) == SQLITE_ERROR ? onError : classify(rc), sqlite3_errmsg(db), rc};
    return false;
  }
};

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, Statements statements, fs::path file,
                                         Entries entries, FolderLock lock)
    : db_(db),
      sql_(statements),
      file_(std::move(file)),
      entries_(std::move(entries)),
      lock_(std::move(lock)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
  checkpoint();
  for (sqlite3_stmt* s : {sql_.upsert, sql_.begin, sql_.commit, sql_.rollback}) {
    sqlite3_finalize(s);
  }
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

SaveStatus SqliteSettingsStore::saveStatus() const {
  if (db_ == nullptr) return SaveStatus::readOnly;
  return pendingWrites_ > 0 ? SaveStatus::retrying : SaveStatus::saving;
}

void SqliteSettingsStore::setInt(std::string_view key, int value) {
  const IntSetting one{key, value};
  setInts(std::span<const IntSetting>(&one, 1));
}

void SqliteSettingsStore::setInts(std::span<const IntSetting> values) {
  const bool nothingWaiting = pendingWrites_ == 0;
  bool changed = false;
  for (const IntSetting& v : values) {
    auto it = entries_.find(v.key);
    if (it == entries_.end()) {
      entries_.emplace(std::string(v.key), Entry{v.value, true, false});
      ++pendingWrites_;
      changed = true;
      continue;
    }
    Entry& e = it->second;
    // Same value as in memory but not yet on disk: written all the same.
    if (e.usable && e.durable && e.value == v.value) continue;
    if (e.durable) ++pendingWrites_;
    e = Entry{v.value, true, false};
    changed = true;
  }
  if (changed) writePending(values, nothingWaiting);
}

void SqliteSettingsStore::writePending(std::span<const IntSetting> changed, bool onlyChanged) {
  if (db_ == nullptr || pendingWrites_ == 0) return;
  const int waiting = pendingWrites_;
  if (!writeTransaction(onlyChanged, changed)) return;
  if (onlyChanged) {
    for (const IntSetting& v : changed) entries_.find(v.key)->second.durable = true;
  } else {
    for (auto& [key, entry] : entries_) entry.durable = true;
    std::cerr << "settings store: saving again; the " << waiting
              << (waiting == 1 ? " change" : " changes") << " that waited in memory are in "
              << file_.string() << "\n";
  }
  pendingWrites_ = 0;
}

bool SqliteSettingsStore::writeTransaction(bool onlyChanged, std::span<const IntSetting> changed) {
  auto upsert = [&](std::string_view key, int value) {
    sqlite3_bind_text(sql_.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(sql_.upsert, 2, value);
    return stepDone(sql_.upsert);
  };
  bool ok = stepDone(sql_.begin);
  if (ok && onlyChanged) {
    for (const IntSetting& v : changed) {
      ok = ok && upsert(v.key, entries_.find(v.key)->second.value);
    }
  } else if (ok) {
    for (const auto& [key, entry] : entries_) {
      if (!entry.durable) ok = ok && upsert(key, entry.value);
    }
  }
  ok = ok && stepDone(sql_.commit);
  if (ok) return true;

  const std::string error = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) stepDone(sql_.rollback);
  std::cerr << "settings store: could not save ";
  if (changed.empty()) {
    std::cerr << "the changes waiting in memory";
  } else {
    for (std::size_t i = 0; i < changed.size(); ++i) {
      std::cerr << (i > 0 ? ", \"" : "\"") << changed[i].key << "\" = " << changed[i].value;
    }
  }
  std::cerr << " in " << file_.string() << ": " << error << " (" << pendingWrites_
            << (pendingWrites_ == 1 ? " change" : " changes")
            << " kept in memory, tried again with the next change and at the next scene load)\n";
  return false;
}

void SqliteSettingsStore::checkpoint() {
  if (db_ == nullptr) return;
  writePending({}, false);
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
    result.store = std::make_unique<MemorySettingsStore>(SaveStatus::memoryOnly);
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

  FolderLock lock = FolderLock::take(dataDir);
  if (lock.state() == FolderLock::State::heldByOther) {
    result.store = std::make_unique<MemorySettingsStore>(SaveStatus::memoryOnly);
    result.outcome = StoreOpenResult::Outcome::inUse;
    result.notice = "Another ragflip is already running on the save folder " + dataDir.string() +
                    (lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : "") +
                    ". Close it first, or start this one with another --data-dir.";
    return result;
  }

  // Opens settings.db, making it first when there is none.
  auto openOrCreate = [&]() -> StoreOpener::Opened {
    std::error_code ec;
    // Anything at that name, a dangling link included, is left for the open to judge.
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
      Problem made = createFresh(file);
      if (made.failure != Failure::none) {
        made.reason = "it could not be made: " + made.reason;
        return {nullptr, made};
      }
    }
    return StoreOpener::open(file, lock);
  };
  auto accept = [&](StoreOpener::Opened& opened) {
    result.store = std::move(opened.store);
    if (!opened.readOnly) return std::move(result);
    result.outcome = StoreOpenResult::Outcome::readOnly;
    std::string why = readOnlyReason(file);
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    result.notice = (result.notice.empty() ? "" : result.notice + " ") + why +
                    ". Your progress is shown, but changes made now will not be kept.";
    return std::move(result);
  };

  StoreOpener::Opened opened = openOrCreate();
  if (opened.store) return accept(opened);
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
  opened = openOrCreate();
  if (!opened.store) {
    return memoryOnly("A new save file could not be made (" + opened.problem.reason + ").");
  }
  if (opened.readOnly) return accept(opened);
  result.store = std::move(opened.store);
  result.outcome = StoreOpenResult::Outcome::damagedMovedAside;
  return result;
}

}  // namespace rf::engine
