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
#include "ui/scene_widgets.h"

namespace rf {
class menuManager;
}

namespace rf::menu {

using widgets::child;
using widgets::setText;
using widgets::show;

// Shown in the hierarchy at this moment (itself and every parent active).
inline bool shown(const Object* o) { return o && o->activeInHierarchy(); }
template <class C>
requires std::derived_from<C, Component>
bool shown(const Ref<C>& c) { return c && c->object().activeInHierarchy(); }
inline bool shown(const Ref<Object>& o) { return shown(o.get()); }

inline void setAlpha(const Ref<Image>& image, float a) {
  if (image) image->color.a = a;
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
// The clips of the menu's pages on that player.
constexpr int kClick = 7;
constexpr int kCoin = 6;

}  // namespace rf::menu
