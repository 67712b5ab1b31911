/*
 * Turns named keys and pad buttons into pointer presses on the interface, and keeps the focus that
 * arrows move when a key has no binding that can be pressed. A key going down is offered to a
 * waiting capture first, then to its bound widgets, then to navigation; its release lifts the
 * pointer that its press put down. Bindings from the file are kept apart from the ones in force,
 * which are rebuilt from the file's bindings, the actions' default keys and the player's choices
 * after every change to an action. The functions at the end give the game this same object under
 * its own enumerations.
 */
#include "engine/app/key_bindings.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/core/runtime.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "platform/content.h"
#include "platform/key_remap.h"

namespace rf::engine {

namespace {
constexpr const char* kKeysFile = "content/keys.json";

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast matters because toupper is undefined for negative values, which a plain char may
  // hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void KeyBindings::load() {
  // Emptied before the file is looked for, so a missing file leaves no bindings instead of the
  // previous ones.
  bindings_.clear();
  fileBindings_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(assetsDir() / kKeysFile, ec)) return;
  const nlohmann::ordered_json& j = readJsonAsset(kKeysFile);
  if (!j.is_object() || !j.contains("keys") || !j["keys"].is_object())
    throw ContentError(ContentErrorKind::WrongType, kKeysFile, "/",
                       "expected an object with a \"keys\" object");
  for (const auto& [key, list] : j["keys"].items()) {
    const std::string place = "/keys/" + key;
    if (!list.is_array())
      throw ContentError(ContentErrorKind::WrongType, kKeysFile, place,
                         "expected a list of object names");
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_string() || list[i].get<std::string>().empty())
        throw ContentError(ContentErrorKind::WrongType, kKeysFile, place + "/" + std::to_string(i),
                           "expected an object name");
      names.push_back(list[i].get<std::string>());
    }
    // All keys are bound before the actions are read, because each action's keys are checked
    // against fileBindings_.
    bind(key, std::move(names));
  }
  if (!j.contains("actions")) return;
  if (!j["actions"].is_object())
    throw ContentError(ContentErrorKind::WrongType, kKeysFile, "/actions",
                       "expected an object of actions");
  for (auto entry = j["actions"].begin(); entry != j["actions"].end(); ++entry) {
    // Not a structured binding: the lambda below captures it, which older compilers refuse.
    const std::string& action = entry.key();
    const auto& keys = entry.value();
    const std::string place = "/actions/" + action;
    auto name = [&](const char* device) {
      if (!keys.is_object() || !keys.contains(device) || !keys[device].is_string())
        throw ContentError(ContentErrorKind::WrongType, kKeysFile, place,
                           std::string("expected a \"") + device + "\" key name");
      const std::string k = upper(keys[device].get<std::string>());
      if (fileBindings_.find(k) == fileBindings_.end())
        throw ContentError(ContentErrorKind::WrongType, kKeysFile, place + "/" + device,
                           "the key " + k + " is bound to nothing under \"keys\"");
      // An action's default must have a storable code and belong to the device it is listed under:
      // "PAD_A" under "keyboard" is refused.
      if (keyCode(k) == 0 || deviceOf(k) != (std::string_view(device) == "pad" ? Device::pad
                                                                                : Device::keyboard))
        throw ContentError(ContentErrorKind::WrongType, kKeysFile, place + "/" + device,
                           "the key " + k + " cannot be an action's key on this device");
      return k;
    };
    defineAction(action, name("keyboard"), name("pad"));
  }
}

// Stored twice: fileBindings_ is the base that rebuild starts from, bindings_ the set that presses
// use. Binding a key again replaces its whole list.
void KeyBindings::bind(std::string key, std::vector<std::string> objects) {
  fileBindings_[upper(key)] = objects;
  bindings_[upper(key)] = std::move(objects);
}

// The pointers in held_ are only forgotten here, not lifted; releaseAll is what lifts them. The
// interface pointer and the pointer counter stay as they are.
void KeyBindings::clear() {
  bindings_.clear();
  fileBindings_.clear();
  actionOrder_.clear();
  actionDefaults_.clear();
  actionWidgets_.clear();
  actionChoices_.clear();
  capture_ = nullptr;
  captured_.clear();
  held_.clear();
  down_.clear();
  focus_.reset();
}

