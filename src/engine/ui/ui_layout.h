#pragma once
// Rect layout shared by the UI model, touch routing and the renderer.
//
// Each rect transform is laid out in its parent's layout space (canvas units, before any scale
// or rotation) by the anchor model, then carried into canvas units by `toCanvas`: the parent's
// map after the element's own x/y scale (the Transform's localScale) and zRotation about its
// pivot. So a scaled button shrinks about its pivot and its children shrink with it; the
// Transform's position and rotation play no part in UI layout. An object carrying a Canvas is a
// layout root (nested ones too): its rectangle is the whole canvas. Objects without a rect
// transform between two that have one pass their parent's placement through unchanged.

#include <array>
#include <utility>
#include <vector>

#include "platform/ui.h"

namespace rf::engine {

using Mat3 = glm::mat3;

struct RectPlacement {
  Rect rect;         // in the parent's layout space
  Mat3 toCanvas{1};  // layout space -> canvas units (homogeneous 2D)
};

// A canvas measured against a screen. Without a canvas, canvas units are screen pixels.
struct CanvasFrame {
  const Canvas* canvas = nullptr;
  Vec2 screenSize{0};
  float scale = 1;  // screen pixels per canvas unit
  Vec2 size{0};     // canvas units

  RectPlacement root() const { return {{Vec2(0), size}, Mat3(1)}; }
  Vec2 toScreen(Vec2 canvasPoint) const {
    return {canvasPoint.x * scale, screenSize.y - canvasPoint.y * scale};
  }
  Vec2 fromScreen(Vec2 screenPoint) const {
    return {screenPoint.x / scale, (screenSize.y - screenPoint.y) / scale};
  }
};

// The size of the installed screen, in pixels.
Vec2 currentScreenSize();
CanvasFrame canvasFrame(const Canvas* canvas, Vec2 screenSize);

// One shown canvas measured against the screen, with the UI objects it places in hierarchy
// pre-order (each drawn over the ones before it).
struct UiLayer {
  int sortingOrder = 0;
  CanvasFrame frame;
  std::vector<std::pair<Object*, RectPlacement>> objects;
};

// Which objects a walk lists; a null filter lists every one the walk reaches.
using UiObjectFilter = bool (*)(const Object&);

// The UI of `world` in draw order: canvases by rising sortingOrder, ties in scene order (nested
// canvases are layers of their own). An inactive or destroyed object hides its subtree, a
// disabled canvas hides its whole canvas. Drawing and touch routing both walk the UI this way,
// so the widget drawn on top at a point is the one a touch there reaches.
std::vector<UiLayer> uiLayers(World& world, Vec2 screenSize, UiObjectFilter keep = nullptr);
// The same into `layers`, whose storage is reused from call to call (the renderer's, per frame).
void uiLayers(World& world, Vec2 screenSize, std::vector<UiLayer>& layers,
              UiObjectFilter keep = nullptr);

// `rt` laid out inside `parent`; without rotation the map only scales and moves.
RectPlacement placeIn(const RectPlacement& parent, const RectTransform& rt, bool withRotation);
// `rt` laid out from its layout root (frame must be that of rt.canvas()).
RectPlacement place(const RectTransform& rt, const CanvasFrame& frame, bool withRotation);

// Whether a point in canvas units lies on the placed rectangle (rotation and scale honoured;
// a rectangle scaled to nothing is never hit).
bool placementContains(const RectPlacement& p, Vec2 canvasPoint);
// Corners in screen pixels, rotation included: lower left, lower right, upper right, upper left
// of the rectangle as laid out (y up).
std::array<Vec2, 4> screenCorners(const RectTransform& rt);

}  // namespace rf::engine
