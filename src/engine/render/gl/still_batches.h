#pragma once
// Opaque parts of meshes that have stayed where they are, merged by material into one mesh each
// in world space, so that a still level costs a handful of draws instead of one per part: a
// software driver spends about as much on setting up a draw as on a small part's pixels.
//
// A part joins once it has kept its place, mesh and material for kFramesStill frames in a row,
// and leaves the frame it changes any of them; the groups are made again whenever the set of
// joined parts changes, so a merged mesh always shows its parts exactly where they are. Round
// parts (spheres, capsules, cylinders) never join: their detail follows their size on screen
// from frame to frame, which a merged mesh could not. A material's part alone stays as it is.
// Once made, a frame's bookkeeping allocates nothing. No GL here.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/gl/primitives.h"
#include "platform/rendering.h"

namespace rf::engine::gl {

// One opaque part of a mesh renderer this frame.
struct StillCandidate {
  const void* owner;  // the renderer
  const Mesh* mesh;
  uint32_t part;  // in mesh->parts
  const Material* material;
  Mat4 model;
  size_t draw;  // the caller's number for it this frame (its place in the frame's draw list)
};

struct StillGroup {
  const Material* material;
  TriangleMesh mesh;         // the members in world space, nearest to the eye it was made for first
  std::vector<Vec3> places;  // the members' positions, for the group's place among the draws
};

class StillBatches {
 public:
  static constexpr int kFramesStill = 30;

  // Takes this frame's candidates (in any order; reordered). Returns true when the groups were
  // made again, `eye` ordering each group's members near to far.
  bool update(std::vector<StillCandidate>& frame, size_t draws, const Vec3& eye);

  // Per draw number of the last update: 1 where the part is drawn as part of a group.
  const std::vector<char>& merged() const { return merged_; }
  const std::vector<StillGroup>& groups() const { return groups_; }

 private:
  struct Entry {
    const void* owner;
    const Mesh* mesh;
    uint32_t part;
    const Material* material;
    Mat4 model;
    int frames;  // in a row in this place, this one included
    bool sameAs(const Entry& o) const {
      return owner == o.owner && mesh == o.mesh && part == o.part && material == o.material &&
             model == o.model;
    }
  };
  void rebuild(const Vec3& eye);

  std::vector<Entry> history_, next_;    // by (owner, mesh, part)
  std::vector<Entry> joined_, members_;  // this frame's joined parts; those the groups hold
  std::vector<size_t> joinedDraws_;
  std::vector<char> grouped_;  // per member: in a group (not its material's only part)
  std::vector<StillGroup> groups_;
  std::vector<char> merged_;
};

}  // namespace rf::engine::gl