// Compares exact upper-case names, so callers pass the key through upper first.
KeyBindings::Navigation KeyBindings::navigationOf(std::string_view key) {
  if (key == "UP") return Navigation::Up;
  if (key == "DOWN") return Navigation::Down;
  if (key == "LEFT") return Navigation::Left;
  if (key == "RIGHT") return Navigation::Right;
  if (key == "PAD_DPAD_UP") return Navigation::Up;
  if (key == "PAD_DPAD_DOWN") return Navigation::Down;
  if (key == "PAD_DPAD_LEFT") return Navigation::Left;
  if (key == "PAD_DPAD_RIGHT") return Navigation::Right;
  if (key == "RETURN" || key == "KP_ENTER" || key == "SPACE" || key == "PAD_A")
    return Navigation::Press;
  return Navigation::None;
}

bool KeyBindings::key(WorldImpl& world, std::string_view keyName, bool down) {
  const std::string k = upper(keyName);
  // The release belonging to a captured press is swallowed too, so it never reaches the bindings
  // or the interface.
  if (!down && captured_.erase(k)) return true;
  // The test of down_ keeps a key that was already held when the capture began from answering it
  // through auto-repeat.
  if (down && capture_ && !down_.count(k)) {
    // Taken before anything else: the listener is asking which key this is, not for its job.
    auto listener = std::move(capture_);
    // Cleared before the listener runs, so a listener that asks for another key straight away does
    // not have its new capture wiped.
    capture_ = nullptr;
    captured_.insert(k);
    listener(k);
    return true;
  }
  if (!ui_) return false;
  if (!down) {
    // Done even when the key pressed nothing; otherwise its next press would be taken for
    // auto-repeat.
    down_.erase(k);
    auto it = held_.find(k);
    if (it == held_.end()) return false;
    int id = it->second;
    // Removed before the release and the refresh, so heldByKey no longer counts this key when the
    // focus is judged.
    held_.erase(it);
    const bool lifted = ui_->release(id);
    refreshFocus();
    return lifted;
  }
  if (!down_.insert(k).second) return false;  // auto-repeat of a held key
  // A binding goes ahead of navigation and takes the focus away. When none of the bound widgets
  // can be pressed, an arrow or Enter key falls through to its navigation job.
  if (pressBound(world, k)) {
    focus_.reset();
    return true;
  }
  const Navigation nav = navigationOf(k);
  if (nav == Navigation::None) return false;
  // Refreshed before, so that navigate starts from a focus that still exists and a current
  // rectangle, and again after, because a press may change which widgets can be reached.
  refreshFocus();
  const bool acted = navigate(k, nav);
  refreshFocus();
  return acted;
}

// Tries the names in list order and presses the first widget that can be reached, so one key can
// serve widgets that are shown at different times. False leaves the key to navigation.
bool KeyBindings::pressBound(WorldImpl& world, const std::string& k) {
  auto b = bindings_.find(k);
  if (b == bindings_.end()) return false;
  for (const std::string& name : b->second) {
    Object* o = world.findIncludingInactive(name);
    if (!o || !o->activeInHierarchy()) continue;
    const RectTransform* rt = o->getComponent<RectTransform>();
    if (!rt) continue;
    const auto corners = screenCorners(*rt);
    // The midpoint of two corners: (100, 50) and (300, 150) give (200, 100).
    const Vec2 at = (corners[0] + corners[2]) * 0.5f;
    // Handlers are compared, not objects: the hit test may return another object than o, and the
    // press is still right when both lead to the same handler.
    Object* handler = UiSystem::handlerFor(o);
    // Only where a finger would reach this very widget: a key never presses what covers it.
    if (!handler || UiSystem::handlerFor(ui_->hitTest(at)) != handler) continue;
    // A fresh pointer for each press lets several keys be held at once, and held_ remembers which
    // one to lift for which key.
    int id = nextPointer_++;
    ui_->pointerDown(id, at);
    held_[k] = id;
    return true;
  }
  return false;
}

