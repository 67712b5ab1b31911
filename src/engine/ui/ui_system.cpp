#include "engine/ui/ui_system.h"

#include <algorithm>
#include <optional>

#include "engine/core/runtime.h"
#include "engine/ui/ui_layout.h"

namespace rf {

namespace engine {

namespace {

bool isHandler(const Component& c) {
  return dynamic_cast<const PointerDownHandler*>(&c) || dynamic_cast<const PointerUpHandler*>(&c) ||
         dynamic_cast<const PointerClickHandler*>(&c);
}

bool isTouchTarget(const Object& o) {
  for (const auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* i = dynamic_cast<const Image*>(c.get()); i && i->raycastTarget) return true;
    if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->raycastTarget) return true;
  }
  return false;
}

// Calls `call` on every active handler of kind H on `o`. Handlers may destroy or deactivate
// anything, this object included, so the list is taken first and each is checked before its turn.
template <class H, class F>
void deliver(Object& o, F call) {
  std::vector<Ref<Component>> list;
  for (const auto& c : o.components())
    if (dynamic_cast<H*>(c.get())) list.emplace_back(c.get());
  for (const Ref<Component>& r : list)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<H*>(c));
}

std::optional<Vec2> screenCenter(const Object& o) {
  const RectTransform* rt = o.getComponent<RectTransform>();
  if (!rt) return std::nullopt;
  const auto c = screenCorners(*rt);
  return (c[0] + c[2]) * 0.5f;
}

bool isWithin(const Object* o, const Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

}  // namespace

Object* UiSystem::handlerFor(Object* o) {
  for (; o; o = o->parent()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (c->isActiveAndEnabled() && isHandler(*c)) return o;
  }
  return nullptr;
}

Object* UiSystem::hitTest(Vec2 position) const {
  const Vec2 screenSize = currentScreenSize();
  // No finger reaches past the screen's edge, whatever is laid out there.
  if (position.x < 0 || position.y < 0 || position.x > screenSize.x || position.y > screenSize.y)
    return nullptr;
  const std::vector<UiLayer> layers = uiLayers(world(), screenSize, isTouchTarget);
  for (auto l = layers.rbegin(); l != layers.rend(); ++l) {
    const Vec2 p = l->frame.fromScreen(position);
    for (auto t = l->objects.rbegin(); t != l->objects.rend(); ++t)
      if (placementContains(t->second, p)) return t->first;
  }
  return nullptr;
}

Object* UiSystem::pressTarget(int pointerId) const {
  auto it = held_.find(pointerId);
  return it == held_.end() ? nullptr : it->second.target.get();
}

void UiSystem::pointerDown(int pointerId, Vec2 position) {
  // A second down without an up (a lost event): the first press ends without a click.
  if (isDown(pointerId)) lift(pointerId, held_[pointerId].position, false);
  Object* target = handlerFor(hitTest(position));
  held_[pointerId] = {target, position};
  if (!target) return;
  const PointerEvent e{pointerId, position, target};
  deliver<PointerDownHandler>(*target, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void UiSystem::pointerMove(int pointerId, Vec2 position) {
  auto it = held_.find(pointerId);
  if (it == held_.end()) return;
  it->second.position = position;
  if (Object* target = it->second.target.get()) {
    const PointerEvent e{pointerId, position, target};
    deliver<PointerDragHandler>(*target, [&](PointerDragHandler& h) { h.onPointerDrag(e); });
  }
}

void UiSystem::pointerUp(int pointerId, Vec2 position) { lift(pointerId, position, true); }

Object* UiSystem::lift(int pointerId, Vec2 position, bool mayClick) {
  auto it = held_.find(pointerId);
  if (it == held_.end()) return nullptr;
  // Forgotten before any handler runs, so a handler may press or release again.
  Ref<Object> target = it->second.target;
  held_.erase(it);
  if (!target) return nullptr;
  // Whether the finger lifts over the widget that took the press is seen as the screen stands at
  // the release, before the release's handler changes it (a button that opens a cover over
  // itself was still clicked).
  const bool over = handlerFor(hitTest(position)) == target.get();
  const PointerEvent e{pointerId, position, target.get()};
  deliver<PointerUpHandler>(*target, [&](PointerUpHandler& h) { h.onPointerUp(e); });
  if (!mayClick || !over || !target) return nullptr;
  Object* clicked = target.get();
  deliver<PointerClickHandler>(*clicked, [&](PointerClickHandler& h) { h.onPointerClick(e); });
  return clicked;
}

void UiSystem::releaseAll() {
  std::vector<int> ids;
  for (auto& [id, h] : held_) ids.push_back(id);
  for (int id : ids)
    if (auto it = held_.find(id); it != held_.end()) lift(id, it->second.position, false);
}

bool UiSystem::press(Object& o, int pointerId) {
  const auto at = screenCenter(o);
  if (!at) return false;
  // Asked before the press: a widget may hide itself, or its page, on the press (a pause button
  // leaving the game page), and it still took the touch.
  const bool active = o.activeInHierarchy();
  Object* handler = active ? handlerFor(&o) : nullptr;
  pointerDown(pointerId, *at);
  Object* got = pressTarget(pointerId);
  return got && active && (got == handler || isWithin(got, o));
}

bool UiSystem::release(int pointerId) {
  auto it = held_.find(pointerId);
  if (it == held_.end()) return false;
  const bool live = static_cast<bool>(it->second.target);
  lift(pointerId, it->second.position, true);
  return live;
}

bool UiSystem::click(Object& o) {
  // Clear of real fingers and of ids a script presses by hand.
  int id = 1 << 20;
  while (isDown(id)) ++id;
  const auto at = screenCenter(o);
  if (!at) return false;
  // The touch is taken when the press reaches the widget; what the widget does with it (a
  // button acts on the press and may cover itself before the finger lifts) is its own affair.
  const bool pressed = press(o, id);
  lift(id, *at, true);
  return pressed;
}

void installUiInput(UiInput* ui) { runtime().uiInput = ui; }

}  // namespace engine

UiInput& uiInput() {
  engine::Runtime& r = engine::runtime();
  return r.uiInput ? *r.uiInput : *r.builtInUi;
}

}  // namespace rf
