/*
 * Cuts the number of draws by regrouping batches into runs, then rewriting the vertices so that
 * each run is contiguous. A first pass assigns batches to runs and links their pieces; a second
 * copies the pieces out run by run.
 */
#include "engine/render/gl/quad_batches.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace rf::engine::gl {

namespace {

bool overlap(const Vec2& aLo, const Vec2& aHi, const Vec2& bLo, const Vec2& bHi) {
  constexpr float margin = 1.0f;  // pixels: a shared edge counts as overlapping
  return aLo.x <= bHi.x + margin && bLo.x <= aHi.x + margin && aLo.y <= bHi.y + margin &&
         bLo.y <= aHi.y + margin;
}

}  // namespace

void QuadBatcher::mergeApart() {
  // begin() already joins neighbours of one kind, so a merge needs at least three batches, as in A
  // B A.
  if (batches.size() < 3) return;
  runs_.clear();
  pieceBatch_.clear();
  next_.clear();
  for (size_t b = 0; b < batches.size(); ++b) {
    const QuadBatch& batch = batches[b];
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
      lo = glm::min(lo, Vec2(vertices[i].position));
      hi = glm::max(hi, Vec2(vertices[i].position));
    }
    const size_t piece = pieceBatch_.size();
    pieceBatch_.push_back(b);
    next_.push_back(SIZE_MAX);
    // From the last run back: the first of its kind takes it, unless a run of another kind
    // that overlaps it comes first.
    size_t join = SIZE_MAX;
    // Kind is tested before overlap because a piece joining its own kind is appended last and
    // still draws on top. Passing an overlapping run of another kind would put the piece beneath
    // it.
    for (size_t r = runs_.size(); r-- > 0;) {
      if (runs_[r].kind.sameKind(batch)) {
        join = r;
        break;
      }
      if (overlap(runs_[r].lo, runs_[r].hi, lo, hi)) break;
    }
    if (join == SIZE_MAX) {
      runs_.push_back({batch, lo, hi, piece, piece});
    } else {
      Run& run = runs_[join];
      next_[run.lastPiece] = piece;
      run.lastPiece = piece;
      // The bounds cover the gaps between pieces too, which can refuse a harmless merge but never
      // breaks the order.
      run.lo = glm::min(run.lo, lo);
      run.hi = glm::max(run.hi, hi);
    }
  }
  if (runs_.size() == batches.size()) return;
  merged_.clear();
  for (Run& run : runs_) {
    // From here first and count index merged_, while batches still holds the old ranges the copy
    // reads, so it is cleared only afterwards.
    run.kind.first = merged_.size();
    for (size_t p = run.firstPiece; p != SIZE_MAX; p = next_[p]) {
      const QuadBatch& b = batches[pieceBatch_[p]];
      merged_.insert(merged_.end(), vertices.begin() + static_cast<std::ptrdiff_t>(b.first),
                     vertices.begin() + static_cast<std::ptrdiff_t>(b.first + b.count));
    }
    run.kind.count = merged_.size() - run.kind.first;
  }
  vertices.swap(merged_);
  batches.clear();
  for (const Run& run : runs_) batches.push_back(run.kind);
}

}  // namespace rf::engine::gl
