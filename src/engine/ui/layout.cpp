// Canvas scaling and the anchor model of rect transforms.

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/world_impl.h"
#include "engine/ui/ui_layout.h"
#include "platform/screen.h"

namespace rf {

namespace {
float gInterfaceScale = 1.0f;
}  // namespace

void setInterfaceScale(float scale) {
  // Anything outside a sane band (a damaged save) is the designed size.
  gInterfaceScale = scale >= 0.5f && scale <= 2.0f ? scale : 1.0f;
}
float interfaceScale() { return gInterfaceScale; }

float Canvas::scaleFactor(Vec2 screenSize) const {
  const Vec2 ref = referenceResolution;
  if (screenSize.x <= 0 || screenSize.y <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
  // Blending the logarithms keeps a 2x-wide and a 2x-tall screen symmetric about match 0.5.
  const float logW = std::log2(screenSize.x / ref.x);
  const float logH = std::log2(screenSize.y / ref.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logW + (logH - logW) * match) * gInterfaceScale;
}

Vec2 Canvas::canvasSize(Vec2 screenSize) const { return screenSize / scaleFactor(screenSize); }

namespace engine {

namespace {
Mat3 translation(Vec2 t) {
  Mat3 m(1);
  m[2] = Vec3(t, 1);
  return m;
}

Mat3 rotationScale(float degrees, Vec2 s) {
  const float c = std::cos(degrees * kDegToRad), n = std::sin(degrees * kDegToRad);
  Mat3 m(1);
  m[0] = Vec3(c * s.x, n * s.x, 0);
  m[1] = Vec3(-n * s.y, c * s.y, 0);
  return m;
}

Vec2 apply(const Mat3& m, Vec2 p) { return Vec2(m * Vec3(p, 1)); }
}  // namespace

Vec2 currentScreenSize() {
  return {static_cast<float>(screen().width()), static_cast<float>(screen().height())};
}

CanvasFrame canvasFrame(const Canvas* canvas, Vec2 screenSize) {
  CanvasFrame f;
  f.canvas = canvas;
  f.screenSize = screenSize;
  f.scale = canvas ? canvas->scaleFactor(screenSize) : 1;
  f.size = screenSize / f.scale;
  return f;
}

// How far an element with `needed` room shrinks in a parent of `room`. Only the interface scale
// shrinks it: the room asked for is never more than the parent had at the designed scale (sizes
// go as 1 / scale), so at 100 % every layout is the designed one, and at a larger scale a page
// is drawn at least as large as at 100 %.
float fitScale(Vec2 room, Vec2 needed) {
  const float scale = std::max(gInterfaceScale, 1.0f);
  float s = 1;
  if (needed.x > 0 && room.x > 0) s = std::min(s, room.x / std::min(needed.x, room.x * scale));
  if (needed.y > 0 && room.y > 0) s = std::min(s, room.y / std::min(needed.y, room.y * scale));
  return s;
}

RectPlacement placeIn(const RectPlacement& parent, const RectTransform& rt, bool withRotation) {
  const Rect& p = parent.rect;
  const Vec2 anchorLo = p.min + rt.anchorMin * p.size();
  const Vec2 anchorHi = p.min + rt.anchorMax * p.size();
  const float fit = fitScale(p.size(), rt.fitSize);
  // The stretched part laid out 1/fit as large, drawn at fit about the pivot: the same place, a
  // larger room inside; a fixed size is drawn at fit (a bar keeps its height in layout units).
  const Vec2 size = (anchorHi - anchorLo) / fit + rt.sizeDelta;
  const Vec2 pivotAt = glm::mix(anchorLo, anchorHi, rt.pivot) + rt.anchoredPosition;
  RectPlacement out;
  out.rect.min = pivotAt - rt.pivot * size;
  out.rect.max = out.rect.min + size;
  const Vec3 s = rt.transform().localScale();
  out.toCanvas = parent.toCanvas * translation(pivotAt) *
                 rotationScale(withRotation ? rt.zRotation : 0, Vec2(s.x, s.y) * fit) *
                 translation(-pivotAt);
  return out;
}

RectPlacement place(const RectTransform& rt, const CanvasFrame& frame, bool withRotation) {
  if (rt.object().getComponent<Canvas>()) return frame.root();
  for (const Object* a = rt.object().parent(); a; a = a->parent()) {
    if (a->getComponent<Canvas>()) break;
    if (const RectTransform* up = a->getComponent<RectTransform>())
      return placeIn(place(*up, frame, withRotation), rt, withRotation);
  }
  return placeIn(frame.root(), rt, withRotation);
}

bool placementContains(const RectPlacement& p, Vec2 canvasPoint) {
  if (std::fabs(glm::determinant(p.toCanvas)) < 1e-12f) return false;
  return p.rect.contains(apply(glm::inverse(p.toCanvas), canvasPoint));
}

std::array<Vec2, 4> screenCorners(const RectTransform& rt) {
  const CanvasFrame frame = canvasFrame(rt.canvas(), currentScreenSize());
  const RectPlacement p = place(rt, frame, true);
  const Rect& r = p.rect;
  std::array<Vec2, 4> out{r.min, Vec2(r.max.x, r.min.y), r.max, Vec2(r.min.x, r.max.y)};
  for (Vec2& c : out) c = frame.toScreen(apply(p.toCanvas, c));
  return out;
}

namespace {

// `used` counts the layers filled so far; the ones after it are earlier frames' and are reused,
// so that a walk over an unchanged interface allocates nothing.
void collectUi(Object& o, std::optional<RectPlacement> placement, int layer,
               std::vector<UiLayer>& layers, size_t& used, Vec2 screenSize,
               UiObjectFilter keep) {
  if (!o.activeSelf() || o.destroyed()) return;
  if (const Canvas* c = o.getComponent<Canvas>()) {
    if (!c->enabled()) return;
    if (used == layers.size()) layers.emplace_back();
    UiLayer& l = layers[used];
    l.sortingOrder = c->sortingOrder;
    l.frame = canvasFrame(c, screenSize);
    l.objects.clear();
    layer = static_cast<int>(used++);
    placement = l.frame.root();
  } else if (const RectTransform* rt = o.getComponent<RectTransform>(); rt && placement) {
    placement = placeIn(*placement, *rt, true);
  }
  if (layer >= 0 && placement && (!keep || keep(o)))
    layers[static_cast<size_t>(layer)].objects.emplace_back(&o, *placement);
  for (Transform* ch : o.transform().children())
    collectUi(ch->object(), placement, layer, layers, used, screenSize, keep);
}

}  // namespace

void uiLayers(World& world, Vec2 screenSize, std::vector<UiLayer>& layers, UiObjectFilter keep) {
  size_t used = 0;
  if (auto* impl = dynamic_cast<WorldImpl*>(&world)) {
    const std::vector<Object*>& roots = impl->roots();
    for (size_t i = 0; i < roots.size(); ++i)
      collectUi(*roots[i], std::nullopt, -1, layers, used, screenSize, keep);
  } else {
    for (Object* root : world.rootObjects())
      collectUi(*root, std::nullopt, -1, layers, used, screenSize, keep);
  }
  layers.resize(used);
  // Stable by sortingOrder without std::stable_sort's buffer: there are only a few canvases.
  for (size_t i = 1; i < layers.size(); ++i)
    for (size_t j = i; j > 0 && layers[j].sortingOrder < layers[j - 1].sortingOrder; --j)
      std::swap(layers[j], layers[j - 1]);
}

std::vector<UiLayer> uiLayers(World& world, Vec2 screenSize, UiObjectFilter keep) {
  std::vector<UiLayer> layers;
  uiLayers(world, screenSize, layers, keep);
  return layers;
}

}  // namespace engine

void RectTransform::rotateZ(float degrees) { zRotation = wrapDegrees(zRotation + degrees); }

Canvas* RectTransform::canvas() const { return object().getComponentInParent<Canvas>(); }

// Scale is included (it only scales and moves the rectangle once rotation is left out), so the
// rectangle is what a finger can touch on an unrotated element.
Rect RectTransform::canvasRect() const {
  const engine::CanvasFrame frame = engine::canvasFrame(canvas(), engine::currentScreenSize());
  const engine::RectPlacement p = engine::place(*this, frame, false);
  const Vec2 a = engine::apply(p.toCanvas, p.rect.min), b = engine::apply(p.toCanvas, p.rect.max);
  return {glm::min(a, b), glm::max(a, b)};
}

Rect RectTransform::screenRect() const {
  const engine::CanvasFrame frame = engine::canvasFrame(canvas(), engine::currentScreenSize());
  const Rect r = canvasRect();
  const Vec2 a = frame.toScreen(r.min), b = frame.toScreen(r.max);
  return {glm::min(a, b), glm::max(a, b)};
}

}  // namespace rf
