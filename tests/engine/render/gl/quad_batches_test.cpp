#include "engine/render/gl/quad_batches.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "support/case_names.h"

namespace rf::engine::gl {
namespace {

struct Quad {
  uint32_t texture;
  float x0, y0, x1, y1;  // pixels
  bool opaque = false;
};

// The quads in drawing order, each its own colour (red holds its number), batched as the
// interface batches them: a new batch whenever the way of drawing changes.
QuadBatcher batched(const std::vector<Quad>& quads) {
  QuadBatcher b;
  for (size_t i = 0; i < quads.size(); ++i) {
    const Quad& q = quads[i];
    const Vec3 c[4] = {{q.x0, q.y1, 0}, {q.x1, q.y1, 0}, {q.x1, q.y0, 0}, {q.x0, q.y0, 0}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    b.quad(q.texture, c, uv, Vec4(static_cast<float>(i), 0, 0, 1), false, q.opaque);
  }
  return b;
}

// What each pixel of a 32 x 32 screen is drawn with, in order: the same lists draw the same
// picture whatever is blended.
std::map<std::pair<int, int>, std::vector<int>> painted(const QuadBatcher& b) {
  std::map<std::pair<int, int>, std::vector<int>> out;
  for (const QuadBatch& batch : b.batches)
    for (size_t v = batch.first; v < batch.first + batch.count; v += 6) {
      Vec2 lo(1e9f), hi(-1e9f);
      for (size_t k = v; k < v + 6; ++k) {
        lo = glm::min(lo, Vec2(b.vertices[k].position));
        hi = glm::max(hi, Vec2(b.vertices[k].position));
      }
      for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
          out[{x, y}].push_back(static_cast<int>(b.vertices[v].color.r));
    }
  return out;
}

size_t vertexCount(const QuadBatcher& b) {
  size_t n = 0;
  for (const QuadBatch& batch : b.batches) n += batch.count;
  return n;
}

struct MergeCase {
  const char* name;
  std::vector<Quad> quads;
  size_t batchesAfter;
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class QuadBatchesMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(QuadBatchesMergeTest, JoinsOnlyRunsNothingBetweenOverlaps) {
  QuadBatcher b = batched(GetParam().quads);
  const auto before = painted(b);
  const size_t vertices = b.vertices.size();
  b.mergeApart();
  EXPECT_EQ(b.batches.size(), GetParam().batchesAfter);
  EXPECT_EQ(b.vertices.size(), vertices);
  EXPECT_EQ(vertexCount(b), vertices);
  EXPECT_EQ(painted(b), before);
}

// Textures 1 and 2 are two pictures; 0 is flat colour.
INSTANTIATE_TEST_SUITE_P(
    Layouts, QuadBatchesMergeTest,
    ::testing::Values(
        // Three buttons in a row, each a panel and a label: panels join, labels join.
        MergeCase{"ButtonsInARow",
                  {{1, 0, 0, 8, 4}, {2, 1, 1, 7, 3}, {1, 10, 0, 18, 4}, {2, 11, 1, 17, 3},
                   {1, 20, 0, 28, 4}, {2, 21, 1, 27, 3}},
                  2},
        // A panel over the first label keeps the second panel from joining the first.
        MergeCase{"OverlapKeepsOrder",
                  {{1, 0, 0, 8, 8}, {2, 2, 2, 6, 6}, {1, 4, 4, 12, 12}},
                  3},
        // A run joins the latest earlier one of its kind: passing a far run of another kind,
        // but never past one that overlaps it.
        MergeCase{"LatestOfItsKind",
                  {{1, 0, 0, 4, 4}, {2, 20, 20, 24, 24}, {1, 10, 0, 14, 4}, {2, 10, 2, 14, 6},
                   {1, 10, 10, 14, 14}},
                  3},
        // Touching edges count as overlapping.
        MergeCase{"SharedEdge", {{1, 0, 0, 4, 4}, {2, 4, 0, 8, 4}, {1, 8, 0, 12, 4}}, 3},
        // Opaque and blended runs of one picture draw apart.
        MergeCase{"OpaqueIsAnotherKind",
                  {{1, 0, 0, 4, 4, true}, {2, 10, 10, 12, 12}, {1, 20, 0, 24, 4, false}},
                  3},
        // Two runs are left as they are.
        MergeCase{"TwoRuns", {{1, 0, 0, 4, 4}, {2, 10, 0, 14, 4}}, 2}),
    test::byName);

// Random screens of small overlapping quads in three kinds: every pixel is drawn with the same
// quads in the same order after merging, and the list never grows.
TEST(QuadBatchesTest, RandomScreensDrawTheSame) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> at(0, 28), size(1, 6), kind(0, 2);
  for (int round = 0; round < 300; ++round) {
    std::vector<Quad> quads;
    for (int i = 0; i < 12; ++i) {
      const float x = static_cast<float>(at(rng)), y = static_cast<float>(at(rng));
      quads.push_back({static_cast<uint32_t>(kind(rng)), x, y, x + static_cast<float>(size(rng)),
                       y + static_cast<float>(size(rng))});
    }
    QuadBatcher b = batched(quads);
    const auto before = painted(b);
    const size_t batches = b.batches.size();
    b.mergeApart();
    ASSERT_EQ(painted(b), before) << "round " << round;
    ASSERT_LE(b.batches.size(), batches);
  }
}

}  // namespace
}  // namespace rf::engine::gl
