// The save under the faults of a real machine: files and folders that cannot be written, an
// empty file, a full disk, a second game on one folder. Each case starts from a real save on
// disk that holds 777 coins; the game's side of it runs in a child process, where the fault is
// applied to the process itself when it is one (an account without privileges, a file size
// limit standing in for a full disk), and the test looks at what came back and at the files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <functional>
#include <sstream>

#include "engine/store/sqlite_store.h"
#include "engine/store/store_fixture.h"
#include "support/case_names.h"

namespace rf::engine {
namespace {

using namespace rf::engine::testing;
using Outcome = StoreOpenResult::Outcome;

constexpr int kStoredCoins = 777;

const char* name(Outcome o) {
  switch (o) {
    case Outcome::opened:
      return "opened";
    case Outcome::damagedMovedAside:
      return "damagedMovedAside";
    case Outcome::readOnly:
      return "readOnly";
    case Outcome::memoryOnly:
      return "memoryOnly";
    case Outcome::inUse:
      return "inUse";
  }
  return "?";
}

const char* name(SaveStatus s) {
  switch (s) {
    case SaveStatus::saving:
      return "saving";
    case SaveStatus::retrying:
      return "retrying";
    case SaveStatus::readOnly:
      return "readOnly";
    case SaveStatus::memoryOnly:
      return "memoryOnly";
  }
  return "?";
}

// A save as a game that exited normally leaves it.
void makeSave(const fs::path& dir) {
  StoreOpenResult r = openSettingsStore(dir);
  ASSERT_EQ(r.outcome, Outcome::opened) << r.notice;
  r.store->setInt("coinCount", kStoredCoins);
  r.store->setInt("levelScore0", 40);
}

// A save as a game killed in play leaves it: the coins are in the journal only.
void makeKilledSave(const fs::path& dir) {
  TempDir live;
  StoreOpenResult r = openSettingsStore(live.path());
  ASSERT_EQ(r.outcome, Outcome::opened) << r.notice;
  r.store->setInt("levelScore0", 40);
  r.store->checkpoint();
  r.store->setInt("coinCount", kStoredCoins);
  for (const char* part : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
    fs::copy_file(live.path() / part, dir / part);
  }
  ASSERT_GT(fs::file_size(dir / "settings.db-wal"), 0u);
}

// Sets or clears the immutable flag; false when this machine cannot (it needs
// CAP_LINUX_IMMUTABLE and a file system that keeps the flag).
bool setImmutable(const fs::path& file, bool on) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

enum class ProcessFault { none, unprivileged, fullDisk };

struct FaultCase {
  const char* name;
  void (*save)(const fs::path& dir);
  // Applies the fault to the files; false when this machine cannot make it.
  std::function<bool(const fs::path& dir)> fault;
  std::function<void(const fs::path& dir)> undo;
  ProcessFault process;
  Outcome outcome;
  int coinsShown;             // what the game reads for "coinCount" at start
  SaveStatus afterAChange;    // saveStatus() once the game has changed the coins
  SaveStatus afterRoomAgain;  // ... and once the disk has room again and it changes another key
  int coinsInFileAfter;       // "coinCount" in the file when the game has gone
  const char* noticeSays;     // in the start-up notice; empty: no notice at all
};

void noUndo(const fs::path&) {}

struct Seen {
  Outcome outcome{};
  SaveStatus atStart{}, afterAChange{}, afterRoomAgain{};
  int coins = 0;
  std::string notice;
};

// The game's side of a case, in the child: open, read the coins, change them, then (with room on
// the disk again, where it was full) change another key, and close.
void playOnTheSave(const fs::path& dir, ProcessFault fault, std::string& out) {
  if (fault == ProcessFault::unprivileged) dropPrivileges();
  if (fault == ProcessFault::fullDisk) limitFileSize(0);
  StoreOpenResult r = openSettingsStore(dir);
  std::ostringstream o;
  o << static_cast<int>(r.outcome) << ' ' << static_cast<int>(r.store->saveStatus()) << ' '
    << r.store->getInt("coinCount", -1) << ' ';
  r.store->setInt("coinCount", kStoredCoins + 1);
  o << static_cast<int>(r.store->saveStatus()) << ' ';
  if (fault == ProcessFault::fullDisk) liftFileSizeLimit();
  r.store->setInt("stats_jumps", 5);
  o << static_cast<int>(r.store->saveStatus()) << '\n' << r.notice;
  out = o.str();
}

Seen parse(const std::string& text) {
  std::istringstream in(text);
  int outcome = 0, atStart = 0, afterAChange = 0, afterRoomAgain = 0;
  Seen s;
  in >> outcome >> atStart >> s.coins >> afterAChange >> afterRoomAgain;
  in.ignore(1);
  std::getline(in, s.notice);
  s.outcome = static_cast<Outcome>(outcome);
  s.atStart = static_cast<SaveStatus>(atStart);
  s.afterAChange = static_cast<SaveStatus>(afterAChange);
  s.afterRoomAgain = static_cast<SaveStatus>(afterRoomAgain);
  return s;
}

class SaveFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SaveFault, TheSaveIsReadAndThePlayerIsToldWhatBecomesOfChanges) {
  const FaultCase& c = GetParam();
  TempDir tmp;
  const fs::path dir = tmp.path() / "save";
  fs::create_directories(dir);
  c.save(dir);
  if (HasFatalFailure()) return;
  if (c.process == ProcessFault::unprivileged) giveToUnprivileged(tmp.path());
  if (!c.fault(dir)) GTEST_SKIP() << "this machine cannot make the fault";