// Uses ui_ without testing it; key returns early when there is none. False means that the key had
// no effect: no widget in that direction, or a press that did not land on the focus.
bool KeyBindings::navigate(const std::string& k, Navigation nav) {
  const std::vector<Focusable> widgets = touchableWidgets(*ui_);
  if (!focus_) {
    if (nav == Navigation::Press) return false;
    // The first arrow shows where the focus is; it moves nothing yet.
    const Focusable* start = nearestTo(widgets, currentScreenSize() * 0.5f);
    if (!start) return false;
    focus_ = start->object;
    focusRect_ = start->rect;
    focusPlacedByArrow_ = true;
    return true;
  }
  if (nav == Navigation::Press) {
    // These two keys press only a focus that the player set with an arrow. If refreshFocus moved
    // it to a neighbour, they do nothing, while RETURN and KP_ENTER still press.
    if ((k == "SPACE" || k == "PAD_A") && !focusPlacedByArrow_) return false;
    const int id = nextPointer_++;
    // refreshFocus has just measured the widget where it stands now.
    ui_->pointerDown(id, focusRect_.center());
    // Recorded whatever the press landed on, so the release always lifts the pointer.
    held_[k] = id;
    return ui_->pressTarget(id) == focus_.get();
  }
  const FocusDirection dir = nav == Navigation::Up     ? FocusDirection::Up
                             : nav == Navigation::Down ? FocusDirection::Down
                             : nav == Navigation::Left ? FocusDirection::Left
                                                       : FocusDirection::Right;
  // The search starts from the current rectangle. When it finds nothing, the focus stays where it
  // is.
  const Focusable* next = nextInDirection(widgets, focusRect_, dir, focus_.get());
  if (!next) return false;
  focus_ = next->object;
  focusRect_ = next->rect;
  focusPlacedByArrow_ = true;
  return true;
}

bool KeyBindings::heldByKey(const Object* o) const {
  for (const auto& [k, id] : held_)
    if (ui_->pressTarget(id) == o) return true;
  return false;
}

// Brings the focus in line with the interface as it is now: kept and measured again while its
// widget is usable, otherwise moved to the nearest touchable widget, or dropped if there is none.
void KeyBindings::refreshFocus() {
  if (!focus_ || !ui_) {
    focus_.reset();  // none, destroyed (nothing to move from) or no interface to reach it through
    return;
  }
  Object* o = focus_.get();
  // A widget that stops being touchable while a key holds it down keeps the focus until the
  // release, provided that it is still active in the hierarchy.
  if (isTouchable(*ui_, *o) || (o->activeInHierarchy() && heldByKey(o))) {
    if (const std::optional<Rect> r = screenBounds(*o)) focusRect_ = *r;
    return;
  }
  const std::vector<Focusable> widgets = touchableWidgets(*ui_);
  // focusRect_ still holds the last place measured, which gives a point to search from although
  // the old widget can no longer be used.
  const Focusable* next = nearestTo(widgets, focusRect_.center());
  if (!next) {
    focus_.reset();
    return;
  }
  focus_ = next->object;
  focusRect_ = next->rect;
  // The player did not choose this widget, so SPACE and PAD_A must not press it until an arrow is
  // used.
  focusPlacedByArrow_ = false;
}

// Measured anew on each call instead of returning the stored rectangle, so a ring drawn from it
// follows a moving widget.
std::optional<Rect> KeyBindings::focusRect() const {
  if (!focus_) return std::nullopt;
  return screenBounds(*focus_.get());
}

bool KeyBindings::scriptKey(WorldImpl& world, std::string_view key, bool down) {
  // Whether the key is bound has to be settled before key() runs, since that call uses up the
  // capture and the record of captured keys.
  const std::string k = upper(key);
  // A key the capture takes is an answer, not a binding to look for.
  const bool bound = bindings_.find(k) != bindings_.end() || capture_ || captured_.count(k);
  const Navigation nav = navigationOf(k);
  if (!bound && nav == Navigation::None)
    std::fprintf(stderr, "key %.*s: not bound to anything\n", static_cast<int>(key.size()),
                 key.data());
  // The parameter named key hides the method, hence the explicit this.
  const bool acted = this->key(world, key, down);
  // Reached by an arrow or Enter key that did nothing and found no focus. An arrow stopped at the
  // edge of the widgets has a focus and stays silent.
  if (!bound && nav != Navigation::None && down && !acted && !focus())
    std::fprintf(stderr, "key %.*s: not bound to anything, and nothing has the focus\n",
                 static_cast<int>(key.size()), key.data());
  return acted;
}

void KeyBindings::releaseAll() {
  // Moved out first, so anything that a release sets off already finds no key held.
  auto held = std::move(held_);
  held_.clear();
  down_.clear();
  if (!ui_) return;
  for (auto& [k, id] : held) ui_->release(id);
}

// --- remapping ------------------------------------------------------------------------------

