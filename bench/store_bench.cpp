// The settings store: one durable write, a read from memory, and opening a full save the way the
// start-up load reads it. The target for a write is p99.9 under 1 ms, so the write benchmark
// times every call and reports the distribution, not only the mean.
//
// Runs in a temporary folder under $TMPDIR (else /tmp): point TMPDIR at the disk the game saves
// to, since a memory-backed /tmp makes every sync free.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using rf::engine::openSettingsStore;

using rf::bench::ScratchDir;
constexpr const char* kScratchPrefix = "ragflip-store-bench";

// Every key of a full save: 12 levels, 6 tricks, 16 outfits.
std::vector<std::string> fullKeyTable() {
  std::vector<std::string> keys = {"coinCount",         "jumpPower",
                                   "flipSpeed",         "jumpPowerMax",
                                   "flipSpeedMax",      "currentSkin",
                                   "currentHair",       "currentCloth",
                                   "currentLevel",      "dayTimeNumber",
                                   "jumpHelpCompleted", "muteMusic",
                                   "muteAudioEffects",  "graphicQuality",
                                   "captureFlip",       "firstTimeInTheGame",
                                   "stats_totalScore",  "stats_jumps",
                                   "stats_doubleFlips", "stats_tripleFlips",
                                   "stats_mathes",      "stats_totalCoinsReceived",
                                   "stats_falls"};
  for (int i = 0; i < 12; ++i) {
    keys.push_back("levelUnlocked" + std::to_string(i));
    keys.push_back("levelScore" + std::to_string(i));
  }
  for (int i = 0; i < 6; ++i) keys.push_back("flipUnlocked" + std::to_string(i));
  for (int i = 0; i < 16; ++i) keys.push_back("clothPurchased" + std::to_string(i));
  return keys;
}

void fillFullStore(const fs::path& dir) {
  auto r = openSettingsStore(dir);
  int v = 1;
  for (const auto& key : fullKeyTable()) r.store->setInt(key, v++ % 3);
  r.store->setInt("levelUnlocked0", 1);
  r.store->setInt("flipUnlocked0", 1);
  r.store->checkpoint();
}

double percentile(std::vector<double>& sorted, double p) {
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

void reportDistribution(benchmark::State& state, std::vector<double> micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["p999_us"] = percentile(micros, 0.999);
  state.counters["max_us"] = micros.back();
}

void BM_StoreSetInt(benchmark::State& state) {
  ScratchDir dir{kScratchPrefix};
  fillFullStore(dir.path());
  auto r = openSettingsStore(dir.path());
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  int value = 0;
  for (auto _ : state) {
    // A new value every time, so no write is skipped as unchanged.
    const auto start = std::chrono::steady_clock::now();
    r.store->setInt("stats_jumps", ++value);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
  }
  reportDistribution(state, std::move(micros));
}
BENCHMARK(BM_StoreSetInt)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StoreGetIntCached(benchmark::State& state) {
  ScratchDir dir{kScratchPrefix};
  fillFullStore(dir.path());
  auto r = openSettingsStore(dir.path());
  const auto keys = fullKeyTable();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.store->getInt(keys[i], 0));
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_StoreGetIntCached);

// Open the save and read every key, as the start-up load does (including its two writes of
// flags already stored, which must cost nothing). Closing is not timed.
void BM_StoreOpenAndReadFull(benchmark::State& state) {
  ScratchDir dir{kScratchPrefix};
  fillFullStore(dir.path());
  const auto keys = fullKeyTable();
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto r = openSettingsStore(dir.path());
    int sum = 0;
    for (const auto& key : keys) sum += r.store->getInt(key, 0);
    r.store->setInt("levelUnlocked0", 1);
    r.store->setInt("flipUnlocked0", 1);
    benchmark::DoNotOptimize(sum);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
    state.PauseTiming();
    r.store.reset();
    state.ResumeTiming();
  }
  reportDistribution(state, std::move(micros));
}
BENCHMARK(BM_StoreOpenAndReadFull)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
