#pragma once
// Where keyboard and game pad focus may go: the widgets a finger could touch now, and which of
// them lies next in a direction. The state (which widget has the focus) is the key bindings'
// (engine/app/key_bindings.h); this is the geometry, worked out through the touch routing, so
// that what the keys can reach is exactly what a finger can.
//
// A widget is an object that takes touches for itself (UiSystem::handlerFor gives the object
// back: the game's touch button, the engine's UiButton). It can be touched now when a finger at
// the centre of its rectangle reaches it: shown, its own or a child's image taking touches, not
// covered, on the screen. An engine button that is not interactable is left out: it swallows the
// touch and does nothing.
//
// Rectangles here are screen pixels, y down (the bounds of the laid-out rectangle, rotation
// included).

#include <optional>
#include <vector>

#include "platform/ui.h"

namespace rf::engine {

class UiSystem;

struct Focusable {
  Object* object = nullptr;
  Rect rect;  // screen pixels, y down
};

enum class FocusDirection { Up, Down, Left, Right };

// The screen bounds of `o`'s rectangle; nullopt without a RectTransform.
std::optional<Rect> screenBounds(const Object& o);

// Every widget a finger could touch now, in drawing order.
std::vector<Focusable> touchableWidgets(const UiSystem& ui);
// Whether `o` is one of them now.
bool isTouchable(const UiSystem& ui, Object& o);

// The widget next to `from` in `dir`, or nullptr when none lies that way (no wrapping round).
// Only widgets whose centre lies beyond `from`'s centre that way count (by more than half a
// pixel). Those that share a row with `from` (for Left and Right: their vertical extents
// overlap; for Up and Down: their horizontal extents) come first, nearest along the way; the
// others after them, by the distance along the way plus twice the distance across it, and only
// when they lie no further across than along (within 45 degrees of the way: a steeper step
// belongs to the arrow across, and so every widget lies that way of one arrow or another, seen
// from any other). Ties (within half a pixel) go to the one nearer across, then to the one
// above, then to the one on the left. `skip` is left out (the focused widget itself).
const Focusable* nextInDirection(const std::vector<Focusable>& widgets, const Rect& from,
                                 FocusDirection dir, const Object* skip = nullptr);
// The widget whose centre is nearest `point`; ties go to the one above, then the one on the left.
const Focusable* nearestTo(const std::vector<Focusable>& widgets, Vec2 point);

}  // namespace rf::engine
