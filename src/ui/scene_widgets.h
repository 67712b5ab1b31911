#pragma once
// Helpers the scene drivers share for the objects their fields refer to: showing and hiding
// through weak references, label texts and children by index. A reference that reads empty (not
// set in the scene, or destroyed) is skipped, as every driver operation treats a missing object.

#include <concepts>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rf::widgets {

inline void show(Object* o, bool on) {
  if (o) o->setActive(on);
}
template <class C>
requires std::derived_from<C, Component>
void show(const Ref<C>& c, bool on) {
  if (c) c->object().setActive(on);
}
inline void show(const Ref<Object>& o, bool on) { show(o.get(), on); }

inline void setText(Text* t, const std::string& s) {
  if (t) t->text = s;
}
inline void setText(const Ref<Text>& t, const std::string& s) { setText(t.get(), s); }

// Child i of an object (or of a component's object), empty when it has fewer children.
inline Object* child(Object* o, size_t i) {
  if (!o || i >= o->transform().childCount()) return nullptr;
  return &o->transform().child(i).object();
}
template <class C>
requires std::derived_from<C, Component> Object* child(const Ref<C>& c, size_t i) {
  return c ? child(&c->object(), i) : nullptr;
}
inline Object* child(const Ref<Object>& o, size_t i) { return child(o.get(), i); }

}  // namespace rf::widgets
