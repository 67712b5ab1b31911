// Page 3, the options: play and accessibility choices beyond the settings page, reached from it
// by moreOptionsBut. Each choice is one field of the saved settings and one key, like the
// settings page's. Slots 1 .. 11 are play for everyone: blood, the interface scale, the one-hand
// layout, tap-to-toggle buttons, reduced motion, and the key page (page 7), where each action's
// key and pad button are moved: the player presses the action's button, then the new key.
#include <algorithm>
#include <string>
#include <vector>

#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/key_remap.h"
#include "platform/settings_store.h"
#include "state/play_options.h"
#include "ui/local_text.h"

namespace rf {

using namespace menu;

namespace {

// The choice handlers below pass this to updatePage, which runs refreshOptionsPage again. That
// rewrites every label from the settings, so a handler never sets its own label.
constexpr int kOptionsPage = 3;

// A label of the options or key page by its object's name (an option row's value name).
Text* namedText(const char* name) {
  // The lookup has to include inactive objects: updatePage refreshes pages 3 and 7 before it shows
  // them, so their labels may still be hidden. A name without an object gives null.
  Ref<Object> o = world().findIncludingInactive(name);
  return o ? o->getComponent<Text>() : nullptr;
}

std::string onOff(bool on) { return on ? localWords("access.on", "开") : localWords("access.off", "关"); }

// The key page's buttons by slot: action a's keyboard key is slot 2a, its pad button 2a + 1.
constexpr const char* kKeySlotLabels[] = {"keyJumpKeyboard", "keyJumpPad",  "keyFlip1Keyboard",
                                          "keyFlip1Pad",     "keyFlip2Keyboard", "keyFlip2Pad",
                                          "keyBackKeyboard", "keyBackPad"};

// An action without wording here is shown by its raw name, so its messages still name it.
std::string actionWords(const std::string& action) {
  if (action == "jump") return localWords("access.action.jump", "跳跃");
  if (action == "flip1") return localWords("access.action.flip1", "翻转 1");
  if (action == "flip2") return localWords("access.action.flip2", "翻转 2");
  if (action == "back") return localWords("access.action.back", "暂停/返回");
  return action;
}

// How a key reads on its button: the pad's buttons by the names printed on pads, keys by the
// keyboard layer's names.
std::string keyWords(const std::string& key) {
  // The stored names are matched whole. A pad name missing from this table falls through to the
  // letter-case rule below.
  static const std::pair<const char*, const char*> kPad[] = {
      {"PAD_A", "A"},           {"PAD_B", "B"},           {"PAD_X", "X"},
      {"PAD_Y", "Y"},           {"PAD_BACK", "Back"},     {"PAD_START", "Start"},
      {"PAD_LEFTSHOULDER", "LB"}, {"PAD_RIGHTSHOULDER", "RB"}, {"PAD_LEFTSTICK", "L3"},
      {"PAD_RIGHTSTICK", "R3"}, {"PAD_DPAD_UP", "D-Up"}, {"PAD_DPAD_DOWN", "D-Down"},
      {"PAD_DPAD_LEFT", "D-Left"}, {"PAD_DPAD_RIGHT", "D-Right"}};
  for (const auto& [name, words] : kPad)
    if (key == name) return words;
  if (key == "ESCAPE") return "Esc";
  if (key == "RETURN") return "Enter";
  if (key == "KP_ENTER") return "Num Enter";
  std::string out = key;
  // "LEFT SHIFT" -> "Left Shift": the names as keycaps print them.
  bool start = true;
  // Only a space starts a new word. A letter after an underscore or a digit is lowered like the
  // rest, and a one-letter key keeps its capital.
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z' && !start) c = static_cast<char>(c - 'A' + 'a');
    start = c == ' ';
  }
  return out;
}

}  // namespace

// The pattern of every choice on this page: flip the field in memory, store it as 1 or 0 under its
// own key, then redraw the page from memory.
void menuManager::changeGhosts() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.ghostsOn = !gs.ghostsOn;
  settings().setInt("ghostsOn", gs.ghostsOn ? 1 : 0);
  updatePage(kOptionsPage);
}

// Run at the end of the constructor, so that scene bindings find these by name. keyPressedFor and
// leaveKeyPage are not listed, as they are called from code.
void menuManager::registerPlayOptions() {
  registerMethod("changeBloodOff", &menuManager::changeBloodOff);
  registerMethod("changeInterfaceScale", &menuManager::changeInterfaceScale);
  registerMethod("changeOneHandLayout", &menuManager::changeOneHandLayout);
  registerMethod("changeToggleButtons", &menuManager::changeToggleButtons);
  registerMethod("changeReducedMotion", &menuManager::changeReducedMotion);
  registerMethod("remapKey", &menuManager::remapKey);
  registerMethod("resetKeys", &menuManager::resetKeys);
}

