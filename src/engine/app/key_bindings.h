#pragma once
// Keys act through the same widgets as touches: a key is bound to a list of interface objects,
// and pressing it presses the first of them that a finger could touch right now (shown, active,
// not covered), releasing it lifts that same finger. A hidden or inactive button therefore
// ignores its key exactly as it ignores a touch. Both front ends route keys here, so a script's
// "key SPACE down" does what the Space bar does in the window.
//
// Focus: where none of a key's widgets can be touched (or it is bound to nothing), the arrow
// keys UP, DOWN, LEFT and RIGHT move a focus among the widgets a finger could touch now
// (engine/ui/ui_focus.h: the nearest one that way, no wrapping), and RETURN, KP_ENTER and SPACE
// (the pad's A arrives as SPACE) press the focused widget as a finger at its centre would: down
// on the key's press, up on its release. There is no focus until an arrow key is used, so mouse
// and touch players never see it; the first arrow only puts it on the widget nearest the
// screen's centre. Enter and Space never start it: a Space bar or an A button pressed again and
// again while the jump button is away must not land on some other button. A widget pressed
// through its own binding, or a mouse or finger press (engine/app/desktop/desktop_input.h),
// takes the focus away again: the player is playing, not walking the buttons.
// The focus is kept on a widget a finger could touch: refreshFocus, after every frame and around
// every key, moves it off a widget that was hidden or covered to the reachable widget nearest to
// where it was, or clears it when none is left. A widget held down by a key keeps the focus while
// it stays shown (the game's button takes itself out of touch hits while it is held). A
// destroyed widget takes the focus with it, and the application drops it at every scene change.
//
// The bindings are content: assets/content/keys.json, {"keys": {"SPACE": ["jumpButton"],
// "ESCAPE": ["pauseButton", "backButton"]}} (object names or paths). Key names are those of the
// desktop's keyboard layer, in upper case; game pad buttons are PAD_A, PAD_B, PAD_X, PAD_Y,
// PAD_BACK, PAD_START, PAD_LEFTSHOULDER, PAD_RIGHTSHOULDER, PAD_LEFTSTICK, PAD_RIGHTSTICK and
// PAD_DPAD_UP/DOWN/LEFT/RIGHT (the d-pad moves the focus as the arrows do, PAD_A presses it as
// SPACE does). Without the file no key is bound.
//
// Remapping. The file's "actions" name the actions a player may move to other keys, each with
// its key of the keyboard and its button of the pad: {"jump": {"keyboard": "SPACE", "pad":
// "PAD_A"}}. An action is the list of widgets its default key is bound to. remap() moves an
// action of one device to another key; a key already bound to a different list (another
// action, or a fixed binding) is refused, and so is a key without a stored code (keyCode). The
// bindings are always the file's with the player's choices laid over them, so the choices can be
// applied in any order and reset at once.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world_impl.h"
#include "platform/ui.h"

namespace rf::engine {

class UiSystem;

class KeyBindings {
 public:
  // Reads content/keys.json if it exists. Throws ContentError for a malformed file.
  void load();
  void bind(std::string key, std::vector<std::string> objects);
  // Forgets the bindings, the actions, the player's choices, the held keys and the focus.
  void clear();

  // --- remapping ------------------------------------------------------------------------------
  enum class Device { keyboard, pad };
  enum class RemapOutcome {
    changed,    // the action now answers to the key
    unchanged,  // the key already was the action's
    taken,      // the key is bound to something else (conflictWith names it)
    unusable,   // a key that cannot be stored, or of the other device, or an unknown action
  };
  struct RemapResult {
    RemapOutcome outcome = RemapOutcome::unusable;
    std::string conflictWith;  // the action (or the first widget of a fixed binding) holding it
  };
  // An action the player may move: its widgets are those `keyboardKey` is bound to when the
  // bindings are next rebuilt. Keys and pad buttons of one action are moved independently.
  void defineAction(std::string action, std::string keyboardKey, std::string padButton);
  const std::vector<std::string>& actions() const { return actionOrder_; }
  // The key an action answers to on a device now; empty for an unknown action.
  std::string actionKey(std::string_view action, Device device) const;
  RemapResult remap(std::string_view action, Device device, std::string_view key);
  // A choice read back from the save: taken without the conflict test (the saved choices were
  // free of conflicts together, though not necessarily one by one); false for a key that cannot
  // be the action's on that device.
  bool restore(std::string_view action, Device device, std::string_view key);
  // Back to the file's keys for every action.
  void resetRemaps();
  // The device a key name belongs to.
  static Device deviceOf(std::string_view key);
  // A key's stored number (1 and up, stable from version to version) and back; 0 / empty for a
  // key that has none.
  static int keyCode(std::string_view key);
  static std::string keyOfCode(int code);

