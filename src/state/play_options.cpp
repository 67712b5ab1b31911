#include "state/play_options.h"

#include "platform/settings_store.h"
#include "platform/static_state.h"
#include "platform/ui.h"
#include "state/game_data.h"

namespace rf::playOptions {

int validScale(int percent) {
  for (int s : kScales)
    if (s == percent) return s;
  return 100;
}

std::string keyChoiceKey(std::string_view action, keyDevice device) {
  return "keyChoice_" + std::string(action) + (device == keyDevice::pad ? "_pad" : "_keyboard");
}

void applyInterfaceScale(const settingsInfo& gs) {
  setInterfaceScale(static_cast<float>(validScale(gs.interfaceScale)) / 100.0f);
}

void load(settingsInfo& gs) {
  SettingsStore& store = settings();
  gs.bloodOff = store.getInt(kBloodOff, 0) == 1;
  gs.interfaceScale = validScale(store.getInt(kInterfaceScale, 100));
  const int hand = store.getInt(kOneHand, 0);
  gs.oneHandLayout = hand >= 0 && hand <= 2 ? hand : 0;
  gs.toggleButtons = store.getInt(kToggleButtons, 0) == 1;
  gs.reducedMotion = store.getInt(kReducedMotion, 0) == 1;
  applyInterfaceScale(gs);
  // All of them laid over the file's keys together: one by one, a swap through a third key
  // would meet its own earlier step as a conflict.
  for (const std::string& action : remappableActions())
    for (keyDevice device : {keyDevice::keyboard, keyDevice::pad}) {
      const std::string key = keyOfStoredCode(store.getInt(keyChoiceKey(action, device), 0));
      if (!key.empty()) restoreActionKey(action, device, key);
    }
}

}  // namespace rf::playOptions

namespace rf {
namespace {
// The scale outlives scenes, as a process's would; a test's run must not leave it to the next.
const bool kScaleResetListed = addStaticStateReset([] { setInterfaceScale(1.0f); });
}  // namespace
}  // namespace rf
