#pragma once
// Small helpers the menu driver's files share: showing and hiding scene objects behind weak
// references, labels, children by index, and the game state the menu reads. Internal to
// src/menu/.

#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"
#include "state/game_data.h"
#include "state/global_manager.h"

namespace rf {
class menuManager;
}

namespace rf::menu {

inline void show(Object* o, bool on) {
  if (o) o->setActive(on);
}
template <class C>
requires std::derived_from<C, Component>
void show(const Ref<C>& c, bool on) {
  if (c) c->object().setActive(on);
}
inline void show(const Ref<Object>& o, bool on) { show(o.get(), on); }

// Shown in the hierarchy at this moment (itself and every parent active).
inline bool shown(const Object* o) { return o && o->activeInHierarchy(); }
template <class C>
requires std::derived_from<C, Component>
bool shown(const Ref<C>& c) { return c && c->object().activeInHierarchy(); }
inline bool shown(const Ref<Object>& o) { return shown(o.get()); }

inline void setText(const Ref<Text>& t, const std::string& s) {
  if (t) t->text = s;
}
inline void setText(Text* t, const std::string& s) {
  if (t) t->text = s;
}

inline void setAlpha(const Ref<Image>& image, float a) {
  if (image) image->color.a = a;
}

// Child i of an object (or of a component's object), empty when it has fewer children.
inline Object* child(Object* o, size_t i) {
  if (!o || i >= o->transform().childCount()) return nullptr;
  return &o->transform().child(i).object();
}
template <class C>
requires std::derived_from<C, Component> Object* child(const Ref<C>& c, size_t i) {
  return c ? child(&c->object(), i) : nullptr;
}

template <class C>
requires std::derived_from<C, Component> Object* parentOf(const Ref<C>& c) {
  return c ? c->object().parent() : nullptr;
}

// Element i of a scene array, or nullptr: the arrays' lengths are the scene's.
template <class T>
T* at(const std::vector<Ref<T>>& refs, int i) {
  if (i < 0 || static_cast<size_t>(i) >= refs.size()) return nullptr;
  return refs[static_cast<size_t>(i)].get();
}
template <class T>
T* at(SharedArray<T>& table, int i) {
  if (i < 0 || static_cast<size_t>(i) >= table.size()) return nullptr;
  return &table[static_cast<size_t>(i)];
}

inline statsData& stats() { return globalManager::tzGameData.stats; }
inline settingsInfo& gameSettings() { return globalManager::tzGameData.gameSettings; }
inline SharedArray<levelInfo>& levels() { return globalManager::tzGameData.levels; }
inline SharedArray<cloth>& clothes() { return globalManager::tzGameData.stats.skinInf.clothes; }

// The wardrobe's preview hero: the parent of its body's mesh.
Object* wardrobeHero(const menuManager& m);
// Plays a clip on the menu's effects player.
void playEffect(const menuManager& m, int clip, float volume = 1);

}  // namespace rf::menu
