/*
 * Turns SDL events into pointer calls on uiInput() and named key presses on keyBindings(), one
 * event per call to handle, which answers false once the window is to close. Mouse, fingers and
 * pads each leave a record when they arrive, and later events are matched against it, so a move or
 * release without a recorded press goes nowhere. Losing the focus or a pad wipes the press records
 * and releases everything held.
 */
#include "engine/app/desktop/desktop_input.h"

#include <SDL2/SDL_gamecontroller.h>

#include "engine/app/key_bindings.h"

namespace rf::engine {

// The PAD_ prefix keeps the pad's A apart from the keyboard's "A", since both go to the same
// bindings. A button without a name gives nullptr, and handle then skips it.
const char* padButtonKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return "PAD_A";
    case SDL_CONTROLLER_BUTTON_B:
      return "PAD_B";
    case SDL_CONTROLLER_BUTTON_X:
      return "PAD_X";
    case SDL_CONTROLLER_BUTTON_Y:
      return "PAD_Y";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "PAD_BACK";
    case SDL_CONTROLLER_BUTTON_START:
      return "PAD_START";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return "PAD_LEFTSTICK";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return "PAD_RIGHTSTICK";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "PAD_LEFTSHOULDER";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "PAD_RIGHTSHOULDER";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "PAD_DPAD_UP";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "PAD_DPAD_DOWN";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "PAD_DPAD_LEFT";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "PAD_DPAD_RIGHT";
    default:
      return nullptr;
  }
}

const char* keyName(SDL_Keycode key) {
  // SDL names it "Keypad Enter"; a script cannot write the space.
  if (key == SDLK_KP_ENTER) return "KP_ENTER";
  // SDL owns this string and may overwrite it on the next call, so use or copy it at once. A key
  // SDL has no name for gives an empty string, not null.
  return SDL_GetKeyName(key);
}

DesktopInput::~DesktopInput() { closePads(); }

// The map is emptied because its handles dangle once closed; a second call then finds nothing to
// close.
void DesktopInput::closePads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
}

// SDL reports touches as fractions of the window: (0.5, 0.25) in an 800 by 600 window becomes
// (400, 150). The size is asked for on each call, so a resize counts at once.
Vec2 DesktopInput::fingerPosition(const SDL_TouchFingerEvent& f) const {
  return Vec2(f.x, f.y) * windowSize_();
}

// Forgetting the fingers and the mouse button makes their late move and up events find no press,
// so nothing is released twice.
void DesktopInput::letGo() {
  keyBindings().releaseAll();
  uiInput().releaseAll();
  fingers_.clear();
  mouseDown_ = false;
}

bool DesktopInput::handle(const SDL_Event& e, WorldImpl& world) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) letGo();
      break;
    // Mouse events that SDL makes up from touches are left out: the finger already counts.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        keyBindings().dropFocus();
        uiInput().pointerDown(kMousePointer, Vec2(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        uiInput().pointerUp(kMousePointer, Vec2(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
        uiInput().pointerMove(kMousePointer, Vec2(e.motion.x, e.motion.y));
      break;
    case SDL_FINGERDOWN: {
      // A finger that went down twice without an up (a lost event) starts a fresh touch.
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
        uiInput().pointerUp(it->second, fingerPosition(e.tfinger));
      // Each touch gets a new pointer id, even from the same finger. The last one handed out is
      // 524287; the count then starts over.
      const int id = nextFinger_++;
      if (nextFinger_ >= (1 << 19)) nextFinger_ = kFirstFingerPointer;  // below the keys' ids
      fingers_[e.tfinger.fingerId] = id;
      keyBindings().dropFocus();
      uiInput().pointerDown(id, fingerPosition(e.tfinger));
      break;
    }
    case SDL_FINGERMOTION:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
        uiInput().pointerMove(it->second, fingerPosition(e.tfinger));
      break;
    case SDL_FINGERUP:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
        // Copied first, because erasing the entry invalidates the iterator.
        const int id = it->second;
        fingers_.erase(it);
        uiInput().pointerUp(id, fingerPosition(e.tfinger));
      }
      break;
    case SDL_KEYDOWN:
      // A held key counts as one press, and a held F11 switches the screen once.
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) {
        if (toggleFullScreen_) toggleFullScreen_();
        break;
      }
      keyBindings().key(world, keyName(e.key.keysym.sym), true);
      break;
    case SDL_KEYUP:
      keyBindings().key(world, keyName(e.key.keysym.sym), false);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, but on removal it is an instance id, hence the map's key.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // The lost pad can no longer send the releases for its held buttons.
        letGo();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* key = padButtonKey(e.cbutton.button))
        keyBindings().key(world, key, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace rf::engine
