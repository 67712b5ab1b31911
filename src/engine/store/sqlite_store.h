#pragma once
// The save file: DIR/settings.db, one row per key in settings(key TEXT PRIMARY KEY, value INTEGER
// NOT NULL), WAL journal with synchronous=FULL.
//
// Contract:
// - Every change is one transaction (BEGIN IMMEDIATE, so waiting for another connection goes
//   through the busy timeout rather than failing on a stale snapshot), committed and its
//   journal synced before the call returns: a setInt or setInts that returned survives a kill or
//   a power cut. setInts writes all its keys in that one transaction. A write of the value
//   already stored is skipped.
// - A write SQLite refuses (a full disk, an I/O error, a lock held past the busy timeout) is
//   logged to standard error with its keys; the new values stay in memory so play goes on,
//   saveStatus() turns to `retrying`, and every change still waiting is written again in the
//   transaction of the next change and at the next checkpoint(), all together. The file
//   therefore only ever holds the store as it was after some change: never a later change
//   without an earlier one.
// - Nothing is checkpointed automatically: the journal grows during play and is folded into the
//   main file only by checkpoint() (scene loads, exit) and by the destructor, so no write ever
//   pays for a checkpoint mid-frame.
// - Every row is read once at open; getInt and hasKey are answered from memory.
// - Rows the game does not know are kept. A row whose value is not an integer in 32-bit range
//   reads as absent but stays in the file until the game writes that key.
// - A save that can be read but not written (a read-only file or folder, an immutable file) is
//   read and its values shown; changes then live in memory only and saveStatus() is `readOnly`.
//   Read through SQLite's immutable mode (when the folder cannot hold the journal's shared-memory
//   file), a journal that was never folded into the main file is not seen.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/store/folder_lock.h"
#include "engine/store/key_hash.h"
#include "platform/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rf::engine {

class SqliteSettingsStore final : public rf::SettingsStore {
 public:
  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  using SettingsStore::setInts;
  int getInt(std::string_view key, int defaultValue = 0) override;
  void setInt(std::string_view key, int value) override;
  void setInts(std::span<const IntSetting> values) override;
  bool hasKey(std::string_view key) override;
  void checkpoint() override;
  SaveStatus saveStatus() const override;

  const std::filesystem::path& file() const { return file_; }
  // Changes held in memory only: refused by SQLite and not yet stored by a later retry, or made
  // to a read-only save.
  int pendingWrites() const { return pendingWrites_; }

  struct Entry {
    int value = 0;
    bool usable = true;   // false: the stored row holds something that is not a 32-bit integer
    bool durable = true;  // false: the value lives only in memory, its write failed
  };
  using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

 private:
  friend struct StoreOpener;
  struct Statements {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
  };
  // Takes ownership of an open, configured connection and its prepared statements; a null db
  // makes a read-only store of `entries`.
  SqliteSettingsStore(sqlite3* db, Statements statements, std::filesystem::path file,
                      Entries entries, FolderLock lock);

  // Writes every entry that is not durable in one transaction; `changed` are the values of the
  // call that made them pending, for the log. `onlyChanged`: nothing else was waiting, so only
  // their entries need writing (the common case; no walk over every key).
  void writePending(std::span<const IntSetting> changed, bool onlyChanged);
  bool writeTransaction(bool onlyChanged, std::span<const IntSetting> changed);

  sqlite3* db_;
  Statements sql_;
  std::filesystem::path file_;
  Entries entries_;
  FolderLock lock_;
  int pendingWrites_ = 0;
};

struct StoreOpenResult {
  enum class Outcome {
    opened,             // settings.db opened (created if new)
    damagedMovedAside,  // the old file was moved aside; a fresh settings.db is in use
    readOnly,           // settings.db was read but cannot be written; notice says so
    memoryOnly,         // nothing will be saved this session; notice says why
    inUse,              // another running game holds the save folder; the game must stop
  };
  // Never null (for inUse a memory store, which the game is not meant to run on).
  std::unique_ptr<rf::SettingsStore> store;
  Outcome outcome = Outcome::opened;
  // Empty when the save file opened normally; otherwise the message for the player and the log.
  // openSettingsStore prints nothing itself.
  std::string notice;
  // Where the damaged file now is (damagedMovedAside only, or memoryOnly when a damaged file was
  // moved but a fresh one could not be made).
  std::filesystem::path movedTo;
};

// Creates dataDir if missing, takes the folder's lock (folder_lock.h) and opens
// dataDir/settings.db. A new save file is made under a temporary name and renamed into place
// once it holds its table, so a kill never leaves a half-made settings.db. A file that is empty,
// is not a database, fails SQLite's quick check, or holds a settings table the game cannot use
// is moved aside, together with its -wal, -shm and -journal companions, to
// settings.db.damaged-YYYYmmdd-HHMMSS (with -N added when that name is taken; an earlier file is
// never overwritten), and a fresh file is made. A file SQLite cannot share with other
// connections (a full disk refuses the journal's shared-memory file) is opened for this process
// alone. When the directory or the file cannot be used at all, the store is in memory only.
StoreOpenResult openSettingsStore(const std::filesystem::path& dataDir);

}  // namespace rf::engine
