#pragma once
// What the desktop's input events do to the game: the mouse and every finger become pointers of
// the interface, keys and pad buttons press their widgets or move the focus through the key
// bindings (a mouse or finger press takes the focus away: no ring for touch players), F11 asks for
// full screen, and losing focus lets go of everything that is held (a key released while another
// window has focus never arrives, and a jump button held forever would keep the hero leaning).
//
// Pointer ids: 0 the mouse, 1000 and up one per finger (a new id per touch). Key bindings use
// ids of their own (engine/app/key_bindings.h).

#include <SDL2/SDL_events.h>

#include <functional>
#include <map>

#include "engine/core/world_impl.h"
#include "platform/ui.h"

namespace rf::engine {

class DesktopInput {
 public:
  static constexpr int kMousePointer = 0;
  static constexpr int kFirstFingerPointer = 1000;

  // `windowSize` gives the window in the units of mouse events (touch events come normalized);
  // `toggleFullScreen` runs on F11.
  DesktopInput(std::function<Vec2()> windowSize, std::function<void()> toggleFullScreen)
      : windowSize_(std::move(windowSize)), toggleFullScreen_(std::move(toggleFullScreen)) {}
  ~DesktopInput();

  // False when the event asks the game to close (the window's close button, a quit request).
  bool handle(const SDL_Event& e, WorldImpl& world);
  // Lifts every key, pad button, finger and the mouse button.
  void letGo();
  // Closes the game pads; before SDL shuts down.
  void closePads();

  size_t fingersDown() const { return fingers_.size(); }

 private:
  Vec2 fingerPosition(const SDL_TouchFingerEvent& f) const;

  std::function<Vec2()> windowSize_;
  std::function<void()> toggleFullScreen_;
  std::map<SDL_FingerID, int> fingers_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  int nextFinger_ = kFirstFingerPointer;
  bool mouseDown_ = false;
};

// The key-binding name of a game pad button (PAD_A, PAD_DPAD_LEFT, ...: see
// engine/app/key_bindings.h), or nullptr for a button without one. What each does is in
// assets/content/keys.json (A jumps, the shoulders and the d-pad's sides flip, B and START go
// back) and may be moved by the player; the d-pad moves the focus and A presses it.
const char* padButtonKey(Uint8 button);
// The key-binding name of a key (upper-cased by the bindings): SDL's name, KP_ENTER for the
// keypad's Enter.
const char* keyName(SDL_Keycode key);

}  // namespace rf::engine