namespace {
// Every key a player may give an action, by stored code - 1. Codes are saved: append only.
constexpr const char* kStorableKeys[] = {
    "SPACE", "RETURN", "ESCAPE", "BACKSPACE", "TAB", "LEFT", "RIGHT", "UP", "DOWN",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "LEFT SHIFT", "RIGHT SHIFT", "LEFT CTRL", "RIGHT CTRL", "LEFT ALT", "RIGHT ALT", "KP_ENTER",
    "KEYPAD 0", "KEYPAD 1", "KEYPAD 2", "KEYPAD 3", "KEYPAD 4", "KEYPAD 5", "KEYPAD 6",
    "KEYPAD 7", "KEYPAD 8", "KEYPAD 9", ",", ".", "/", ";", "'", "[", "]", "-", "=", "`",
    "\\", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F12", "HOME", "END",
    "PAGEUP", "PAGEDOWN", "INSERT", "DELETE",
    "PAD_A", "PAD_B", "PAD_X", "PAD_Y", "PAD_BACK", "PAD_START", "PAD_LEFTSHOULDER",
    "PAD_RIGHTSHOULDER", "PAD_LEFTSTICK", "PAD_RIGHTSTICK", "PAD_DPAD_UP", "PAD_DPAD_DOWN",
    "PAD_DPAD_LEFT", "PAD_DPAD_RIGHT"};
}  // namespace

// Looks for the upper-case prefix only, so names go through upper beforehand, as in remap and
// restore.
KeyBindings::Device KeyBindings::deviceOf(std::string_view key) {
  return key.substr(0, 4) == "PAD_" ? Device::pad : Device::keyboard;
}

// The code is the position in the list plus one, which leaves 0 for a key that cannot be stored:
// "SPACE" is 1, "RETURN" is 2, and "F11", which is not listed, gives 0.
int KeyBindings::keyCode(std::string_view key) {
  const std::string k = upper(key);
  for (size_t i = 0; i < std::size(kStorableKeys); ++i)
    if (k == kStorableKeys[i]) return static_cast<int>(i) + 1;
  return 0;
}

// Reverses keyCode; a code outside the list, 0 included, gives an empty name.
std::string KeyBindings::keyOfCode(int code) {
  if (code < 1 || code > static_cast<int>(std::size(kStorableKeys))) return {};
  return kStorableKeys[code - 1];
}

void KeyBindings::defineAction(std::string action, std::string keyboardKey,
                               std::string padButton) {
  // Defining a known action again replaces its default keys but keeps its place in the order and
  // the player's choices.
  if (actionDefaults_.find(action) == actionDefaults_.end()) actionOrder_.push_back(action);
  actionDefaults_[action] = {upper(keyboardKey), upper(padButton)};
  rebuild();
}

std::string KeyBindings::actionKey(std::string_view action, Device device) const {
  auto d = actionDefaults_.find(action);
  if (d == actionDefaults_.end()) return {};
  const ActionKeys* keys = &d->second;
  std::string chosen;
  if (auto c = actionChoices_.find(action); c != actionChoices_.end())
    chosen = device == Device::pad ? c->second.pad : c->second.keyboard;
  // An empty choice means none was made for this device, so a player who moved only the pad button
  // keeps the default keyboard key.
  if (!chosen.empty()) return chosen;
  return device == Device::pad ? keys->pad : keys->keyboard;
}

KeyBindings::RemapResult KeyBindings::remap(std::string_view action, Device device,
                                            std::string_view keyName) {
  const std::string k = upper(keyName);
  RemapResult r;
  if (actionDefaults_.find(action) == actionDefaults_.end() || keyCode(k) == 0 ||
      deviceOf(k) != device)
    return r;
  const std::string now = actionKey(action, device);
  // Tested before the search below, which would otherwise find the action's own key and report it
  // as taken.
  if (k == now) {
    r.outcome = RemapOutcome::unchanged;
    return r;
  }
  // Looks at the bindings in force, not the file's, so a default key that another action has moved
  // away from is free to take.
  if (auto b = bindings_.find(k); b != bindings_.end()) {
    r.outcome = RemapOutcome::taken;
    for (const std::string& other : actionOrder_)
      if (actionKey(other, Device::keyboard) == k || actionKey(other, Device::pad) == k)
        r.conflictWith = other;
    // A fixed binding to the very widgets of this action (the d-pad's second way to flip, say)
    // is not a conflict: the key already does this action's job.
    if (r.conflictWith.empty() && b->second == actionWidgets_[std::string(action)]) {
      r.outcome = RemapOutcome::changed;
    } else {
      // No action has this key, so the first object of its fixed binding names the conflict. A key
      // bound to an empty list is still taken, but without a name.
      if (r.conflictWith.empty() && !b->second.empty()) r.conflictWith = b->second.front();
      return r;
    }
  }
  // A first choice creates an entry with both names empty; the device not set here goes on using
  // its default.
  ActionKeys& c = actionChoices_[std::string(action)];
  (device == Device::pad ? c.pad : c.keyboard) = k;
  rebuild();
  r.outcome = RemapOutcome::changed;
  return r;
}

