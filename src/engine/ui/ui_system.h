#pragma once
// Touch routing over the live world, and the UI module's start-up hooks.
//
// Hit testing: only objects active in the hierarchy under an enabled Canvas take part; a
// disabled Canvas hides its whole subtree. Touch targets are enabled Image and Text components
// with raycastTarget set, hit on their laid-out rectangle with scale and rotation honoured.
// Canvases draw in rising sortingOrder, then scene order; inside a canvas, later in the
// hierarchy's pre-order is on top. The topmost target under the finger is hit, whatever lies
// below it is not. Points off the screen hit nothing.
//
// Handlers: the object that takes a press is the nearest one at or above the hit target carrying
// an enabled PointerDownHandler, PointerUpHandler or PointerClickHandler component. The press goes
// to its down handlers; the release goes to its up handlers wherever the finger is (if it is
// still active and was not destroyed); the click follows when the target under the release point
// resolves to that same object. Each pointer id is tracked on its own (multi-touch).

#include <map>

#include "platform/ui.h"

namespace rf::engine {

class UiSystem final : public UiInput {
 public:
  void pointerDown(int pointerId, Vec2 position) override;
  void pointerUp(int pointerId, Vec2 position) override;
  void pointerMove(int pointerId, Vec2 position) override;
  Object* hitTest(Vec2 position) const override;
  void releaseAll() override;

  // Scripted touches, as a finger would give them at the centre of the object's rectangle on
  // screen: a hidden, inactive, non-target or covered object lets the finger land on whatever is
  // there. Each returns whether `o`'s handler (at or above it, or one inside it under the finger)
  // received the event. An object without a RectTransform cannot be pointed at: false, nothing
  // sent.
  bool press(Object& o, int pointerId);
  // Lifts a finger where it last was; true when a live press target received the release.
  bool release(int pointerId);
  // A press and release on the spot, on a pointer id of its own; true when the press reached `o`
  // (it took the touch), whether or not the release then counted as a click.
  bool click(Object& o);

  bool isDown(int pointerId) const { return held_.count(pointerId) != 0; }
  // The object holding that pointer's press; nullptr when none, or destroyed since.
  Object* pressTarget(int pointerId) const;
  // The nearest object at or above `o` that takes touches for it, or nullptr.
  static Object* handlerFor(Object* o);

 private:
  struct Held {
    Ref<Object> target;
    Vec2 position{0};
  };
  // Releases and returns the object that received the click, or nullptr.
  Object* lift(int pointerId, Vec2 position, bool mayClick);

  std::map<int, Held> held_;
};

// Makes `ui` what rf::uiInput() hands out; nullptr restores the runtime's built-in one.
void installUiInput(UiInput* ui);

// Registers Canvas, RectTransform, Image, Text, TextMeshUI, TextMesh and UiButton.
void registerUiComponents();

}  // namespace rf::engine
