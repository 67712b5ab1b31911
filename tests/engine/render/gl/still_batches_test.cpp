#include "engine/render/gl/still_batches.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace rf::engine::gl {
namespace {

// A small level: boxes of two materials, a lone box of a third, and a ball, each its own
// renderer; the draw numbers are the places in the list.
class StillBatchesTest : public ::testing::Test {
 public:
  void SetUp() override {
    box.parts.push_back(MeshPart{});  // a unit box
    otherBox.parts.push_back(MeshPart{});
    MeshPart ball;
    ball.shape = PrimitiveShape::Sphere;
    ball.size = Vec3(0.5f);
    sphere.parts.push_back(ball);
    for (int i = 0; i < 6; ++i) {
      const Material* m = i < 3 ? &red : i < 5 ? &grey : &blue;
      models.push_back(glm::translate(Mat4(1), Vec3(static_cast<float>(i) * 2.0f, 0, 0)));
      parts.push_back({&owners[i], &box, 0, m, models.back(), static_cast<size_t>(i)});
    }
    parts.push_back({&owners[6], &sphere, 0, &red, Mat4(1), 6});
    original = parts;
  }

  // One frame of the parts as they stand; true when the groups were made again.
  bool frame() {
    std::vector<StillCandidate> f = parts;
    return still.update(f, parts.size(), Vec3(0, 0, -10));
  }
  // Frames until the parts have been still long enough to join.
  void settle() {
    for (int i = 0; i < StillBatches::kFramesStill; ++i) frame();
  }
  std::vector<int> merged() const {
    return std::vector<int>(still.merged().begin(), still.merged().end());
  }

  Mesh box, otherBox, sphere;
  Material red, grey, blue;
  int owners[7]{};
  std::vector<Mat4> models;
  std::vector<StillCandidate> parts, original;
  StillBatches still;
};

TEST_F(StillBatchesTest, PartsJoinAfterStayingPutAndGroupByMaterial) {
  for (int i = 1; i < StillBatches::kFramesStill; ++i) {
    frame();
    ASSERT_TRUE(still.groups().empty()) << "frame " << i;
    ASSERT_EQ(merged(), std::vector<int>(7, 0));
  }
  EXPECT_TRUE(frame());
  ASSERT_EQ(still.groups().size(), 2u);  // red and grey; blue's box alone, the ball never
  EXPECT_EQ(merged(), (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
  size_t boxes = 0;
  for (const StillGroup& g : still.groups()) boxes += g.places.size();
  EXPECT_EQ(boxes, 5u);
  // Nothing moves: the groups are kept, not made again.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(frame());
  EXPECT_EQ(merged(), (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
}

TEST_F(StillBatchesTest, AGroupShowsItsPartsWhereTheyAreInWorldSpace) {
  // Turned and stretched, so that the normals need the inverse transpose.
  parts[0].model = glm::scale(
      glm::rotate(glm::translate(Mat4(1), Vec3(1, 2, 3)), 0.7f, glm::normalize(Vec3(0, 1, 1))),
      Vec3(2, 1, 0.5f));
  settle();
  const Material* red0 = parts[0].material;
  const StillGroup* red = nullptr;
  for (const StillGroup& g : still.groups())
    if (g.material == red0) red = &g;
  ASSERT_NE(red, nullptr);
  TriangleMesh local;
  appendPart(box.parts[0], local);
  const size_t n = local.vertices.size();
  ASSERT_EQ(red->mesh.vertices.size(), 3 * n);
  ASSERT_EQ(red->mesh.indices.size(), 3 * local.indices.size());
  // Each member's vertices are its box moved by its model, wherever the group put it.
  const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(parts[0].model)));
  bool found = false;
  for (size_t first = 0; first < red->mesh.vertices.size(); first += n) {
    bool all = true;
    for (size_t v = 0; v < n && all; ++v) {
      const MeshVertex& got = red->mesh.vertices[first + v];
      const Vec3 p = Vec3(parts[0].model * Vec4(local.vertices[v].position, 1));
      const Vec3 nrm = normals * local.vertices[v].normal;
      all = glm::length(got.position - p) < 1e-5f && glm::length(got.normal - nrm) < 1e-5f;
    }
    if (all) {
      found = true;
      for (size_t i = 0; i < local.indices.size(); ++i)
        EXPECT_EQ(red->mesh.indices[first / n * local.indices.size() + i],
                  local.indices[i] + first);
    }
  }
  EXPECT_TRUE(found) << "no member of the red group where the first box stands";
}

TEST_F(StillBatchesTest, AChangedPartLeavesTheFrameItChanges) {
  struct Change {
    const char* what;
    void (*apply)(StillCandidate&, StillBatchesTest&);
  };
  const Change changes[] = {
      {"moved", [](StillCandidate& c, StillBatchesTest&) { c.model[3].y += 0.01f; }},
      {"another material", [](StillCandidate& c, StillBatchesTest& t) { c.material = &t.blue; }},
      {"another mesh", [](StillCandidate& c, StillBatchesTest& t) { c.mesh = &t.otherBox; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    parts = original;
    still = StillBatches{};
    settle();
    ASSERT_EQ(merged()[1], 1);
    change.apply(parts[1], *this);
    EXPECT_TRUE(frame());
    EXPECT_EQ(merged()[1], 0);
    EXPECT_EQ(merged()[0], 1);  // red keeps two boxes
    // Staying as it now is, it waits its frames again before it joins again (the change's own
    // frame was the first).
    for (int i = 2; i < StillBatches::kFramesStill; ++i) {
      frame();
      ASSERT_EQ(merged()[1], 0) << "frame " << i;
    }
    EXPECT_TRUE(frame());
    EXPECT_EQ(merged()[1], 1);  // (as blue, it makes blue a group of two)
  }
}

TEST_F(StillBatchesTest, APartThatGoesAwayLeavesItsGroupAndTheDrawNumbersFollowTheFrame) {
  settle();
  // The second box's renderer is gone; the others are numbered anew.
  parts.erase(parts.begin() + 1);
  for (size_t i = 0; i < parts.size(); ++i) parts[i].draw = i;
  EXPECT_TRUE(frame());
  EXPECT_EQ(merged(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
  // The red group holds two boxes now.
  for (const StillGroup& g : still.groups()) {
    if (g.material == &red) {
      EXPECT_EQ(g.places.size(), 2u);
    }
  }
}

}  // namespace
}  // namespace rf::engine::gl
