/*
 * Tests the settings store from the outside: a test opens a folder, writes through the store, and
 * then looks at the database file through a second, raw connection or a reopened store. Together
 * the cases pin down the file format, when a write counts as kept, what happens to damaged files,
 * and how refused writes wait in memory and go in later. A folder admits one open store at a time,
 * so a test closes the first, by scope or reset(), before opening the next. Raw connections are
 * free of that rule and may stay open beside the store.
 */
#include "engine/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <regex>
#include <thread>

#include "engine/store/memory_store.h"
#include "engine/store/store_fixture.h"
#include "support/case_names.h"

namespace rf::engine {
namespace {

using namespace rf::engine::testing;
using Outcome = StoreOpenResult::Outcome;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value, so the caller gets
// the result even after a failure. A normal open must also have an empty notice, as there is
// nothing to tell the player.
StoreOpenResult openOk(const fs::path& dir) {
  StoreOpenResult r = openSettingsStore(dir);
  EXPECT_EQ(r.outcome, Outcome::opened) << r.notice;
  EXPECT_EQ(r.notice, "");
  return r;
}

// Behaviour both stores share; the SQLite one must then show it again after a reopen.
void writeAndReadBack(rf::SettingsStore& s) {
  // These first checks need a store with nothing in it: an absent key reads as the default passed
  // in, or as 0 when none is given.
  EXPECT_EQ(s.getInt("captureFlip", 1), 1);
  EXPECT_EQ(s.getInt("coinCount"), 0);
  EXPECT_FALSE(s.hasKey("coinCount"));
  s.setInt("coinCount", 120);
  s.setInt("coinCount", 95);
  s.setInt("stats_falls", INT_MAX);
  s.setInt("levelScore12", INT_MIN);
  // Zero is stored where the default asked for is 1, which tells a stored 0 from an absent key.
  s.setInt("captureFlip", 0);
  EXPECT_TRUE(s.hasKey("coinCount"));
}

// The defaults passed here differ from the stored values, 7 against 95 for the coins, so a lost
// row cannot pass unnoticed.
void expectReadBack(rf::SettingsStore& s) {
  EXPECT_EQ(s.getInt("coinCount", 7), 95);
  EXPECT_EQ(s.getInt("stats_falls"), INT_MAX);
  EXPECT_EQ(s.getInt("levelScore12"), INT_MIN);
  EXPECT_EQ(s.getInt("captureFlip", 1), 0);
  // Only levelScore12 was written, so a store that matched keys by their beginning would fail
  // here.
  EXPECT_EQ(s.getInt("levelScore1", -3), -3);
}

TEST(MemorySettingsStore, RoundTripWithDefaults) {
  MemorySettingsStore s;
  writeAndReadBack(s);
  expectReadBack(s);
}

TEST(SqliteSettingsStore, RoundTripSurvivesReopenInTheContractFormat) {
  TempDir tmp;
  // None of these three folders exists yet; opening the store has to create them.
  const fs::path dir = tmp.path() / "not" / "yet" / "there";
  {
    StoreOpenResult r = openOk(dir);
    writeAndReadBack(*r.store);
    expectReadBack(*r.store);
  }
  {
    StoreOpenResult r = openOk(dir);
    expectReadBack(*r.store);
  }
  RawDb raw(dir / "settings.db");
  // SQLite keeps the text of the CREATE statement, so even a change of spacing in it fails this
  // check.
  EXPECT_EQ(raw.text("SELECT sql FROM sqlite_master WHERE name = 'settings'"),
            "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
  // Asks for the type of the value itself, because a SQLite column accepts values of other types
  // than the declared one.
  EXPECT_EQ(raw.text("SELECT typeof(value) FROM settings WHERE key = 'coinCount'"), "integer");
}

TEST(SqliteSettingsStore, WriteIsVisibleToAnotherConnectionBeforeAnyCheckpoint) {
  TempDir tmp;
  StoreOpenResult r = openOk(tmp.path());
  r.store->setInt("jumpPower", 4);
  RawDb raw(tmp.path() / "settings.db");
  EXPECT_EQ(raw.value("jumpPower"), 4);
  r.store->setInt("jumpPower", 5);
  EXPECT_EQ(raw.value("jumpPower"), 5);
}

// A child process writes as fast as it can and reports each write once setInt has returned; it
// is killed mid-burst. Every reported write must be in the file afterwards.
TEST(SqliteSettingsStore, WritesThatReturnedSurviveAKill) {
  TempDir tmp;
  // The child sends the number of each finished write through this pipe, and the parent learns
  // from it what must have survived.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    StoreOpenResult r = openSettingsStore(tmp.path());
    // _exit skips destructors and exit handlers, so the child does not tear down the test objects
    // it copied from the parent.
    if (r.outcome != Outcome::opened) _exit(3);
    for (int i = 1; i <= 2000; ++i) {
      // The numbered keys show that no single write was lost; the one key rewritten in each round
      // shows that the newest value is there.
      r.store->setInt("burst" + std::to_string(i), i);
      r.store->setInt("stats_jumps", i);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
    }
    _exit(0);
  }
  // The parent has to drop its own copy of the write end, or the read loops would never see the
  // end of the pipe once the child is dead.
  close(fds[1]);
  int reported = 0;
  int got = 0;
  while (read(fds[0], &got, sizeof got) == sizeof got) {
    reported = got;
    // Stops well before the child's 2000 rounds, so that the kill normally falls in the middle of
    // the writing.
    if (reported >= 40) break;
  }
  // Reports already in the pipe outlive the child. The loop after the kill drains them and raises
  // the number of writes to check.
  kill(child, SIGKILL);
  while (read(fds[0], &got, sizeof got) == sizeof got) reported = got;
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A fast child may finish before the signal arrives, so a normal exit with 0 passes too. Its own
  // failure codes, 3 and 4, do not.
  ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
      << "child failed with " << status;
  ASSERT_GE(reported, 40);

  StoreOpenResult r = openOk(tmp.path());
  // At least, not exactly: the child can be killed after setInt returned but before its report,
  // for instance with 41 stored and 40 reported.
  EXPECT_GE(r.store->getInt("stats_jumps"), reported);
  for (int i = 1; i <= reported; ++i) {
    ASSERT_EQ(r.store->getInt("burst" + std::to_string(i), -1), i) << "write " << i << " lost";
  }
}

// "make" creates settings.db before the store is opened; withWal puts a journal file of unrelated
// bytes beside it.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& db)> make;
  bool withWal;
};

void writeGarbage(const fs::path& db) {
  std::string bytes(3000, '\0');
  // The same bytes on every run, beginning 7, 138, 18, so the file does not start with SQLite's
  // header.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
  writeBytes(db, bytes);
}

void makeTable(const fs::path& db, const std::string& sql) {
  RawDb raw(db);
  raw.exec(sql);
}

// A sound store of several pages whose second page is then overwritten.
void corruptSecondPage(const fs::path& db) {
  {
    // The inner block closes this connection before the file is read as bytes below.
    RawDb raw(db);
    raw.exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    // The 40 padding characters bring a key to over 50 bytes, so 400 rows take more than 20,000
    // bytes and spread over several pages.
    raw.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO settings SELECT 'levelScore' || i || printf('%.40c', 'x'), i FROM n");
  }
  std::string bytes = readBytes(db);
  // Makes sure that the second page exists and is followed by more, so the overwrite below neither
  // runs past the end nor changes the size.
  ASSERT_GT(bytes.size(), 3u * 4096);
  // Bytes 4096 to 8191 are page two. Page one, with the header and the schema, stays whole, so the
  // file still looks like a database at first.
  for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  writeBytes(db, bytes);
}

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideIntactAndAFreshStoreStarts) {
  TempDir tmp;
  const fs::path db = tmp.path() / "settings.db";
  GetParam().make(db);
  // Read before the store opens, as the reference for the moved file.
  const std::string original = readBytes(db);
  const std::string wal = "not a journal, but the player's bytes all the same";
  if (GetParam().withWal) writeBytes(tmp.path() / "settings.db-wal", wal);

  StoreOpenResult r = openSettingsStore(tmp.path());
  ASSERT_EQ(r.outcome, Outcome::damagedMovedAside) << r.notice;
  // regex_match covers the whole name, so anything added after the digits fails here.
  EXPECT_TRUE(std::regex_match(r.movedTo.filename().string(),
                               std::regex(R"(settings\.db\.damaged-\d{8}-\d{6})")))
      << r.movedTo;
  EXPECT_NE(r.notice.find(r.movedTo.string()), std::string::npos) << r.notice;
  // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
  EXPECT_TRUE(readBytes(r.movedTo) == original) << "moved file differs from the damaged one";
  if (GetParam().withWal) {
    // The journal moves along under the new name. Left behind, it would lie beside the fresh
    // settings.db as if it belonged to it.
    EXPECT_TRUE(readBytes(fs::path(r.movedTo.string() + "-wal")) == wal);
  }

  EXPECT_EQ(r.store->getInt("coinCount", 0), 0);
  r.store->setInt("coinCount", 30);
  // Closes the store so that the reopen below is not refused as a second one on the folder.
  r.store.reset();
  StoreOpenResult again = openOk(tmp.path());
  EXPECT_EQ(again.store->getInt("coinCount"), 30);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(DamageCase{"garbage", writeGarbage, false},
                      DamageCase{"garbageWithJournal", writeGarbage, true},
                      DamageCase{"corruptPage", corruptSecondPage, false},
                      DamageCase{"textValues",
                                 [](const fs::path& db) {
                                   // A readable database can count as damaged too: here the value
                                   // column is declared TEXT.
                                   makeTable(
                                       db,
                                       "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);"
                                       "INSERT INTO settings VALUES('coinCount', 'lots')");
                                 },
                                 false},
                      DamageCase{"noPrimaryKey",
                                 [](const fs::path& db) {
                                   // The value is fine here, but without the primary key nothing
                                   // stops two rows from having the same key.
                                   makeTable(
                                       db,
                                       "CREATE TABLE settings(key TEXT, value INTEGER NOT NULL);"
                                       "INSERT INTO settings VALUES('coinCount', 5)");
                                 },
                                 false}),
    test::byName);

