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
// desktop's keyboard layer, in upper case. Without the file no key is bound.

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
  // Forgets the bindings, the held keys and the focus.
  void clear();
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
