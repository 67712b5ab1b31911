#pragma once
// Triangle geometry of our mesh primitives (box, sphere, capsule, cylinder), built at their real
// size and placed where a mesh part puts them, so the renderer never scales a primitive
// unevenly (a stretched capsule would flatten its ends and bend its normals).
//
// Winding: every triangle (a, b, c) has cross(b - a, c - a) pointing out of the solid, in scene
// numbers. The scene is left-handed, so seen from outside such a triangle turns clockwise on
// screen: the renderer culls with the clockwise face in front.

#include <cstdint>
#include <vector>

#include "platform/rendering.h"

namespace rf::engine::gl {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct TriangleMesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

// Detail levels of the round shapes (sphere, capsule, cylinder), level 0 the finest: the number
// of segments around, halving the triangles' count about four times a level. A round part far
// from the camera is drawn at the coarsest level whose outline stays within half a pixel of the
// true circle: a limb a few pixels across needs no more than eight sides, and a software
// rasterizer pays for every triangle it sets up, seen or not.
inline constexpr int kRoundDetailLevels = 3;
int roundSegments(int level);
// The level for a round cross-section `diameterPixels` across on screen (or in a shadow map's
// texels).
int roundDetailFor(float diameterPixels);
// Across, in metres, of a part's round cross-section (its segments' circle); 0 for a box, whose
// geometry is the same at every level.
float roundDiameter(const MeshPart& part);

// One part's primitive in the part's frame of reference (the bone's, or the renderer object's):
// sized by part.size, turned by part.rotation, moved to part.center, round shapes at the given
// detail level. Appends to `out`.
void appendPart(const MeshPart& part, TriangleMesh& out, int level = 0);

// The same shapes about the origin, unrotated (sizes as MeshPart documents them).
TriangleMesh makeBox(Vec3 size);
TriangleMesh makeSphere(float diameter, int segments = 24, int rings = 16);
// Along y; a height below the diameter gives a sphere.
TriangleMesh makeCapsule(float diameter, float height, int segments = 24, int capRings = 8);
TriangleMesh makeCylinder(float diameter, float height, int segments = 24);

}  // namespace rf::engine::gl