TEST(SqliteSettingsStore, SecondDamagedStartDoesNotOverwriteTheFirstMovedFile) {
  TempDir tmp;
  const fs::path db = tmp.path() / "settings.db";
  writeBytes(db, std::string(2048, 'A'));
  StoreOpenResult first = openSettingsStore(tmp.path());
  // The store must let go of the folder and the file before the test overwrites the file.
  first.store.reset();
  writeBytes(db, std::string(2048, 'B'));
  StoreOpenResult second = openSettingsStore(tmp.path());
  ASSERT_EQ(first.outcome, Outcome::damagedMovedAside);
  ASSERT_EQ(second.outcome, Outcome::damagedMovedAside);
  // The two starts follow each other closely, so the names must differ even when hardly any time
  // has passed between them.
  EXPECT_NE(first.movedTo, second.movedTo);
  EXPECT_TRUE(readBytes(first.movedTo) == std::string(2048, 'A'));
  EXPECT_TRUE(readBytes(second.movedTo) == std::string(2048, 'B'));
  EXPECT_EQ(filesStartingWith(tmp.path(), "settings.db.damaged-").size(), 2u);
}

TEST(SqliteSettingsStore, KeysTheGameDoesNotKnowAreKept) {
  TempDir tmp;
  {
    RawDb raw(tmp.path() / "settings.db");
    raw.exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    raw.exec("INSERT INTO settings VALUES('seasonPassTier', 42)");
  }
  {
    StoreOpenResult r = openOk(tmp.path());
    EXPECT_EQ(r.store->getInt("seasonPassTier"), 42);
    // Writing other keys must touch their own rows and not rebuild the table from the keys the
    // game uses.
    r.store->setInt("coinCount", 8);
    r.store->setInt("muteMusic", 1);
  }
  RawDb raw(tmp.path() / "settings.db");
  EXPECT_EQ(raw.value("seasonPassTier"), 42);
  EXPECT_EQ(raw.value("coinCount"), 8);
}

