#pragma once
// The keys and game pad buttons of the actions a player may move (jump, the two flips, pause and
// back), as the key page of the options shows them. The actions and their default keys are
// content (assets/content/keys.json "actions"); a key already doing something else is refused.
//
// Key names are those of the key bindings: upper case, the keyboard layer's names ("SPACE",
// "LEFT SHIFT", "Z") and PAD_... for the pad's buttons ("PAD_A", "PAD_LEFTSHOULDER").

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

enum class keyDevice { keyboard, pad };

enum class remapOutcome {
  changed,    // the action answers to the new key now
  unchanged,  // the key already was the action's
  taken,      // the key does something else (conflictWith: the action, or a widget's name)
  unusable,   // the key cannot be stored, belongs to the other device, or no such action
};

struct remapResult {
  remapOutcome outcome = remapOutcome::unusable;
  std::string conflictWith;
};

// The actions in the file's order ("jump", "flip1", "flip2", "back").
std::vector<std::string> remappableActions();
// The key an action answers to now on a device; empty for an unknown action.
std::string actionKey(std::string_view action, keyDevice device);
remapResult remapAction(std::string_view action, keyDevice device, std::string_view key);
// A choice read back from the save, without the conflict test; false when it cannot apply.
bool restoreActionKey(std::string_view action, keyDevice device, std::string_view key);
// Every action back to the file's keys.
void resetActionKeys();
keyDevice deviceOfKey(std::string_view key);
// A key's number for the save (1 and up, stable across versions), 0 for a key without one; and
// back (empty for an unknown number).
int storedKeyCode(std::string_view key);
std::string keyOfStoredCode(int code);

// The next key or pad button pressed goes to `listener` (never to a widget); its release is
// swallowed. Start it from a button's release, so the press that asked is over.
void captureNextKey(std::function<void(const std::string& key)> listener);
void cancelKeyCapture();
bool capturingKey();

}  // namespace rf