  const ChildRun run = runInChild([&](std::string& out) { playOnTheSave(dir, c.process, out); });
  c.undo(dir);
  if (run.exitCode == kCannotDropPrivileges) GTEST_SKIP() << "root here, and cannot give it up";
  ASSERT_EQ(run.exitCode, 0) << run.result << run.log;
  const Seen seen = parse(run.result);

  EXPECT_STREQ(name(seen.outcome), name(c.outcome)) << seen.notice;
  EXPECT_EQ(seen.coins, c.coinsShown) << "the save must be read and shown";
  EXPECT_STREQ(name(seen.afterAChange), name(c.afterAChange)) << run.log;
  EXPECT_STREQ(name(seen.afterRoomAgain), name(c.afterRoomAgain)) << run.log;
  if (*c.noticeSays == '\0') {
    EXPECT_EQ(seen.notice, "");
  } else {
    EXPECT_NE(seen.notice.find(c.noticeSays), std::string::npos) << seen.notice;
  }
  if (c.afterAChange == SaveStatus::retrying) {
    EXPECT_NE(run.log.find("could not save \"coinCount\" = 778"), std::string::npos) << run.log;
  }

  RawDb raw(dir / "settings.db");
  EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(raw.value("coinCount"), c.coinsInFileAfter);
}

bool chmodFile(const fs::path& dir) {
  fs::permissions(dir / "settings.db", fs::perms(0444));
  return true;
}
bool chmodFolder(const fs::path& dir) {
  fs::permissions(dir, fs::perms(0555));
  return true;
}
void writableFolder(const fs::path& dir) { fs::permissions(dir, fs::perms(0755)); }
bool empty(const fs::path& dir) {
  fs::resize_file(dir / "settings.db", 0);
  return true;
}
bool noFault(const fs::path&) { return true; }

const char* const kNotKept = "changes made now will not be kept";

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFault,
    ::testing::Values(
        FaultCase{"writable", makeSave, noFault, noUndo, ProcessFault::unprivileged,
                  Outcome::opened, kStoredCoins, SaveStatus::saving, SaveStatus::saving,
                  kStoredCoins + 1, ""},
        FaultCase{"fileMode444", makeSave, chmodFile, noUndo, ProcessFault::unprivileged,
                  Outcome::readOnly, kStoredCoins, SaveStatus::readOnly, SaveStatus::readOnly,
                  kStoredCoins, kNotKept},
        FaultCase{"folderMode555", makeSave, chmodFolder, writableFolder,
                  ProcessFault::unprivileged, Outcome::readOnly, kStoredCoins, SaveStatus::readOnly,
                  SaveStatus::readOnly, kStoredCoins, kNotKept},
        FaultCase{"fileAndFolderReadOnly", makeSave,
                  [](const fs::path& d) { return chmodFile(d) && chmodFolder(d); }, writableFolder,
                  ProcessFault::unprivileged, Outcome::readOnly, kStoredCoins, SaveStatus::readOnly,
                  SaveStatus::readOnly, kStoredCoins, kNotKept},
        FaultCase{"fileMode444WithTheJournalOfAKilledGame", makeKilledSave, chmodFile, noUndo,
                  ProcessFault::unprivileged, Outcome::readOnly, kStoredCoins, SaveStatus::readOnly,
                  SaveStatus::readOnly, kStoredCoins, kNotKept},
        FaultCase{"immutableFile", makeSave,
                  [](const fs::path& d) { return setImmutable(d / "settings.db", true); },
                  [](const fs::path& d) { setImmutable(d / "settings.db", false); },
                  ProcessFault::none, Outcome::readOnly, kStoredCoins, SaveStatus::readOnly,
                  SaveStatus::readOnly, kStoredCoins, kNotKept},
        FaultCase{"emptyFile", makeSave, empty, noUndo, ProcessFault::none,
                  Outcome::damagedMovedAside, -1, SaveStatus::saving, SaveStatus::saving,
                  kStoredCoins + 1, "damaged (the file is empty)"},
        FaultCase{"fullDisk", makeSave, noFault, noUndo, ProcessFault::fullDisk, Outcome::opened,
                  kStoredCoins, SaveStatus::retrying, SaveStatus::saving, kStoredCoins + 1, ""}),
    test::byName);