// Rows left by another build or tool that are not 32-bit integers read as absent, and stay as
// they are until the game writes that key itself.
TEST(SqliteSettingsStore, ValuesThatAreNot32BitIntegersReadAsAbsentAndAreKept) {
  TempDir tmp;
  const fs::path db = tmp.path() / "settings.db";
  // The first is 2^40 and the second is one below INT_MIN; the rest are text, a fraction and a
  // blob. An INTEGER column keeps the last three as they are, because they cannot be turned into
  // integers without loss.
  const std::vector<std::pair<std::string, std::string>> rows = {{"stats_jumps", "1099511627776"},
                                                                 {"stats_falls", "-2147483649"},
                                                                 {"currentSkin", "'red'"},
                                                                 {"currentHair", "1.5"},
                                                                 {"currentCloth", "x'01'"}};
  {
    RawDb raw(db);
    raw.exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    for (const auto& [key, sql] : rows) {
      // The value goes in as an SQL literal, quotes included, so that each row keeps the type
      // written in the table above.
      raw.exec("INSERT INTO settings VALUES('" + key + "', " + sql + ")");
    }
  }
  {
    StoreOpenResult r = openOk(db.parent_path());
    for (const auto& [key, sql] : rows) {
      // Reading 9 rather than 0 shows that the default was used and the row was not converted.
      EXPECT_EQ(r.store->getInt(key, 9), 9) << key;
      EXPECT_FALSE(r.store->hasKey(key)) << key;
    }
    // The game's own write replaces the row, even with the value an absent key reads as.
    r.store->setInt("currentHair", 0);
  }
  RawDb raw(db);
  EXPECT_EQ(raw.text("SELECT value FROM settings WHERE key = 'stats_jumps'"), "1099511627776");
  EXPECT_EQ(raw.text("SELECT value FROM settings WHERE key = 'currentSkin'"), "red");
  EXPECT_EQ(raw.text("SELECT typeof(value) FROM settings WHERE key = 'currentCloth'"), "blob");
  EXPECT_EQ(raw.value("currentHair"), 0);
}

