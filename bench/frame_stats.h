#pragma once
// One frame timed and its heap allocations counted, and the counters a distribution of frames
// reports: the median, the 99th percentile and the worst frame in milliseconds, and the
// allocations per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "alloc_counter.h"

namespace rf::bench {

// Runs `frame` once; its time goes to `ms`, its allocations are added to `allocs`.
template <class Frame>
void timeFrame(Frame&& frame, std::vector<double>& ms, uint64_t& allocs) {
  const uint64_t a = allocations();
  const auto t0 = std::chrono::steady_clock::now();
  frame();
  const auto t1 = std::chrono::steady_clock::now();
  allocs += allocations() - a;
  ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
}

// The frame at quantile `q` (0.5 the median) of frames sorted by time; 0 without any.
inline double atQuantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
}

inline void reportFrames(benchmark::State& state, std::vector<double> ms, uint64_t allocs) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = atQuantile(ms, 0.50);
  state.counters["p99_ms"] = atQuantile(ms, 0.99);
  state.counters["max_ms"] = ms.back();
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(ms.size());
}

}  // namespace rf::bench
