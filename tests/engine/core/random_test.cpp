/*
 * Checks that SplitMixRandom repeats its draws for a given seed, that integer ranges leave out
 * their upper end and that float ranges stay within both ends.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

namespace rf {
namespace {

TEST(Random, TheSameSeedGivesTheSameDraws) {
  engine::SplitMixRandom a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    // One differing draw among the hundred is enough, since two seeds may agree on single values
    // by chance.
    differs = differs || x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
  a.seed(7);
  b.seed(7);
  EXPECT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
}

TEST(Random, IntegerRangesAreHalfOpenAndCoverEveryValue) {
  engine::SplitMixRandom r(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range(1, 5);  // the four fall sounds
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(r.range(3, 3), 3) << "an empty range gives its start";
  EXPECT_EQ(r.range(INT32_MIN, INT32_MIN + 1), INT32_MIN);
}

TEST(Random, FloatRangesAreClosed) {
  engine::SplitMixRandom r(2);
  // With lo starting at 1 and hi at 0, the last checks pass only if draws come near both ends.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = r.range(-2.0f, 2.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 2.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -1.99f);
  EXPECT_GT(hi, 1.99f);
  EXPECT_EQ(r.range(5.0f, 5.0f), 5.0f);
}

}  // namespace
}  // namespace rf