// The main file alone, without its journal, as a backup or another program copying it would see.
std::optional<int64_t> valueInMainFileOnly(const fs::path& dir, const std::string& key) {
  // Copying settings.db alone leaves the journal out; opened in place, SQLite would read the
  // journal too and hide what has not been folded in.
  TempDir copy;
  fs::copy_file(dir / "settings.db", copy.path() / "settings.db");
  RawDb raw(copy.path() / "settings.db");
  return raw.value(key);
}

TEST(SqliteSettingsStore, CheckpointFoldsTheJournalIntoTheMainFile) {
  TempDir tmp;
  const fs::path wal = tmp.path() / "settings.db-wal";
  {
    StoreOpenResult r = openOk(tmp.path());
    r.store->setInt("coinCount", 70);
    EXPECT_GT(fs::file_size(wal), 0u);
    r.store->checkpoint();
    // Zero bytes means that the journal was cut off, not merely marked for reuse.
    EXPECT_EQ(fs::file_size(wal), 0u);
    EXPECT_EQ(valueInMainFileOnly(tmp.path(), "coinCount"), 70);
    r.store->setInt("coinCount", 71);
  }
  // No checkpoint() followed the 71, so closing the store must have folded it in.
  EXPECT_EQ(valueInMainFileOnly(tmp.path(), "coinCount"), 71);
}

