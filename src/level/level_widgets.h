#pragma once
// Small helpers the level driver's files share: showing and hiding scene objects behind weak
// references, the jump position table, the texts of the driver's labels and the trick icons.
// Internal to src/level/.

#include <string>

#include "platform/scene.h"
#include "platform/ui.h"
#include "state/game_data.h"
#include "state/global_manager.h"
#include "ui/scene_widgets.h"

namespace rf::level {

using widgets::child;
using widgets::setText;
using widgets::show;

template <class C>
requires std::derived_from<C, Component>
bool shown(const Ref<C>& c) { return c && c->object().activeSelf(); }
inline bool shown(const Ref<Object>& o) { return o && o->activeSelf(); }

inline RectTransform* rect(Object* o) {
  return o ? o->getComponent<RectTransform>().get() : nullptr;
}

inline void setAnchored(Object* o, Vec2 p) {
  if (RectTransform* r = rect(o)) r->anchoredPosition = p;
}

inline SharedArray<levelPositions>& positions() { return globalManager::levelPositionsInfo; }

inline statsData& stats() { return globalManager::tzGameData.stats; }
inline settingsInfo& gameSettings() { return globalManager::tzGameData.gameSettings; }
inline bool freeMode() { return globalManager::gameMode == globalManager::gameModeInfo::free; }

// The trick record of a trick number, or nullptr outside the table (49: no second trick).
inline flipInfo* trick(int n) {
  auto& flips = stats().flips;
  if (n < 0 || static_cast<size_t>(n) >= flips.size()) return nullptr;
  return &flips[static_cast<size_t>(n)];
}

// Tricks 3 and 5 draw a wider picture; their icons are shown smaller to look the same size.
inline float trickIconSize(int n) { return (n == 3 || n == 5) ? 150.0f : 170.0f; }

// Moving from position `from` to `to` swaps the start direction exactly when the two have the
// same side and a bar is involved, or different sides and no bar is.
inline bool positionChangeSwaps(const levelPositions& from, const levelPositions& to) {
  const bool sameSide = from.direction == to.direction;
  const bool bar = from.isHorizontalBar || to.isHorizontalBar;
  return sameSide == bar;
}

}  // namespace rf::level

namespace rf {
class levelManager;
namespace level {
// The position-change rule from position `from` to `to` on the driver's facing, and the stance
// image's turn for position `to` (level_setup.cpp). The hero of the old position is untouched.
void changePosition(levelManager& m, int from, int to);
// The stance button's swap image turned to z degrees.
void turnStanceImage(levelManager& m, float z);
// Plays a clip on audioSources[0], the source of clicks and page sounds.
void playEffect(levelManager& m, int clip, float volume = 1);
// The game-speed button: the parent of its label.
Object* gameSpeedButton(const levelManager& m);
// The four choice buttons shown while the hero waits (stance, flip side, the two tricks).
void showChoiceButtons(levelManager& m, bool on);
// Free mode's previous and next position buttons and the game-speed button.
void showFreeModeButtons(levelManager& m, bool on);
// The facing a game starts with, from the side of position 0: true when that side is `right`
// (the hero then faces "left" with flip direction -1).
bool faceFirstPosition(levelManager& m);
}  // namespace level
}  // namespace rf
