/*
 * Finds the parts that have held still long enough and keeps them merged in world space, one mesh
 * for each material that at least two of them share. Each update() sorts the candidates and walks
 * them beside the previous call's history, which is in the same order, to count still frames. It
 * calls rebuild() only when the joined parts differ from those the groups hold, but writes the
 * per-draw marks afresh every time.
 */
#include "engine/render/gl/still_batches.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace rf::engine::gl {

namespace {

template <class A, class B>
bool keyLess(const A& a, const B& b) {
  return std::tie(a.owner, a.mesh, a.part) < std::tie(b.owner, b.mesh, b.part);
}

}  // namespace

bool StillBatches::update(std::vector<StillCandidate>& frame, size_t draws, const Vec3& eye) {
  std::sort(frame.begin(), frame.end(),
            [](const StillCandidate& a, const StillCandidate& b) { return keyLess(a, b); });
  next_.clear();
  joined_.clear();
  joinedDraws_.clear();
  size_t h = 0;
  for (const StillCandidate& c : frame) {
    while (h < history_.size() && keyLess(history_[h], c)) ++h;
    Entry e{c.owner, c.mesh, c.part, c.material, c.model, 1};
    // A part that is new, or differs in anything sameAs() compares, starts again at 1 and so joins
    // on its 30th unchanged frame.
    if (h < history_.size() && history_[h].sameAs(e))
      e.frames = std::min(history_[h].frames + 1, kFramesStill);
    next_.push_back(e);
    const bool round = c.part < c.mesh->parts.size() && roundDiameter(c.mesh->parts[c.part]) > 0;
    if (e.frames >= kFramesStill && !round) {
      joined_.push_back(e);
      joinedDraws_.push_back(c.draw);
    }
  }
  history_.swap(next_);

  bool rebuilt = false;
  const bool same = joined_.size() == members_.size() &&
                    std::equal(joined_.begin(), joined_.end(), members_.begin(),
                               [](const Entry& a, const Entry& b) { return a.sameAs(b); });
  if (!same) {
    members_ = joined_;
    rebuild(eye);
    rebuilt = true;
  }
  // Draw numbers can change while the groups stay the same. grouped_ can be read with joined_'s
  // index because members_ now holds equal entries in the same order.
  merged_.assign(draws, 0);
  for (size_t i = 0; i < joined_.size(); ++i)
    if (grouped_[i] && joinedDraws_[i] < draws) merged_[joinedDraws_[i]] = 1;
  return rebuilt;
}

void StillBatches::rebuild(const Vec3& eye) {
  groups_.clear();
  grouped_.assign(members_.size(), 0);
  std::vector<size_t> order(members_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  auto distance = [&](size_t i) { return glm::length(Vec3(members_[i].model[3]) - eye); };
  // Each material becomes one unbroken run, which the loop below cuts out. Only indices are
  // sorted, so members_ keeps the order that update() compares against.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (members_[a].material != members_[b].material)
      return std::less<const Material*>()(members_[a].material, members_[b].material);
    return distance(a) < distance(b);
  });
  for (size_t first = 0; first < order.size();) {
    size_t end = first + 1;
    while (end < order.size() && members_[order[end]].material == members_[order[first]].material)
      ++end;
    if (end - first >= 2) {
      StillGroup& g = groups_.emplace_back();
      g.material = members_[order[first]].material;
      for (size_t k = first; k < end; ++k) {
        const Entry& m = members_[order[k]];
        grouped_[order[k]] = 1;
        const size_t base = g.mesh.vertices.size();
        appendPart(m.mesh->parts[m.part], g.mesh);
        // As the mesh shader would place them: the same matrices, worked out once.
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(m.model)));
        for (size_t v = base; v < g.mesh.vertices.size(); ++v) {
          MeshVertex& x = g.mesh.vertices[v];
          x.position = Vec3(m.model * Vec4(x.position, 1.0f));
          x.normal = normals * x.normal;
        }
        g.places.push_back(Vec3(m.model[3]));
      }
    }
    first = end;
  }
}

}  // namespace rf::engine::gl
