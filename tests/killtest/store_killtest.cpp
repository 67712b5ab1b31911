// The save under hard kills: a child process writes through the game's store (the SQLite store,
// opened as the game opens it) as fast as it can and is killed with SIGKILL at a random moment;
// the parent then checks the file. Repeated round after round on the same save folder, so every
// round also starts the store on the journal the previous kill left behind.
//
//   ragflip_store_killtest [--kills N] [--max-delay-ms MS] [--seed S] [--dir DIR]
//
// The child acknowledges each write call once it has returned, by its index, on a pipe. Its
// writes are a function of (seed, round, index) that the parent computes too, so after a kill the
// parent knows the store exactly as it was after the last acknowledged write and after the one
// in flight. The file must be one of those two (every acknowledged write is there, and the one
// in flight is there whole or not at all) and must pass SQLite's integrity check. Values are
// distinct and rising, so no write can be mistaken for another.
//
// Exit code 0 when nothing was lost and no file was damaged, 1 otherwise, 2 for a bad argument.

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/store/sqlite_store.h"
#include "killtest/kill_support.h"

namespace {

namespace fs = std::filesystem;
using rf::IntSetting;
using rf::killtest::Checked;
using rf::killtest::mix;
using rf::killtest::readSave;
using rf::killtest::Values;


// Writes per round stay below this, so values of different rounds never meet.
constexpr int kOpsPerRound = 100000;

const char* const kSingleKeys[] = {"coinCount",   "stats_jumps", "stats_falls", "levelScore0",
                                   "levelScore1", "levelScore2", "currentSkin", "dayTimeNumber"};

// One call of the game on its store: one key, a purchase (coins and item), the first run's
// keys, or a checkpoint as a scene load makes it.
struct Op {
  enum class Kind { one, purchase, firstRun, checkpoint } kind = Kind::one;
  std::string keys[2];
  int value = 0;
  int keyCount() const { return kind == Kind::one ? 1 : kind == Kind::checkpoint ? 0 : 2; }
};

Op opFor(uint64_t seed, int round, int index) {
  const uint64_t r = mix(seed ^ mix(static_cast<uint64_t>(round) * kOpsPerRound + index));
  Op op;
  op.value = round * kOpsPerRound + index + 1;
  const unsigned pick = static_cast<unsigned>(r % 100);
  if (pick < 62) {
    op.keys[0] = kSingleKeys[(r >> 8) % std::size(kSingleKeys)];
  } else if (pick < 84) {
    op.kind = Op::Kind::purchase;
    op.keys[0] = "coinCount";
    op.keys[1] = "clothPurchased" + std::to_string((r >> 8) % 4);
  } else if (pick < 94) {
    op.kind = Op::Kind::firstRun;
    op.keys[0] = "graphicQuality";
    op.keys[1] = "firstTimeInTheGame";
  } else {
    op.kind = Op::Kind::checkpoint;
  }
  return op;
}

void applyOp(const Op& op, Values& values) {
  for (int k = 0; k < op.keyCount(); ++k) values[op.keys[k]] = op.value;
}

[[noreturn]] void writer(const fs::path& dir, uint64_t seed, int round, int ackFd) {
  rf::engine::StoreOpenResult r = rf::engine::openSettingsStore(dir);
  if (r.outcome != rf::engine::StoreOpenResult::Outcome::opened) {
    std::fprintf(stderr, "round %d: the store did not open normally: %s\n", round,
                 r.notice.c_str());
    _exit(3);
  }
  for (int index = 0; index < kOpsPerRound - 1; ++index) {
    const Op op = opFor(seed, round, index);
    switch (op.kind) {
      case Op::Kind::one:
        r.store->setInt(op.keys[0], op.value);
        break;
      case Op::Kind::purchase:
      case Op::Kind::firstRun:
        r.store->setInts({IntSetting{op.keys[0], op.value}, IntSetting{op.keys[1], op.value}});
        break;
      case Op::Kind::checkpoint:
        r.store->checkpoint();
        break;
    }
    if (r.store->saveStatus() != rf::SaveStatus::saving) _exit(4);
    if (write(ackFd, &index, sizeof index) != sizeof index) _exit(5);
  }
  pause();
  _exit(0);
}



int usage(const char* why) {
  std::fprintf(stderr,
               "ragflip_store_killtest: %s\n"
               "usage: ragflip_store_killtest [--kills N] [--max-delay-ms MS] [--seed S] "
               "[--dir DIR]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rf::killtest::Options o;
  o.kills = 40;
  o.maxDelayMs = 20;
  if (std::string why = rf::killtest::parseOptions(argc, argv, o, [](auto&, auto) { return false; });
      !why.empty())
    return usage(why.c_str());
  const int kills = o.kills;
  const int maxDelayMs = o.maxDelayMs;
  const uint64_t seed = o.seed;
  fs::path dir = o.dir;
  if (kills >= 2147483647 / kOpsPerRound) return usage("too many kills for distinct values");
  const bool ownDir = dir.empty();
  if (ownDir) {
    dir = rf::killtest::scratchFolder("ragflip-killtest");
    if (dir.empty()) return usage("cannot make a temporary folder");
  }
  std::printf("kill test: %d kills, up to %d ms apart, seed %llu, in %s\n", kills, maxDelayMs,
              static_cast<unsigned long long>(seed), dir.c_str());
  std::fflush(stdout);

  const auto started = std::chrono::steady_clock::now();
  Values expected;  // the store as the last check found it
  long long acknowledged = 0, inFlightStored = 0, lost = 0, damaged = 0, refusedOpens = 0;
  for (int round = 1; round <= kills; ++round) {
    int ack[2];
    if (pipe(ack) != 0) return usage("pipe");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return usage("fork");
    if (child == 0) {
      close(ack[0]);
      writer(dir, seed, round, ack[1]);
    }
    close(ack[1]);

    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::microseconds(mix(seed ^ (0xC0FFEEull + round)) % (maxDelayMs * 1000ull));
    int acked = 0;
    bool orderOk = true;
    auto take = [&](int index) {
      orderOk = orderOk && index == acked;
      ++acked;
    };
    int index = 0;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() < 0) break;
      pollfd p{ack[0], POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        if (std::chrono::steady_clock::now() >= deadline) break;
        continue;
      }
      if (read(ack[0], &index, sizeof index) != sizeof index) break;
      take(index);
    }
    kill(child, SIGKILL);
    while (read(ack[0], &index, sizeof index) == sizeof index) take(index);
    close(ack[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      ++refusedOpens;
      std::fprintf(stderr, "round %d: the writer ended on its own (status %d)\n", round, status);
    }

    Values afterAcked = expected;
    for (int i = 0; i < acked; ++i) {
      const Op op = opFor(seed, round, i);
      if (op.kind != Op::Kind::checkpoint) ++acknowledged;
      applyOp(op, afterAcked);
    }
    Values afterInFlight = afterAcked;
    applyOp(opFor(seed, round, acked), afterInFlight);

    // A kill before the save was first made leaves no file, which is right while nothing was
    // acknowledged.
    std::error_code ec;
    Checked found;
    found.readable = found.intact = true;
    if (fs::exists(dir / "settings.db", ec)) found = readSave(dir / "settings.db", true);
    if (!found.readable || !found.intact) {
      ++damaged;
      std::fprintf(stderr, "round %d: the save is damaged: %s\n", round, found.error.c_str());
    }
    if (!orderOk) std::fprintf(stderr, "round %d: acknowledgements out of order\n", round);
    if (found.values == afterAcked) {
    } else if (found.values == afterInFlight) {
      ++inFlightStored;
    } else {
      long long missing = 0;
      for (const auto& [key, value] : afterAcked) {
        auto it = found.values.find(key);
        if (it == found.values.end() || it->second < value) ++missing;
      }
      lost += missing > 0 ? missing : 1;
      std::fprintf(stderr, "round %d: after %d acknowledged writes the save holds:\n", round,
                   acked);
      for (const auto& [key, value] : afterAcked) {
        auto it = found.values.find(key);
        std::fprintf(stderr, "  %s: expected %lld, found %s\n", key.c_str(),
                     static_cast<long long>(value),
                     it == found.values.end() ? "nothing" : std::to_string(it->second).c_str());
      }
    }
    expected = found.values;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "kill test: %d kills, %lld acknowledged writes, %lld lost, %lld damaged files, "
      "%lld writers that did not end by the kill; the write in flight was found stored %lld "
      "times; %.1f s\n",
      kills, acknowledged, lost, damaged, refusedOpens, inFlightStored, seconds);
  const bool ok = lost == 0 && damaged == 0 && refusedOpens == 0;
  if (ownDir && ok) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  } else if (!ok) {
    std::printf("kill test: the save folder is kept: %s\n", dir.c_str());
  }
  return ok ? 0 : 1;
}