void menuManager::refreshOptionsPage() {
  const settingsInfo& gs = gameSettings();
  setText(namedText("ghostsValue"), onOff(gs.ghostsOn));  // slot 0
  // The field says blood is off while the row says whether it is on, hence the negation: bloodOff
  // false reads as on.
  setText(namedText("bloodOptionText"), onOff(!gs.bloodOff));
  setText(namedText("interfaceScaleText"), std::to_string(gs.interfaceScale) + "%");
  setText(namedText("oneHandText"), gs.oneHandLayout == 1   ? localWords("access.hand.left", "左手")
                                    : gs.oneHandLayout == 2 ? localWords("access.hand.right", "右手")
                                                            : onOff(false));
  setText(namedText("toggleButtonsText"), onOff(gs.toggleButtons));
  setText(namedText("reducedMotionText"), onOff(gs.reducedMotion));
  setText(namedText("keyPageText"), localWords("access.keys.open", "更改"));
}

void menuManager::changeBloodOff() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.bloodOff = !gs.bloodOff;
  settings().setInt(playOptions::kBloodOff, gs.bloodOff ? 1 : 0);
  updatePage(kOptionsPage);
}

void menuManager::changeInterfaceScale() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  const int n = static_cast<int>(std::size(playOptions::kScales));
  // Used when the current scale is not in the table, for example after a stored value that is no
  // longer offered. It needs a table of at least two entries.
  int next = playOptions::kScales[1];
  // Steps to the entry after the current one and wraps at the end: with four entries, index 3
  // leads to (3 + 1) % 4 = 0.
  for (int i = 0; i < n; ++i)
    if (playOptions::kScales[i] == gs.interfaceScale) next = playOptions::kScales[(i + 1) % n];
  gs.interfaceScale = next;
  settings().setInt(playOptions::kInterfaceScale, next);
  // Runs after the field is set, because it takes the scale from gs.
  playOptions::applyInterfaceScale(gs);
  updatePage(kOptionsPage);
}

void menuManager::changeOneHandLayout() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  // Cycles 0 (off), 1 (left), 2 (right) and back to 0, the numbers refreshOptionsPage turns into
  // words.
  gs.oneHandLayout = (gs.oneHandLayout + 1) % 3;
  settings().setInt(playOptions::kOneHand, gs.oneHandLayout);
  updatePage(kOptionsPage);
}

void menuManager::changeToggleButtons() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.toggleButtons = !gs.toggleButtons;
  settings().setInt(playOptions::kToggleButtons, gs.toggleButtons ? 1 : 0);
  updatePage(kOptionsPage);
}

void menuManager::changeReducedMotion() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.reducedMotion = !gs.reducedMotion;
  settings().setInt(playOptions::kReducedMotion, gs.reducedMotion ? 1 : 0);
  updatePage(kOptionsPage);
}

// --- the key page ---------------------------------------------------------------------------

void menuManager::refreshKeyPage() {
  // Slots map to actions by position: slot 5 is 5 / 2 = action 2, and being odd, its pad button. A
  // slot whose action does not exist shows "-".
  const std::vector<std::string> actions = remappableActions();
  for (int slot = 0; slot < static_cast<int>(std::size(kKeySlotLabels)); ++slot) {
    const size_t a = static_cast<size_t>(slot / 2);
    const keyDevice device = slot % 2 ? keyDevice::pad : keyDevice::keyboard;
    const std::string label = std::string(kKeySlotLabels[slot]) + "Text";
    std::string words = "-";
    if (a < actions.size()) words = keyWords(actionKey(actions[a], device));
    // Comes after the key lookup so that the waiting slot shows dots in place of its present key.
    if (slot == keyPageListening) words = "...";
    setText(namedText(label.c_str()), words);
  }
  setText(namedText("remapMessage"), keyPageMessage);
}

