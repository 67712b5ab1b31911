#pragma once
// The interface as triangles: every canvas, in the order the touch routing uses (rising
// sortingOrder, then scene order; inside a canvas, hierarchy pre-order), so the widget drawn on
// top at a point is the one a touch there reaches. CPU only; the renderer draws the list.
//
// Positions are screen pixels (y down, origin top left), uv has v = 0 at the top of a sprite.

#include <functional>
#include <vector>

#include "engine/render/gl/text_layout.h"
#include "engine/ui/ui_layout.h"

namespace rf::engine::gl {

// What a batch samples: a sprite's picture (nullptr sprite: plain white) or a glyph atlas page.
struct UiTexture {
  const Sprite* sprite = nullptr;
  int atlasPage = -1;  // >= 0: glyph page
  friend bool operator==(const UiTexture&, const UiTexture&) = default;
};

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Vec4 color;
};

struct UiBatch {
  UiTexture texture;
  size_t first = 0, count = 0;  // vertices, three per triangle
};

// One image or label, with the vertices it was drawn with.
struct UiElement {
  const Object* object;
  size_t firstVertex, vertexCount;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;
  // In drawing order: what lies on top at a point can be compared with the touch routing.
  std::vector<UiElement> elements;
  std::vector<UiLayer> layers;  // the walk's scratch space
};

// Size and nine-slice border of a sprite's picture, in pixels.
struct SpriteMetrics {
  int width = 1, height = 1, border = 0;
};
using SpriteMetricsFn = std::function<SpriteMetrics(const Sprite*)>;

// Builds the draw list of every canvas of `world` for a screen of `screenSize` pixels into `out`
// (emptied first; its storage is reused). With `labels`, labels that did not change since the
// last frame keep their layout.
void buildUiDrawList(World& world, Vec2 screenSize, TextEngine& text,
                     const SpriteMetricsFn& metrics, UiDrawList& out,
                     LabelCache* labels = nullptr);
// The keyboard and pad focus ring around `around` (screen pixels, y down): a light band over a
// dark edge, so that it shows on light and dark pictures alike, just outside the rectangle and
// scaled with the screen's height. Appended to `list` as untextured triangles, over everything
// already in it; not listed among the elements (it is no object's).
void appendFocusRing(UiDrawList& list, const Rect& around, Vec2 screenSize);

inline UiDrawList buildUiDrawList(World& world, Vec2 screenSize, TextEngine& text,
                                  const SpriteMetricsFn& metrics) {
  UiDrawList list;
  buildUiDrawList(world, screenSize, text, metrics, list);
  return list;
}

}  // namespace rf::engine::gl
