#include "engine/render/gl/primitives.h"

#include <algorithm>
#include <cmath>

namespace rf::engine::gl {

namespace {

// Orders each triangle so that its winding agrees with its vertices' outward normals; the
// builders below only have to get the normals right.
void orientOutward(TriangleMesh& m, size_t firstIndex) {
  for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
    const MeshVertex& a = m.vertices[m.indices[i]];
    const MeshVertex& b = m.vertices[m.indices[i + 1]];
    const MeshVertex& c = m.vertices[m.indices[i + 2]];
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0)
      std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

void quad(TriangleMesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Latitude rings of a sphere of radius r; rings in the upper half are lifted by +lift, those in
// the lower half lowered by it (a capsule). The equator is doubled when lifted so that the
// cylinder between the halves gets its own band.
TriangleMesh roundShape(float r, float lift, int segments, int halfRings) {
  TriangleMesh m;
  segments = std::max(3, segments);
  halfRings = std::max(1, halfRings);
  std::vector<std::pair<float, float>> rings;  // (latitude, y offset)
  for (int i = 0; i <= halfRings; ++i)
    rings.emplace_back(kPi * 0.5f * (1.0f - float(i) / halfRings), lift);
  for (int i = lift > 0 ? 0 : 1; i <= halfRings; ++i)
    rings.emplace_back(-kPi * 0.5f * float(i) / halfRings, -lift);
  const float totalHeight = 2 * (r + lift);
  for (size_t k = 0; k < rings.size(); ++k) {
    const auto [lat, dy] = rings[k];
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2 * kPi * float(s) / segments;
      const Vec3 n(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
      const Vec3 p = n * r + Vec3(0, dy, 0);
      m.vertices.push_back({p, n, Vec2(float(s) / segments, (p.y + r + lift) / totalHeight)});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t k = 0; k + 1 < rings.size(); ++k)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = k * row + s, b = a + 1, c = a + row + 1, d = a + row;
      // The rows at the poles collapse to a point: one triangle each, not a degenerate quad.
      if (k == 0)
        m.indices.insert(m.indices.end(), {a, c, d});
      else if (k + 2 == rings.size())
        m.indices.insert(m.indices.end(), {a, b, d});
      else
        quad(m, a, b, c, d);
    }
  orientOutward(m, 0);
  return m;
}

}  // namespace

TriangleMesh makeBox(Vec3 size) {
  TriangleMesh m;
  const Vec3 h = size * 0.5f;
  // Each face: its normal and two in-plane axes.
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                            {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
      m.vertices.push_back({(f[0] + f[1] * su[k] + f[2] * sv[k]) * h, f[0], uvs[k]});
    quad(m, base, base + 1, base + 2, base + 3);
  }
  orientOutward(m, 0);
  return m;
}

TriangleMesh makeSphere(float diameter, int segments, int rings) {
  return roundShape(diameter * 0.5f, 0, segments, std::max(1, rings / 2));
}

TriangleMesh makeCapsule(float diameter, float height, int segments, int capRings) {
  const float r = diameter * 0.5f;
  return roundShape(r, std::max(0.0f, height * 0.5f - r), segments, capRings);
}

TriangleMesh makeCylinder(float diameter, float height, int segments) {
  TriangleMesh m;
  segments = std::max(3, segments);
  const float r = diameter * 0.5f, h = height * 0.5f;
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int k = 0; k < 2; ++k)
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2 * kPi * float(s) / segments;
      const Vec3 n(std::sin(lon), 0, std::cos(lon));
      m.vertices.push_back(
          {n * r + Vec3(0, k ? h : -h, 0), n, Vec2(float(s) / segments, float(k))});
    }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    quad(m, s, s + 1, s + row + 1, s + row);
  for (int k = 0; k < 2; ++k) {
    const Vec3 n(0, k ? 1.0f : -1.0f, 0);
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({n * h, n, Vec2(0.5f)});
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2 * kPi * float(s) / segments;
      const Vec3 d(std::sin(lon), 0, std::cos(lon));
      m.vertices.push_back({d * r + n * h, n, Vec2(0.5f) + 0.5f * Vec2(d.x, d.z)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
      m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
  }
  orientOutward(m, 0);
  return m;
}

namespace {
// Segments around, rings of a sphere, rings of each end of a capsule: the rings keep the
// latitude steps about as wide as the segments' longitude steps.
struct RoundDetail {
  int segments, sphereRings, capRings;
};
constexpr RoundDetail kRoundDetail[kRoundDetailLevels] = {{24, 16, 8}, {12, 8, 4}, {8, 6, 2}};
}  // namespace

int roundSegments(int level) {
  return kRoundDetail[std::clamp(level, 0, kRoundDetailLevels - 1)].segments;
}

int roundDetailFor(float diameterPixels) {
  // A regular n-gon inscribed in a circle of radius r strays from it by r (1 - cos(pi / n)) at
  // the middle of each side.
  const float r = std::max(0.0f, diameterPixels) * 0.5f;
  for (int level = kRoundDetailLevels - 1; level > 0; --level)
    if (r * (1.0f - std::cos(kPi / static_cast<float>(roundSegments(level)))) <= 0.5f) return level;
  return 0;
}

float roundDiameter(const MeshPart& part) {
  return part.shape == PrimitiveShape::Box ? 0.0f : part.size.x;
}

void appendPart(const MeshPart& part, TriangleMesh& out, int level) {
  const RoundDetail& d = kRoundDetail[std::clamp(level, 0, kRoundDetailLevels - 1)];
  TriangleMesh shape;
  switch (part.shape) {
    case PrimitiveShape::Box:
      shape = makeBox(part.size);
      break;
    case PrimitiveShape::Sphere:
      shape = makeSphere(part.size.x, d.segments, d.sphereRings);
      break;
    case PrimitiveShape::Capsule:
      shape = makeCapsule(part.size.x, part.size.y, d.segments, d.capRings);
      break;
    case PrimitiveShape::Cylinder:
      shape = makeCylinder(part.size.x, part.size.y, d.segments);
      break;
  }
  const Quat q = glm::normalize(part.rotation);
  const uint32_t base = static_cast<uint32_t>(out.vertices.size());
  for (const MeshVertex& v : shape.vertices)
    out.vertices.push_back({part.center + q * v.position, q * v.normal, v.uv});
  for (uint32_t i : shape.indices) out.indices.push_back(base + i);
}

}  // namespace rf::engine::gl
