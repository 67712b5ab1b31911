#include "engine/render/gl/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "support/case_names.h"

namespace rf::engine::gl {
namespace {

// Signed volume by the divergence theorem: positive only when every triangle winds outward.
double signedVolume(const TriangleMesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

struct ShapeCase {
  const char* name;
  MeshPart part;
  Vec3 extent;    // full size of the bounding box
  double volume;  // of the ideal solid
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

MeshPart part(PrimitiveShape s, Vec3 size) {
  MeshPart p;
  p.shape = s;
  p.size = size;
  return p;
}

void checkSolid(const ShapeCase& c, int level) {
  TriangleMesh m;
  appendPart(c.part, m, level);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);

  Vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
  }
  EXPECT_NEAR(hi.x - lo.x, c.extent.x, 1e-3f);
  EXPECT_NEAR(hi.y - lo.y, c.extent.y, 1e-3f);
  EXPECT_NEAR(hi.z - lo.z, c.extent.z, 1e-3f);

  // Each face agrees with its vertices' normals: culling keeps exactly the outside.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &cc = m.vertices[m.indices[i + 2]];
    const Vec3 face = glm::cross(b.position - a.position, cc.position - a.position);
    if (glm::length(face) < 1e-9f) continue;
    ASSERT_GT(glm::dot(face, a.normal + b.normal + cc.normal), 0.0f) << "triangle " << i / 3;
  }
  // Tessellation loses a little of the round shapes, more with fewer sides: eight sides and
  // steps of 45 degrees from pole to pole keep about four fifths of a ball.
  const double kept[kRoundDetailLevels] = {0.95, 0.9, 0.75};
  EXPECT_GT(signedVolume(m), c.volume * kept[level]);
  EXPECT_LT(signedVolume(m), c.volume * 1.001);
}

class PrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};

// At every detail level: a far limb drawn coarser is still the same solid, only with fewer sides.
TEST_P(PrimitiveShapes, AreClosedOutwardSolidsOfTheirSizeAtEveryLevel) {
  for (int level = 0; level < kRoundDetailLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    checkSolid(GetParam(), level);
  }
}

constexpr double kPiD = 3.14159265358979323846;

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveShapes,
    ::testing::Values(
        ShapeCase{"box", part(PrimitiveShape::Box, {2, 1, 0.5f}), {2, 1, 0.5f}, 1.0},
        ShapeCase{
            "sphere", part(PrimitiveShape::Sphere, {1, 1, 1}), {1, 1, 1}, 4.0 / 3.0 * kPiD * 0.125},
        // A capsule keeps round ends whatever its height: 0.4 across, 2 tall.
        ShapeCase{"capsule",
                  part(PrimitiveShape::Capsule, {0.4f, 2, 0.4f}),
                  {0.4f, 2, 0.4f},
                  kPiD * 0.04 * 1.6 + 4.0 / 3.0 * kPiD * 0.008},
        // Shorter than it is wide: a sphere.
        ShapeCase{"short capsule",
                  part(PrimitiveShape::Capsule, {1, 0.5f, 1}),
                  {1, 1, 1},
                  4.0 / 3.0 * kPiD * 0.125},
        ShapeCase{
            "cylinder", part(PrimitiveShape::Cylinder, {1, 3, 1}), {1, 3, 1}, kPiD * 0.25 * 3}),
    test::byName);

// The level chosen for a round part's size on screen: its outline strays from the true circle by
// at most half a pixel, and a smaller part never gets more triangles than a larger one.
TEST(RoundDetail, CoarserLevelsOnlyWhereTheOutlineStaysWithinHalfAPixel) {
  const MeshPart sphere = part(PrimitiveShape::Sphere, {1, 1, 1});
  size_t lastTriangles = 0;
  for (float pixels : {1.0f, 4.0f, 8.0f, 13.0f, 14.0f, 20.0f, 29.0f, 30.0f, 60.0f, 400.0f}) {
    SCOPED_TRACE(std::to_string(pixels) + " px across");
    const int level = roundDetailFor(pixels);
    ASSERT_GE(level, 0);
    ASSERT_LT(level, kRoundDetailLevels);
    const int n = roundSegments(level);
    const float stray = pixels * 0.5f * (1.0f - std::cos(static_cast<float>(kPiD) / n));
    if (level > 0) {
      EXPECT_LE(stray, 0.5f);
    }
    // Not finer than needed: the next coarser level would stray by more than half a pixel.
    if (level + 1 < kRoundDetailLevels) {
      const int coarser = roundSegments(level + 1);
      EXPECT_GT(pixels * 0.5f * (1.0f - std::cos(static_cast<float>(kPiD) / coarser)), 0.5f);
    }
    TriangleMesh m;
    appendPart(sphere, m, level);
    EXPECT_GE(m.indices.size(), lastTriangles);
    lastTriangles = m.indices.size();
  }
  // A limb five pixels across (a hero 100 pixels tall) is drawn with a tenth of the triangles.
  TriangleMesh fine, limb;
  appendPart(part(PrimitiveShape::Capsule, {0.09f, 0.32f, 0.09f}), fine, 0);
  appendPart(part(PrimitiveShape::Capsule, {0.09f, 0.32f, 0.09f}), limb, roundDetailFor(5));
  EXPECT_LT(limb.indices.size() * 8, fine.indices.size());
  // A box has one geometry for every level.
  EXPECT_EQ(roundDiameter(part(PrimitiveShape::Box, {1, 2, 3})), 0.0f);
  EXPECT_EQ(roundDiameter(part(PrimitiveShape::Cylinder, {0.5f, 2, 0.5f})), 0.5f);
}

TEST(PrimitivePlacement, PartIsTurnedThenMovedToItsCentre) {
  MeshPart p = part(PrimitiveShape::Box, {2, 0.2f, 0.2f});
  p.center = Vec3(0, 1, 0);
  p.rotation = quatFromEuler(Vec3(0, 0, 90));  // the long side now stands along y
  TriangleMesh m;
  appendPart(p, m);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hi.y, 2.0f, 1e-4f);
  EXPECT_NEAR(hi.x - lo.x, 0.2f, 1e-4f);
  EXPECT_GT(signedVolume(m), 0.0);
}

}  // namespace
}  // namespace rf::engine::gl
