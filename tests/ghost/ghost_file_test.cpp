// The ghost file on disk: what is written reads back the same, every kind of damage is moved
// aside (never deleted) and reads as no ghosts, and a writer killed at any moment leaves the old
// file or the new one, whole.
#include "ghost/ghost_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/files.h"
#include "support/case_names.h"

namespace rf {
namespace {

namespace fs = std::filesystem;
using ghostFile::LoadOutcome;

struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "ragflip-ghosts-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A jump of `steps` steps whose numbers all differ, so that any mix-up shows.
ghostJump makeJump(int position, int points, int steps, float seed) {
  ghostJump j;
  j.position = position;
  j.points = points;
  j.start = {seed, seed + 1, seed + 2};
  for (int s = 0; s < steps; ++s) {
    const float v = seed + static_cast<float>(s) * 0.001f;
    j.pelvisPosition.push_back({v, -v, 2 * v});
    j.pelvisRotation.push_back(glm::normalize(Quat(1, v, 0, 0)));
    for (int k = 0; k < ghostJump::kParts; ++k)
      j.rotation.push_back(k == 0 ? Quat(1, 0, 0, 0)
                                  : glm::normalize(Quat(1, 0, v, static_cast<float>(k))));
  }
  return j;
}

void expectSame(const std::vector<ghostJump>& a, const std::vector<ghostJump>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].points, b[i].points);
    EXPECT_EQ(a[i].start, b[i].start);
    EXPECT_EQ(a[i].pelvisPosition, b[i].pelvisPosition);
    EXPECT_EQ(a[i].pelvisRotation, b[i].pelvisRotation);
    EXPECT_EQ(a[i].rotation, b[i].rotation);
  }
}

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The checksum the writer puts at the end, for damage that must be caught by the other checks.
void reseal(std::vector<uint8_t>& b) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i + 4 < b.size(); ++i) {
    c ^= b[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<uint8_t>(c >> (8 * i));
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets in a file of level 2 holding makeJump(0, ...) first.
constexpr size_t kVersionAt = 8, kLevelAt = 12, kCountAt = 16, kPayloadAt = 20, kFirstJump = 24;
constexpr size_t kStepsAt = kFirstJump + 20, kFirstStep = kFirstJump + 24;

TEST(GhostFile, WhatIsWrittenReadsBackTheSame) {
  ScratchFolder dir;
  const fs::path file = ghostFile::pathFor(dir.path, 2);
  EXPECT_EQ(file, dir.path / "ghosts" / "level2.ghost");
  const std::vector<ghostJump> jumps = {makeJump(0, 48, 1, 0.5f), makeJump(3, 9, 1000, 7.25f),
                                        makeJump(5, -1, 37, -3.0f)};
  ASSERT_TRUE(ghostFile::writeGhostFile(file, 2, jumps));  // makes the folder
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
  ghostFile::LoadResult r = ghostFile::loadGhostFile(file, 2);
  ASSERT_EQ(r.outcome, LoadOutcome::loaded) << r.reason;
  expectSame(r.jumps, jumps);

  // No file is no ghosts, and nothing is moved.
  ghostFile::LoadResult none = ghostFile::loadGhostFile(ghostFile::pathFor(dir.path, 4), 4);
  EXPECT_EQ(none.outcome, LoadOutcome::missing);
  EXPECT_TRUE(none.jumps.empty());
}

struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> spoil;
  const char* reasonHas;  // a word of the reason given
};

class GhostFileDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(GhostFileDamage, IsMovedAsideAndReadsAsNoGhosts) {
  ScratchFolder dir;
  const fs::path file = ghostFile::pathFor(dir.path, 2);
  std::vector<uint8_t> bytes =
      ghostFile::encode(2, {makeJump(0, 12, 3, 1.0f), makeJump(1, 30, 2, 2.0f)});
  GetParam().spoil(bytes);
  writeBytes(file, bytes);

  ghostFile::LoadResult r = ghostFile::loadGhostFile(file, 2);
  EXPECT_EQ(r.outcome, LoadOutcome::movedAside);
  EXPECT_TRUE(r.jumps.empty());
  EXPECT_NE(r.reason.find(GetParam().reasonHas), std::string::npos) << r.reason;
  EXPECT_FALSE(fs::exists(file));
  ASSERT_FALSE(r.movedTo.empty());
  EXPECT_EQ(r.movedTo.parent_path(), file.parent_path());
  EXPECT_EQ(r.movedTo.filename().string().rfind("level2.ghost.damaged-", 0), 0u) << r.movedTo;
  EXPECT_EQ(readBytes(r.movedTo), bytes);  // kept as it was

  // The game goes on: the next best is written in its place and reads back.
  const std::vector<ghostJump> fresh = {makeJump(4, 6, 5, 3.0f)};
  ASSERT_TRUE(ghostFile::writeGhostFile(file, 2, fresh));
  ghostFile::LoadResult again = ghostFile::loadGhostFile(file, 2);
  ASSERT_EQ(again.outcome, LoadOutcome::loaded) << again.reason;
  expectSame(again.jumps, fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GhostFileDamage,
    ::testing::Values(
        Damage{"empty", [](auto& b) { b.clear(); }, "shorter"},
        Damage{"cut short", [](auto& b) { b.resize(b.size() - 100); }, "size"},
        Damage{"a byte more", [](auto& b) { b.push_back(0); }, "size"},
        Damage{"a flipped bit in a pose", [](auto& b) { b[kFirstStep + 5] ^= 0x10; },
               "checksum"},
        Damage{"a flipped bit in the checksum", [](auto& b) { b.back() ^= 1; }, "checksum"},
        Damage{"not ours", [](auto& b) { std::memcpy(b.data(), "SQLite f", 8); }, "not a file"},
        Damage{"another version",
               [](auto& b) {
                 putU32(b, kVersionAt, 2);
                 reseal(b);
               },
               "version 2"},
        Damage{"another level's",
               [](auto& b) {
                 putU32(b, kLevelAt, 3);
                 reseal(b);
               },
               "level 3"},
        Damage{"too many jumps",
               [](auto& b) {
                 putU32(b, kCountAt, 1000);
                 reseal(b);
               },
               "1000 jumps"},
        Damage{"a jump count the payload does not hold",
               [](auto& b) {
                 putU32(b, kCountAt, 3);
                 reseal(b);
               },
               "cut short"},
        Damage{"a payload size beside the file's",
               [](auto& b) {
                 putU32(b, kPayloadAt, 8);
                 reseal(b);
               },
               "size"},
        Damage{"a jump without steps",
               [](auto& b) {
                 putU32(b, kStepsAt, 0);
                 reseal(b);
               },
               "0 steps"},
        Damage{"steps beyond the payload",
               [](auto& b) {
                 putU32(b, kStepsAt, 900);
                 reseal(b);
               },
               "900 steps"},
        Damage{"fewer steps than stored",
               [](auto& b) {
                 putU32(b, kStepsAt + 24 + 3 * 300, 1);  // the last jump's
                 reseal(b);
               },
               "left after"},
        Damage{"one position twice",
               [](auto& b) {
                 const size_t second = kFirstJump + 24 + 3 * 300;
                 putU32(b, second, 0);
                 reseal(b);
               },
               "already taken"},
        Damage{"a pose that is not a number",
               [](auto& b) {
                 const float nan = std::nanf("");
                 uint32_t bits;
                 std::memcpy(&bits, &nan, sizeof bits);
                 putU32(b, kFirstStep, bits);
                 reseal(b);
               },
               "not finite"}),
    test::byName);

TEST(GhostFile, SomethingThatIsNotAFileIsMovedAsideToo) {
  ScratchFolder dir;
  const fs::path file = ghostFile::pathFor(dir.path, 0);
  fs::create_directories(file);  // a folder where the file should be
  ghostFile::LoadResult r = ghostFile::loadGhostFile(file, 0);
  EXPECT_EQ(r.outcome, LoadOutcome::movedAside) << r.reason;
  EXPECT_TRUE(fs::is_directory(r.movedTo));
  EXPECT_FALSE(fs::exists(file));
}

TEST(GhostFile, ASecondDamagedFileIsKeptBesideTheFirst) {
  ScratchFolder dir;
  const fs::path file = ghostFile::pathFor(dir.path, 1);
  writeBytes(file, {1, 2, 3});
  const fs::path first = ghostFile::loadGhostFile(file, 1).movedTo;
  writeBytes(file, {4, 5, 6});
  const fs::path second = ghostFile::loadGhostFile(file, 1).movedTo;
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(readBytes(first), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(readBytes(second), (std::vector<uint8_t>{4, 5, 6}));
}

// A child process replaces the file again and again, alternating two sets of ghosts, and is
// killed with SIGKILL at a moment that varies from round to round; the file it leaves must be
// one of the two sets, whole. The sets are large, so that most kills fall inside a write.
TEST(GhostFile, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
  ScratchFolder dir;
  const fs::path file = ghostFile::pathFor(dir.path, 5);
  const std::vector<ghostJump> a = {makeJump(0, 10, 1000, 1.0f), makeJump(1, 11, 1000, 2.0f)};
  const std::vector<ghostJump> b = {makeJump(0, 20, 900, 5.0f)};
  ASSERT_TRUE(ghostFile::writeGhostFile(file, 5, a));
  int sawA = 0, sawB = 0, midWrite = 0;
  fs::path temp = file;
  temp += ".tmp";
  // The child writes the files' bytes made beforehand, as writeGhostFile writes them, so that
  // its time goes to writing rather than to encoding (which, under the sanitizers, left almost
  // no kill inside a write). At least 12 rounds, and more (up to 200) until a kill has fallen
  // inside a write. The child says when its first write is done, so that a slow start (a fork
  // under the sanitizers copies a large address space) does not eat the delay before the kill.
  const std::vector<uint8_t> bytesA = ghostFile::encode(5, a), bytesB = ghostFile::encode(5, b);
  for (int round = 0; round < 200 && (round < 12 || midWrite == 0); ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      ghostFile::writeGhostFile(file, 5, b);
      const char one = 1;
      if (write(ready[1], &one, 1) != 1) _exit(1);
      for (int i = 0;; ++i) writeFileAtomically(file, i % 2 ? bytesB : bytesA);
      _exit(0);
    }
    close(ready[1]);
    char got = 0;
    const bool started = read(ready[0], &got, 1) == 1;
    close(ready[0]);
    if (started) usleep(static_cast<useconds_t>((round % 12) * 1500));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (fs::exists(temp)) ++midWrite;
    ghostFile::LoadResult r = ghostFile::loadGhostFile(file, 5);
    ASSERT_EQ(r.outcome, LoadOutcome::loaded) << "round " << round << ": " << r.reason;
    if (r.jumps.size() == 2) {
      expectSame(r.jumps, a);
      ++sawA;
    } else {
      expectSame(r.jumps, b);
      ++sawB;
    }
  }
  // A leftover temporary file is not the ghost file and is overwritten by the next write.
  ASSERT_TRUE(ghostFile::writeGhostFile(file, 5, b));
  EXPECT_EQ(ghostFile::loadGhostFile(file, 5).jumps.size(), 1u);
  EXPECT_GT(sawA + sawB, 0);
  // Kills did fall inside writes (the temporary file was left behind).
  EXPECT_GT(midWrite, 0);
}

}  // namespace
}  // namespace rf