// Unlike remap, it makes no test for conflicts, so choices that swap two actions' keys can be put
// back one at a time, though the first clashes with a default until the second is in.
bool KeyBindings::restore(std::string_view action, Device device, std::string_view keyName) {
  const std::string k = upper(keyName);
  if (actionDefaults_.find(action) == actionDefaults_.end() || keyCode(k) == 0 ||
      deviceOf(k) != device)
    return false;
  ActionKeys& c = actionChoices_[std::string(action)];
  (device == Device::pad ? c.pad : c.keyboard) = k;
  rebuild();
  return true;
}

void KeyBindings::resetRemaps() {
  actionChoices_.clear();
  rebuild();
}

void KeyBindings::rebuild() {
  // Keys held now keep their fingers (held_): the release of a moved key still lifts it.
  bindings_ = fileBindings_;
  for (const std::string& action : actionOrder_) {
    const ActionKeys& d = actionDefaults_[action];
    // The widgets come from the file's binding of the default keyboard key, and a moved pad button
    // gets this same list.
    auto w = fileBindings_.find(d.keyboard);
    actionWidgets_[action] = w == fileBindings_.end() ? std::vector<std::string>{} : w->second;
  }
  for (const std::string& action : actionOrder_) {
    const ActionKeys& d = actionDefaults_[action];
    for (Device device : {Device::keyboard, Device::pad}) {
      const std::string& from = device == Device::pad ? d.pad : d.keyboard;
      const std::string to = actionKey(action, device);
      if (to == from) continue;
      bindings_.erase(from);
    }
  }
  // New keys are bound only after all the old ones are erased. Suppose one action moves from SPACE
  // to UP and a second from UP to SPACE: in a single loop the second would erase the UP just given
  // to the first, while two loops leave both keys bound.
  for (const std::string& action : actionOrder_) {
    const ActionKeys& d = actionDefaults_[action];
    for (Device device : {Device::keyboard, Device::pad}) {
      const std::string& from = device == Device::pad ? d.pad : d.keyboard;
      const std::string to = actionKey(action, device);
      if (to != from) bindings_[to] = actionWidgets_[action];
    }
  }
}

// The bindings belong to the current runtime, which must have them set before this is called.
KeyBindings& keyBindings() { return *runtime().keyBindings; }

}  // namespace rf::engine

namespace rf {

using engine::KeyBindings;
using engine::keyBindings;

namespace {
KeyBindings::Device dev(keyDevice d) {
  return d == keyDevice::pad ? KeyBindings::Device::pad : KeyBindings::Device::keyboard;
}
}  // namespace

std::vector<std::string> remappableActions() { return keyBindings().actions(); }

std::string actionKey(std::string_view action, keyDevice device) {
  return keyBindings().actionKey(action, dev(device));
}

remapResult remapAction(std::string_view action, keyDevice device, std::string_view key) {
  const KeyBindings::RemapResult r = keyBindings().remap(action, dev(device), key);
  remapResult out;
  out.conflictWith = r.conflictWith;
  // The two enumerations are matched by name, so their order may differ; a new outcome needs a
  // case here.
  switch (r.outcome) {
    case KeyBindings::RemapOutcome::changed:
      out.outcome = remapOutcome::changed;
      break;
    case KeyBindings::RemapOutcome::unchanged:
      out.outcome = remapOutcome::unchanged;
      break;
    case KeyBindings::RemapOutcome::taken:
      out.outcome = remapOutcome::taken;
      break;
    case KeyBindings::RemapOutcome::unusable:
      out.outcome = remapOutcome::unusable;
      break;
  }
  return out;
}

bool restoreActionKey(std::string_view action, keyDevice device, std::string_view key) {
  return keyBindings().restore(action, dev(device), key);
}

void resetActionKeys() { keyBindings().resetRemaps(); }

keyDevice deviceOfKey(std::string_view key) {
  return KeyBindings::deviceOf(key) == KeyBindings::Device::pad ? keyDevice::pad
                                                                  : keyDevice::keyboard;
}

// The code is what to save for a key, and 0 says that the key has none.
int storedKeyCode(std::string_view key) { return KeyBindings::keyCode(key); }
std::string keyOfStoredCode(int code) { return KeyBindings::keyOfCode(code); }

// The listener runs once, inside the key call that delivers the press, and receives the name in
// upper case.
void captureNextKey(std::function<void(const std::string& key)> listener) {
  keyBindings().captureNextKey(std::move(listener));
}
void cancelKeyCapture() { keyBindings().cancelCapture(); }
bool capturingKey() { return keyBindings().capturing(); }

}  // namespace rf
