#pragma once
// Seedable random numbers with our own distributions, so that a seed gives the same draws on
// every standard library.

#include <cstdint>

#include "platform/time.h"

namespace rf::engine {

class SplitMixRandom final : public Random {
 public:
  explicit SplitMixRandom(uint64_t seed = 0x5eed) { this->seed(seed); }
  void seed(uint64_t s) override;
  int range(int minInclusive, int maxExclusive) override;
  float range(float minInclusive, float maxInclusive) override;
  float value() override;
  uint64_t next();

 private:
  uint64_t s_[4];
};

}  // namespace rf::engine
