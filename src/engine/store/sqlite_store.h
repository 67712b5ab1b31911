#pragma once
// The save file: DIR/settings.db, one row per key in settings(key TEXT PRIMARY KEY, value INTEGER
// NOT NULL), WAL journal with synchronous=FULL.
//
// Contract:
// - setInt returns only after its row is committed and the journal synced, so a write that
//   returned survives a kill or a power cut. A write of the value already stored is skipped.
// - Nothing is checkpointed automatically: the journal grows during play and is folded into the
//   main file only by checkpoint() (scene loads, exit) and by the destructor, so no write ever
//   pays for a checkpoint mid-frame.
// - Every row is read once at open; getInt and hasKey are answered from memory.
// - Rows the game does not know are kept. A row whose value is not an integer in 32-bit range
//   reads as absent but stays in the file until the game writes that key.
// - A write SQLite refuses is logged to standard error with its key; the new value stays in
//   memory so play goes on, and it is tried again at the next checkpoint().

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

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

  int getInt(std::string_view key, int defaultValue = 0) override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) override;
  void checkpoint() override;

  const std::filesystem::path& file() const { return file_; }
  // Writes refused by SQLite since open and not yet stored by a later retry.
  int pendingWrites() const { return pendingWrites_; }

  struct Entry {
    int value = 0;
    bool usable = true;   // false: the stored row holds something that is not a 32-bit integer
    bool durable = true;  // false: the value lives only in memory, its write failed
  };
  using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

 private:
  friend struct StoreOpener;
  // Takes ownership of an open, configured connection and its prepared upsert.
  SqliteSettingsStore(sqlite3* db, sqlite3_stmt* upsert, std::filesystem::path file,
                      Entries entries);

  bool write(std::string_view key, int value);

  sqlite3* db_;
  sqlite3_stmt* upsert_;
  std::filesystem::path file_;
  Entries entries_;
  int pendingWrites_ = 0;
};

struct StoreOpenResult {
  enum class Outcome {
    opened,             // settings.db opened (created if new)
    damagedMovedAside,  // the old file was moved aside; a fresh settings.db is in use
    memoryOnly,         // nothing will be saved this session; notice says why
  };
  // Never null.
  std::unique_ptr<rf::SettingsStore> store;
  Outcome outcome = Outcome::opened;
  // Empty when the save file opened normally; otherwise the message for the player and the log.
  // openSettingsStore prints nothing itself.
  std::string notice;
  // Where the damaged file now is (damagedMovedAside only, or memoryOnly when a damaged file was
  // moved but a fresh one could not be made).
  std::filesystem::path movedTo;
};

// Creates dataDir if missing and opens dataDir/settings.db. A file that is not a database, fails
// SQLite's quick check, or holds a settings table the game cannot use is moved aside, together
// with its -wal, -shm and -journal companions, to settings.db.damaged-YYYYmmdd-HHMMSS (with -N
// added when that name is taken; an earlier file is never overwritten), and a fresh file is made.
// When the directory or the file cannot be used at all, the store is in memory only.
StoreOpenResult openSettingsStore(const std::filesystem::path& dataDir);

}  // namespace rf::engine
