#include "engine/ui/ui_focus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"

namespace rf::engine {

namespace {

// Half a pixel: closer than that, two distances count as equal.
constexpr float kTie = 0.5f;

// Whether one of `o`'s own handlers would do something with a touch.
bool actsOnTouches(const Object& o) {
  for (const auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* b = dynamic_cast<const UiButton*>(c.get())) {
      if (b->interactable) return true;
      continue;
    }
    if (dynamic_cast<const PointerDownHandler*>(c.get()) ||
        dynamic_cast<const PointerUpHandler*>(c.get()) ||
        dynamic_cast<const PointerClickHandler*>(c.get()))
      return true;
  }
  return false;
}

// Whether `o`, a widget of its own, is reached by a finger at the centre of `rect`.
bool reachedAt(const UiSystem& ui, Object& o, const Rect& rect) {
  return UiSystem::handlerFor(ui.hitTest(rect.center())) == &o && actsOnTouches(o);
}

// -1 when a comes first, 1 when b does, 0 when they tie.
int compareWithTie(float a, float b) {
  if (a < b - kTie) return -1;
  if (a > b + kTie) return 1;
  return 0;
}

// Above first, then on the left.
int compareReadingOrder(const Rect& a, const Rect& b) {
  if (int c = compareWithTie(a.center().y, b.center().y)) return c;
  return compareWithTie(a.center().x, b.center().x);
}

}  // namespace

std::optional<Rect> screenBounds(const Object& o) {
  const RectTransform* rt = o.getComponent<RectTransform>();
  if (!rt) return std::nullopt;
  const auto corners = screenCorners(*rt);
  Rect r{corners[0], corners[0]};
  for (const Vec2& c : corners) {
    r.min = glm::min(r.min, c);
    r.max = glm::max(r.max, c);
  }
  return r;
}

std::vector<Focusable> touchableWidgets(const UiSystem& ui) {
  std::vector<Focusable> out;
  for (const UiLayer& l : uiLayers(world(), currentScreenSize()))
    for (const auto& entry : l.objects) {
      Object* o = entry.first;
      if (UiSystem::handlerFor(o) != o) continue;
      const std::optional<Rect> r = screenBounds(*o);
      if (r && reachedAt(ui, *o, *r)) out.push_back({o, *r});
    }
  return out;
}

bool isTouchable(const UiSystem& ui, Object& o) {
  if (!o.activeInHierarchy() || UiSystem::handlerFor(&o) != &o) return false;
  const std::optional<Rect> r = screenBounds(o);
  return r && reachedAt(ui, o, *r);
}

const Focusable* nextInDirection(const std::vector<Focusable>& widgets, const Rect& from,
                                 FocusDirection dir, const Object* skip) {
  const bool horizontal = dir == FocusDirection::Left || dir == FocusDirection::Right;
  const Vec2 way = dir == FocusDirection::Left    ? Vec2(-1, 0)
                   : dir == FocusDirection::Right ? Vec2(1, 0)
                   : dir == FocusDirection::Up    ? Vec2(0, -1)
                                                  : Vec2(0, 1);
  const Vec2 across = horizontal ? Vec2(0, 1) : Vec2(1, 0);
  struct Rank {
    bool sameRow;
    float score, along, across;
  };
  auto rankOf = [&](const Rect& r) {
    const Vec2 d = r.center() - from.center();
    const float a = std::fabs(glm::dot(d, across));
    const int axis = horizontal ? 1 : 0;
    const bool sameRow = std::min(r.max[axis], from.max[axis]) > std::max(r.min[axis], from.min[axis]);
    const float along = glm::dot(d, way);
    return Rank{sameRow, sameRow ? along : along + 2 * a, along, a};
  };
  const Focusable* best = nullptr;
  Rank bestRank{};
  for (const Focusable& w : widgets) {
    if (w.object == skip || glm::dot(w.rect.center() - from.center(), way) <= kTie) continue;
    const Rank r = rankOf(w.rect);
    // More across than along is the other arrow's way, not this one: the bottom row's left
    // button does not lead left to a corner button at the top.
    if (!r.sameRow && r.across > r.along + kTie) continue;
    bool better = !best;
    if (best) {
      int c = r.sameRow != bestRank.sameRow ? (r.sameRow ? -1 : 1) : 0;
      if (!c) c = compareWithTie(r.score, bestRank.score);
      if (!c) c = compareWithTie(r.across, bestRank.across);
      if (!c) c = compareReadingOrder(w.rect, best->rect);
      better = c < 0;
    }
    if (better) {
      best = &w;
      bestRank = r;
    }
  }
  return best;
}

const Focusable* nearestTo(const std::vector<Focusable>& widgets, Vec2 point) {
  const Focusable* best = nullptr;
  float bestDistance = 0;
  for (const Focusable& w : widgets) {
    const float d = glm::length(w.rect.center() - point);
    int c = best ? compareWithTie(d, bestDistance) : -1;
    if (!c) c = compareReadingOrder(w.rect, best->rect);
    if (c < 0) {
      best = &w;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace rf::engine