  // The next key or pad button pressed goes to `listener` instead of any widget (its release is
  // swallowed too); the press that asked for it is already over. Cleared by clear(), by
  // cancelCapture() and when it fires.
  void captureNextKey(std::function<void(const std::string&)> listener) {
    capture_ = std::move(listener);
  }
  void cancelCapture() { capture_ = nullptr; }
  bool capturing() const { return static_cast<bool>(capture_); }
  // The interface the keys press through; nullptr: keys do nothing.
  void attach(UiSystem* ui) { ui_ = ui; }

  // True when the key reached a widget (down: a bound one or the focused one; or the focus
  // started or moved) or lifted its finger (up). A key already down does nothing until it is up
  // again.
  bool key(WorldImpl& world, std::string_view key, bool down);
  // A key from a script: as key(), and says so on stderr when the key is bound to nothing and,
  // pressed, left nothing with the focus either (a typo, or a script that lost its way). Keys
  // pressed in the window stay quiet.
  bool scriptKey(WorldImpl& world, std::string_view key, bool down);
  // Lifts every finger a held key put down (the window lost focus).
  void releaseAll();

  // The focused widget, or nullptr.
  Object* focus() const { return focus_.get(); }
  // Keeps the focus on a widget a finger could touch (see above). The frame loop calls it after
  // each frame, so that a page hidden or shown by the frame has moved the focus before it is
  // drawn or dumped.
  void refreshFocus();
  // The focused widget's rectangle on screen (pixels, y down) for the ring; nullopt without focus.
  std::optional<Rect> focusRect() const;
  // Takes the focus away (a mouse or finger press, a scene change); the next arrow key starts it
  // again.
  void dropFocus() { focus_.reset(); }

 private:
  enum class Navigation { None, Up, Down, Left, Right, Press };
  static Navigation navigationOf(std::string_view key);
  bool pressBound(WorldImpl& world, const std::string& key);
  bool navigate(const std::string& key, Navigation nav);
  bool heldByKey(const Object* o) const;
  void rebuild();
  struct ActionKeys {
    std::string keyboard, pad;
  };

  std::map<std::string, std::vector<std::string>, std::less<>> fileBindings_;
  std::vector<std::string> actionOrder_;
  std::map<std::string, ActionKeys, std::less<>> actionDefaults_;
  std::map<std::string, std::vector<std::string>, std::less<>> actionWidgets_;
  std::map<std::string, ActionKeys, std::less<>> actionChoices_;  // the player's, or empty
  std::function<void(const std::string&)> capture_;
  std::set<std::string, std::less<>> captured_;  // captured keys still down

  UiSystem* ui_ = nullptr;
  std::map<std::string, std::vector<std::string>, std::less<>> bindings_;
  std::map<std::string, int, std::less<>> held_;  // key -> pointer id
  std::set<std::string, std::less<>> down_;       // every key down now
  int nextPointer_ = 1 << 19;
  Ref<Object> focus_;
  Rect focusRect_;  // where the focused widget was last seen on screen
  // The arrows put the focus where it is. Space (the pad's A) presses it only then: after the
  // focused widget went away (a page closed) the ring moves on to the nearest widget, and a
  // player pressing A in flight, with the jump button hidden, must not press that one.
  bool focusPlacedByArrow_ = false;
};

// The bindings of the run (kept in the installed runtime).
KeyBindings& keyBindings();

}  // namespace rf::engine