void menuManager::remapKey(int slot) {
  playEffect(*this, kClick);
  const std::vector<std::string> actions = remappableActions();
  const size_t a = static_cast<size_t>(slot / 2);
  // The sign needs its own test: -1 / 2 is 0 in C++, so slot -1 would otherwise pass as action 0.
  // Nothing but the click has happened yet, so a bad slot leaves the page's state alone.
  if (slot < 0 || a >= actions.size()) return;
  const std::string action = actions[a];
  const keyDevice device = slot % 2 ? keyDevice::pad : keyDevice::keyboard;
  keyPageListening = slot;
  keyPageMessage = device == keyDevice::pad
                       ? localFormat("access.keys.pressPad", "请按下「{0}」的新手柄按钮",
                                     {actionWords(action)})
                       : localFormat("access.keys.pressKey", "请按下「{0}」的新按键",
                                     {actionWords(action)});
  Ref<menuManager> self = this;
  // The press that asked is over (buttons act on release); the next key is the answer.
  captureNextKey([self, action, device](const std::string& key) {
    if (self) self->keyPressedFor(action, static_cast<int>(device), key);
  });
  refreshKeyPage();
}

// Takes the answer to remapKey's request. Each outcome ends the wait, leaves a message and redraws
// the page, but only a changed key is written to the store.
void menuManager::keyPressedFor(const std::string& action, int deviceNumber,
                                const std::string& key) {
  const keyDevice device = static_cast<keyDevice>(deviceNumber);
  // Cleared before any branch, so that the redraw shows the slot's key again and not the dots.
  keyPageListening = -1;
  // A key from the other device is not tried as a binding. The wait is over all the same, so the
  // player has to press the slot's button again.
  if (deviceOfKey(key) != device) {
    keyPageMessage = device == keyDevice::pad
                         ? localWords("access.keys.wantPad", "请按手柄上的按钮")
                         : localWords("access.keys.wantKey", "请按键盘上的按键");
    refreshKeyPage();
    return;
  }
  const remapResult r = remapAction(action, device, key);
  switch (r.outcome) {
    case remapOutcome::changed:
      // Keyboard and pad choices of one action have separate setting keys, so storing one leaves
      // the other as it was.
      settings().setInt(playOptions::keyChoiceKey(action, device), storedKeyCode(key));
      keyPageMessage = localFormat("access.keys.changed", "「{0}」现在是 {1}",
                                   {actionWords(action), keyWords(key)});
      break;
    case remapOutcome::unchanged:
      keyPageMessage = localFormat("access.keys.unchanged", "「{0}」仍是 {1}",
                                   {actionWords(action), keyWords(key)});
      break;
    case remapOutcome::taken: {
      const std::vector<std::string> actions = remappableActions();
      // The conflict may be with something other than a remappable action. Only a remappable one
      // is named to the player.
      const bool isAction =
          std::find(actions.begin(), actions.end(), r.conflictWith) != actions.end();
      keyPageMessage =
          isAction ? localFormat("access.keys.taken", "{0} 已用于「{1}」，没有更改",
                                 {keyWords(key), actionWords(r.conflictWith)})
                   : localFormat("access.keys.takenOther", "{0} 已有其他用途，没有更改",
                                 {keyWords(key)});
      break;
    }
    case remapOutcome::unusable:
      keyPageMessage =
          localFormat("access.keys.unusable", "{0} 不能使用", {keyWords(key)});
      break;
  }
  playEffect(*this, kClick);
  refreshKeyPage();
}

void menuManager::resetKeys() {
  playEffect(*this, kClick);
  // Ends a pending wait before the defaults return, so that a key pressed later is not taken as
  // its answer and bound over them.
  cancelKeyCapture();
  keyPageListening = -1;
  resetActionKeys();
  std::vector<IntSetting> cleared;
  // The names are gathered in full before the entries are built, and they outlive the setInts
  // call. Building entries inside the first loop would use strings that move as the vector grows.
  std::vector<std::string> keys;
  for (const std::string& action : remappableActions())
    for (keyDevice device : {keyDevice::keyboard, keyDevice::pad})
      keys.push_back(playOptions::keyChoiceKey(action, device));
  // The stored choices are overwritten with 0, not removed: two entries for each action, one per
  // device.
  for (const std::string& k : keys) cleared.push_back({k, 0});
  settings().setInts(cleared);
  keyPageMessage = localWords("access.keys.reset", "已恢复默认按键");
  refreshKeyPage();
}

// Called by changePage on the way out of page 7 and by onDisable. It drops only the wait and the
// message, so keys already changed stay, and calling it twice does no harm.
void menuManager::leaveKeyPage() {
  // Only while it waits: the driver also leaves as its scene goes, with the bindings perhaps.
  if (keyPageListening >= 0) cancelKeyCapture();
  keyPageListening = -1;
  keyPageMessage.clear();
}

}  // namespace rf
