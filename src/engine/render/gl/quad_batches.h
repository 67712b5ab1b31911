#pragma once
// Quads gathered into draws: a run of quads that draw the same way (picture, sampling, blending)
// is one draw. The interface draws in painter's order, and its elements alternate between a few
// pictures (a panel's flat middle, its frame, its label's glyph page, an icon), so most runs hold
// one element. mergeApart() draws a later run together with an earlier one of the same kind
// when nothing drawn between them overlaps it on screen: the picture is the same, and a software
// driver spends about as much on setting up a draw as on a small element's pixels. No GL here.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace rf::engine::gl {

struct QuadVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

// `magnified`: no quad of the batch shows its picture smaller than the picture's own pixels (or
// the picture has no smaller levels: a glyph page), so sampling without the smaller levels draws
// the same (a software rasterizer spends most of a textured pixel on choosing and blending
// levels). `opaque`: nothing to blend.
struct QuadBatch {
  uint32_t texture;  // 0: flat, the vertices' colours alone (FlatPart)
  size_t first, count;
  bool magnified, opaque;
  bool sameKind(const QuadBatch& o) const {
    return texture == o.texture && magnified == o.magnified && opaque == o.opaque;
  }
};

class QuadBatcher {
 public:
  void clear() {
    vertices.clear();
    batches.clear();
  }
  // Corners in order lower left, lower right, upper right, upper left; uv has v = 0 at the top.
  void quad(uint32_t texture, const Vec3 (&c)[4], const Vec2 (&uv)[4], const Vec4& color,
            bool magnified = false, bool opaque = false) {
    begin(texture, magnified, opaque);
    for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back({c[i], uv[i], color});
    batches.back().count += 6;
  }
  // A quad in one colour a corner, drawn without a picture.
  void flatQuad(const Vec3 (&c)[4], const Vec4 (&colors)[4], bool opaque) {
    begin(0, true, opaque);
    for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back({c[i], Vec2(0), colors[i]});
    batches.back().count += 6;
  }
  // Starts a batch unless the last one already draws this way.
  void begin(uint32_t texture, bool magnified, bool opaque) {
    if (batches.empty() || !batches.back().sameKind({texture, 0, 0, magnified, opaque}))
      batches.push_back({texture, vertices.size(), 0, magnified, opaque});
  }

  // For quads in the screen's plane (x and y in pixels, drawn in order): each batch joins the
  // latest earlier one of its kind that no batch drawn between them overlaps (by their bounds,
  // a pixel's margin included), so the overlapping ones still draw in their order. Reuses its
  // own buffers: allocates nothing once they have grown.
  void mergeApart();

  std::vector<QuadVertex> vertices;
  std::vector<QuadBatch> batches;

 private:
  struct Run {
    QuadBatch kind;
    Vec2 lo, hi;
    size_t firstPiece, lastPiece;  // a list through `next`
  };
  std::vector<Run> runs_;
  std::vector<size_t> pieceBatch_, next_;  // per piece: its batch, the next piece of its run
  std::vector<QuadVertex> merged_;
};

}  // namespace rf::engine::gl