TEST(SqliteSettingsStore, RefusedWritesAreReportedKeptInMemoryAndGoInWithTheNextChange) {
  TempDir tmp;
  StoreOpenResult r = openOk(tmp.path());
  // A cast to a reference throws if the open gave another kind of store, so the test cannot go on
  // with the wrong one.
  auto& store = dynamic_cast<SqliteSettingsStore&>(*r.store);
  RawDb raw(tmp.path() / "settings.db");
  // A trigger set from the second connection makes SQLite refuse each insert, while the file
  // itself stays readable and writable.
  raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END");

  ::testing::internal::CaptureStderr();
  store.setInt("coinCount", 50);
  store.setInt("stats_jumps", 3);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("coinCount"), std::string::npos) << log;
  EXPECT_NE(log.find("stats_jumps"), std::string::npos) << log;
  EXPECT_EQ(store.getInt("coinCount"), 50);
  // Two keys wait, one for each refused change, and the game already reads the new values.
  EXPECT_EQ(store.pendingWrites(), 2);
  EXPECT_EQ(store.saveStatus(), SaveStatus::retrying);
  EXPECT_EQ(raw.value("coinCount"), std::nullopt);

  raw.exec("DROP TRIGGER refuse");
  // Same value as in memory, but not yet on disk: it must not be skipped, and the change that
  // waited since goes in with it.
  store.setInt("coinCount", 50);
  EXPECT_EQ(raw.value("coinCount"), 50);
  EXPECT_EQ(raw.value("stats_jumps"), 3);
  EXPECT_EQ(store.pendingWrites(), 0);
  EXPECT_EQ(store.saveStatus(), SaveStatus::saving);
}

TEST(SqliteSettingsStore, ACheckpointWritesTheChangesThatWaited) {
  TempDir tmp;
  StoreOpenResult r = openOk(tmp.path());
  RawDb raw(tmp.path() / "settings.db");
  raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END");
  ::testing::internal::CaptureStderr();
  r.store->setInt("levelScore2", 80);
  ::testing::internal::GetCapturedStderr();
  raw.exec("DROP TRIGGER refuse");
  // No key is set after the trigger is gone, so checkpoint() alone must have written the waiting
  // change.
  r.store->checkpoint();
  EXPECT_EQ(raw.value("levelScore2"), 80);
  EXPECT_EQ(r.store->saveStatus(), SaveStatus::saving);
}

// The keys of one call land together or not at all, whichever of them is refused; and a change
// that waits holds back none of the order: the file never has a later change without it.
TEST(SqliteSettingsStore, SeveralKeysAreOneTransaction) {
  TempDir tmp;
  StoreOpenResult r = openOk(tmp.path());
  r.store->setInts({{"graphicQuality", 0}, {"firstTimeInTheGame", 1}, {"graphicQuality", 1}});
  RawDb raw(tmp.path() / "settings.db");
  EXPECT_EQ(raw.value("graphicQuality"), 1) << "a key listed twice takes its last value";
  EXPECT_EQ(raw.value("firstTimeInTheGame"), 1);

  // The trigger refuses one key only. coinCount would be accepted by itself, so its absence below
  // shows that the whole call was rolled back.
  raw.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'clothPurchased4' "
      "BEGIN SELECT RAISE(ABORT, 'no'); END");
  ::testing::internal::CaptureStderr();
  r.store->setInts({{"coinCount", 140}, {"clothPurchased4", 1}});
  // The trigger does not refuse this key either; it stays out of the file because it is tried
  // together with the waiting purchase.
  r.store->setInt("stats_jumps", 9);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.store->getInt("coinCount"), 140) << "the game plays on with the purchase";
  EXPECT_EQ(raw.value("coinCount"), std::nullopt) << "no coins spent without the outfit";
  EXPECT_EQ(raw.value("stats_jumps"), std::nullopt) << "no later change before the purchase";

  raw.exec("DROP TRIGGER refuse");
  // The waiting 9 is replaced by 10 in memory, and the file receives the purchase and the 10
  // together.
  r.store->setInt("stats_jumps", 10);
  EXPECT_EQ(raw.value("coinCount"), 140);
  EXPECT_EQ(raw.value("clothPurchased4"), 1);
  EXPECT_EQ(raw.value("stats_jumps"), 10);
}

