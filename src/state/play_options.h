#pragma once
// Play for everyone: the saved keys of the options page's choices and of the key page, and what
// the start-up load does with them beyond filling settingsInfo (the interface scale and the
// player's keys go to the engine at once).

#include <string>
#include <string_view>

#include "platform/key_remap.h"

namespace rf {

struct settingsInfo;

namespace playOptions {

inline constexpr const char* kBloodOff = "optionBloodOff";
inline constexpr const char* kInterfaceScale = "optionInterfaceScale";
inline constexpr const char* kOneHand = "optionOneHandLayout";
inline constexpr const char* kToggleButtons = "optionToggleButtons";
inline constexpr const char* kReducedMotion = "optionReducedMotion";

// The interface scales offered, in percent, in the order the options page steps through them.
inline constexpr int kScales[] = {80, 100, 125, 150};
// A stored scale that is none of those (another build's, a damaged save) reads as 100.
int validScale(int percent);

// The saved key of an action's key on a device ("keyChoice_jump_keyboard"): the stored code of
// the key (platform/key_remap.h), 0 or absent for the file's key.
std::string keyChoiceKey(std::string_view action, keyDevice device);

// Reads every choice into `gs`, sets the engine's interface scale and gives the key bindings
// the player's keys.
void load(settingsInfo& gs);
// The engine's interface scale for gs.interfaceScale.
void applyInterfaceScale(const settingsInfo& gs);

}  // namespace playOptions
}  // namespace rf