// The disk fills in the middle of play: the refused changes are still what the game reads, the
// file keeps the store as it was before them (a kill then loses them, and only them), and once
// there is room the next change writes them all.
TEST(SaveOnAFullDisk, RefusedChangesWaitInMemoryAndGoInWithTheNextChangeThatFits) {
  TempDir tmp;
  const ChildRun run = runInChild([&](std::string& out) {
    StoreOpenResult r = openSettingsStore(tmp.path());
    r.store->setInt("coinCount", 1);
    limitFileSize(fs::file_size(tmp.path() / "settings.db-wal"));
    r.store->setInt("coinCount", 2);
    r.store->setInts({{"clothPurchased3", 1}, {"coinCount", 3}});
    out += std::string(name(r.store->saveStatus())) + " " +
           std::to_string(r.store->getInt("coinCount")) + " " +
           std::to_string(r.store->getInt("clothPurchased3")) + "\n";
    r.store->checkpoint();  // a scene load on the full disk: still nothing fits
    out += std::string(name(r.store->saveStatus())) + "\n";
    liftFileSizeLimit();
    r.store->setInt("stats_jumps", 7);
    out += std::string(name(r.store->saveStatus())) + "\n";
    limitFileSize(fs::file_size(tmp.path() / "settings.db-wal"));
    r.store->setInt("coinCount", 4);
    // Killed while that change waits: the store is never closed (the child ends with _exit).
    [[maybe_unused]] SettingsStore* killed = r.store.release();
  });
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(run.result, "retrying 3 1\nretrying\nsaving\n") << run.log;
  EXPECT_NE(run.log.find("could not save \"clothPurchased3\" = 1, \"coinCount\" = 3"),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("saving again"), std::string::npos) << run.log;

  RawDb raw(tmp.path() / "settings.db");
  EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(raw.value("coinCount"), 3);
  EXPECT_EQ(raw.value("clothPurchased3"), 1);
  EXPECT_EQ(raw.value("stats_jumps"), 7);
}

TEST(SaveFolderLock, ASecondStoreOnTheFolderIsRefusedUntilTheFirstIsGone) {
  TempDir tmp;
  StoreOpenResult first = openSettingsStore(tmp.path());
  ASSERT_EQ(first.outcome, Outcome::opened) << first.notice;
  first.store->setInt("coinCount", 12);

  StoreOpenResult second = openSettingsStore(tmp.path());
  EXPECT_EQ(second.outcome, Outcome::inUse);
  EXPECT_NE(second.notice.find("already running"), std::string::npos) << second.notice;
  EXPECT_NE(second.notice.find("(process " + std::to_string(getpid()) + ")"), std::string::npos)
      << second.notice;
  EXPECT_NE(second.notice.find(tmp.path().string()), std::string::npos) << second.notice;

  first.store.reset();
  StoreOpenResult third = openSettingsStore(tmp.path());
  EXPECT_EQ(third.outcome, Outcome::opened) << third.notice;
  EXPECT_EQ(third.store->getInt("coinCount"), 12);
}

// Many games started at once on a folder with no save yet: one makes the save and plays on it,
// every other one hears that the folder is in use; none runs on a store in memory.
TEST(SaveFolderLock, GamesStartingTogetherOnAFreshFolderNeverFallBackToMemory) {
  TempDir tmp;
  constexpr int kGames = 8;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> games;
  for (int i = 0; i < kGames; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char c;
      [[maybe_unused]] ssize_t n = read(go[0], &c, 1);  // all start when the pipe closes
      StoreOpenResult r = openSettingsStore(tmp.path());
      if (r.outcome == Outcome::inUse) _exit(10);
      if (r.outcome != Outcome::opened) _exit(20);
      r.store->setInts({{"graphicQuality", 1}, {"firstTimeInTheGame", 1}});
      r.store->setInt("game" + std::to_string(i), 1);
      _exit(r.store->saveStatus() == SaveStatus::saving ? 0 : 30);
    }
    games.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  int played = 0;
  for (pid_t pid : games) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == 10) << "a game ended with " << code;
    played += code == 0;
  }
  EXPECT_GE(played, 1);
  RawDb raw(tmp.path() / "settings.db");
  EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(raw.value("firstTimeInTheGame"), 1);
  EXPECT_EQ(raw.text("SELECT count(*) FROM settings WHERE key LIKE 'game%'"),
            std::to_string(played));
}

}  // namespace
}  // namespace rf::engine
