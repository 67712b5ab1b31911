#pragma once
// Keys act through the same widgets as touches: a key is bound to a list of interface objects,
// and pressing it presses the first of them that a finger could touch right now (shown, active,
// not covered), releasing it lifts that same finger. A hidden or inactive button therefore
// ignores its key exactly as it ignores a touch. Both front ends route keys here, so a script's
// "key SPACE down" does what the Space bar does in the window.
//
// The bindings are content: assets/content/keys.json, {"keys": {"SPACE": ["jumpButton"],
// "ESCAPE": ["pauseButton", "backButton"]}} (object names or paths). Key names are those of the
// desktop's keyboard layer, in upper case. Without the file no key is bound.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world_impl.h"

namespace rf::engine {

class UiSystem;

class KeyBindings {
 public:
  // Reads content/keys.json if it exists. Throws ContentError for a malformed file.
  void load();
  void bind(std::string key, std::vector<std::string> objects);
  void clear();
  // The interface the keys press through; nullptr: keys do nothing.
  void attach(UiSystem* ui) { ui_ = ui; }

  // True when the key reached one of its widgets (down) or lifted its finger (up).
  bool key(WorldImpl& world, std::string_view key, bool down);
  // A key from a script: as key(), and says so on stderr when the key is bound to nothing
  // (a typo in a script). Keys pressed in the window stay quiet.
  bool scriptKey(WorldImpl& world, std::string_view key, bool down);
  // Lifts every finger a held key put down (the window lost focus).
  void releaseAll();

 private:
  UiSystem* ui_ = nullptr;
  std::map<std::string, std::vector<std::string>, std::less<>> bindings_;
  std::map<std::string, int, std::less<>> held_;  // key -> pointer id
  int nextPointer_ = 1 << 19;
};

// The bindings of the run (kept in the installed runtime).
KeyBindings& keyBindings();

}  // namespace rf::engine
