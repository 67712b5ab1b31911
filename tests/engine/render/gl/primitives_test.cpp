#include "engine/render/gl/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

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

class PrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveShapes, AreClosedOutwardSolidsOfTheirSize) {
  const ShapeCase& c = GetParam();
  TriangleMesh m;
  appendPart(c.part, m);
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
  // Tessellation loses a little of the round shapes.
  EXPECT_GT(signedVolume(m), c.volume * 0.95);
  EXPECT_LT(signedVolume(m), c.volume * 1.001);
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
