/*
 * Stretches one 64-bit seed into four state words and steps them on each draw; the int and float
 * draws all go through next(), so equal seeds and equal calls give equal results.
 */
#include "engine/core/random.h"

namespace rf::engine {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void SplitMixRandom::seed(uint64_t s) {
  // Each pass advances s, and the mixing is one-to-one, so the four words differ and cannot all be
  // zero, a state next() would never leave.
  for (auto& v : s_) v = splitmix(s);
}

// xoshiro256**
uint64_t SplitMixRandom::next() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int SplitMixRandom::range(int minInclusive, int maxExclusive) {
  // An empty or reversed range uses up no draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, since INT_MIN to INT_MAX would overflow an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = next();
  while (r >= limit);
  return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float SplitMixRandom::value() {
  // 24 bits over [0, 2^24] inclusive, so both ends of a closed range can come up.
  const uint64_t r = next() % ((1u << 24) + 1);
  return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float SplitMixRandom::range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace rf::engine
