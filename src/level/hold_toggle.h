#pragma once
// The hold of a button for players who cannot hold one: in toggle mode a tap starts the hold
// and the next tap ends it. What the driver passes on is the press and release a held button
// would have given, so the hero sees the same calls either way.

#include <optional>

namespace rf {

class holdToggle {
 public:
  // A touch of the button (touchUp: the finger left it). Returns the touchUp to pass on as the
  // button's press (false) or release (true), or nothing when the touch means nothing here (a
  // toggle's finger lifting).
  std::optional<bool> touch(bool touchUp, bool toggleMode) {
    if (!toggleMode) {
      held_ = !touchUp;
      return touchUp;
    }
    if (touchUp) return std::nullopt;
    held_ = !held_;
    return !held_;
  }
  // Whether the button counts as held now.
  bool held() const { return held_; }
  // The button went away (the jump is over, a new hero): nothing is held any more.
  void reset() { held_ = false; }

 private:
  bool held_ = false;
};

}  // namespace rf