// Another program writing the file (the sqlite3 client, a backup tool) makes a change wait up to
// the busy timeout; one that holds the file longer has the change wait in memory instead, and
// the next change writes both.
TEST(SqliteSettingsStore, AnotherWriterHoldsAChangeBackButLosesNothing) {
  TempDir tmp;
  StoreOpenResult r = openOk(tmp.path());
  // Returns once the other program holds the write lock; it lets go `ms` later.
  auto holdTheFile = [&](int ms) {
    // This flag lives on the lambda's stack while the thread runs on after the return. The thread
    // must not touch it once it has set it, which is why the file and the time are captured by
    // value.
    std::atomic<bool> held{false};
    std::thread t([file = tmp.path() / "settings.db", ms, &held] {
      RawDb other(file);
      // IMMEDIATE takes the write lock at the start of the transaction instead of at the first
      // write.
      other.exec("BEGIN IMMEDIATE");
      other.exec("INSERT OR REPLACE INTO settings VALUES('toolWasHere', " + std::to_string(ms) +
                 ")");
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      other.exec("COMMIT");
    });
    while (!held) std::this_thread::yield();
    return t;
  };

  // The busy timeout has to lie between this 100 ms and the 900 ms below; whoever changes it must
  // check that both numbers still fall on their own side.
  std::thread brief = holdTheFile(100);
  r.store->setInt("coinCount", 1);
  brief.join();
  EXPECT_EQ(r.store->saveStatus(), SaveStatus::saving) << "a short hold is waited out";

  std::thread longer = holdTheFile(900);
  ::testing::internal::CaptureStderr();
  r.store->setInt("coinCount", 2);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.store->saveStatus(), SaveStatus::retrying);
  EXPECT_NE(log.find("database is locked"), std::string::npos) << log;
  // Waits for the commit, so that the next change finds the file free and takes the waiting coins
  // with it.
  longer.join();
  r.store->setInt("stats_jumps", 1);
  EXPECT_EQ(r.store->saveStatus(), SaveStatus::saving);
  RawDb raw(tmp.path() / "settings.db");
  EXPECT_EQ(raw.value("coinCount"), 2);
  // The second hold replaced the 100 of the first, and the store's own writes left the other
  // program's row alone.
  EXPECT_EQ(raw.value("toolWasHere"), 900);
}

TEST(MemorySettingsStore, SeveralKeysAtOnce) {
  MemorySettingsStore s;
  s.setInts({{"coinCount", 5}, {"clothPurchased1", 1}, {"coinCount", 4}});
  EXPECT_EQ(s.getInt("coinCount"), 4);
  EXPECT_EQ(s.getInt("clothPurchased1"), 1);
  // A memory store made directly reports "saving"; the one that openSettingsStore() falls back to
  // must report memoryOnly, as the cases below check.
  EXPECT_EQ(s.saveStatus(), SaveStatus::saving);
}

struct UnusableCase {
  const char* name;
  // Prepares the temporary folder and returns the path to open as the data folder.
  std::function<fs::path(const fs::path& tmp)> dataDir;
};

class UnusableDataDir : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableDataDir, GameRunsOnAMemoryStoreAndSaysSo) {
  TempDir tmp;
  const fs::path dir = GetParam().dataDir(tmp.path());
  StoreOpenResult r = openSettingsStore(dir);
  ASSERT_EQ(r.outcome, Outcome::memoryOnly);
  // Even when nothing can be saved there is a store, so the game needs no null check of its own
  // for this outcome.
  ASSERT_NE(r.store, nullptr);
  EXPECT_NE(r.notice.find(dir.string()), std::string::npos) << r.notice;
  EXPECT_EQ(r.store->saveStatus(), SaveStatus::memoryOnly);
  r.store->setInt("coinCount", 12);
  EXPECT_EQ(r.store->getInt("coinCount"), 12);
  // An unusable place is not a damaged save, so nothing may be moved aside, not even the folder
  // that bears the save file's name.
  EXPECT_TRUE(filesStartingWith(tmp.path(), "settings.db.damaged").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableDataDir,
                         ::testing::Values(UnusableCase{"folderUnderAFile",
                                                        [](const fs::path& tmp) {
                                                          // A path below a plain file cannot be created even
                                                          // by root, so unlike a permission bit this works
                                                          // under any account.
                                                          writeBytes(tmp / "plain", "x");
                                                          return tmp / "plain" / "ragflip";
                                                        }},
                                           UnusableCase{"saveFileIsAFolder",
                                                        [](const fs::path& tmp) {
                                                          // The data folder itself is usable here; only the
                                                          // name of the save file is taken by a folder.
                                                          fs::create_directory(tmp / "settings.db");
                                                          return tmp;
                                                        }}),
                         test::byName);

}  // namespace
}  // namespace rf::engine
