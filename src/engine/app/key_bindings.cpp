#include "engine/app/key_bindings.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/core/runtime.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "platform/content.h"

namespace rf::engine {

namespace {
constexpr const char* kFile = "content/keys.json";

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void KeyBindings::load() {
  bindings_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(assetsDir() / kFile, ec)) return;
  const nlohmann::ordered_json& j = readJsonAsset(kFile);
  if (!j.is_object() || !j.contains("keys") || !j["keys"].is_object())
    throw ContentError(ContentErrorKind::WrongType, kFile, "/",
                       "expected an object with a \"keys\" object");
  for (const auto& [key, list] : j["keys"].items()) {
    const std::string place = "/keys/" + key;
    if (!list.is_array())
      throw ContentError(ContentErrorKind::WrongType, kFile, place,
                         "expected a list of object names");
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_string() || list[i].get<std::string>().empty())
        throw ContentError(ContentErrorKind::WrongType, kFile, place + "/" + std::to_string(i),
                           "expected an object name");
      names.push_back(list[i].get<std::string>());
    }
    bind(key, std::move(names));
  }
}

void KeyBindings::bind(std::string key, std::vector<std::string> objects) {
  bindings_[upper(key)] = std::move(objects);
}

void KeyBindings::clear() {
  bindings_.clear();
  held_.clear();
  down_.clear();
  focus_.reset();
}

KeyBindings::Navigation KeyBindings::navigationOf(std::string_view key) {
  if (key == "UP") return Navigation::Up;
  if (key == "DOWN") return Navigation::Down;
  if (key == "LEFT") return Navigation::Left;
  if (key == "RIGHT") return Navigation::Right;
  if (key == "RETURN" || key == "KP_ENTER" || key == "SPACE") return Navigation::Press;
  return Navigation::None;
}

bool KeyBindings::key(WorldImpl& world, std::string_view keyName, bool down) {
  const std::string k = upper(keyName);
  if (!ui_) return false;
  if (!down) {
    down_.erase(k);
    auto it = held_.find(k);
    if (it == held_.end()) return false;
    int id = it->second;
    held_.erase(it);
    const bool lifted = ui_->release(id);
    refreshFocus();
    return lifted;
  }
  if (!down_.insert(k).second) return false;  // auto-repeat of a held key
  if (pressBound(world, k)) {
    focus_.reset();
    return true;
  }
  const Navigation nav = navigationOf(k);
  if (nav == Navigation::None) return false;
  refreshFocus();
  const bool acted = navigate(k, nav);
  refreshFocus();
  return acted;
}

bool KeyBindings::pressBound(WorldImpl& world, const std::string& k) {
  auto b = bindings_.find(k);
  if (b == bindings_.end()) return false;
  for (const std::string& name : b->second) {
    Object* o = world.findIncludingInactive(name);
    if (!o || !o->activeInHierarchy()) continue;
    const RectTransform* rt = o->getComponent<RectTransform>();
    if (!rt) continue;
    const auto corners = screenCorners(*rt);
    const Vec2 at = (corners[0] + corners[2]) * 0.5f;
    Object* handler = UiSystem::handlerFor(o);
    // Only where a finger would reach this very widget: a key never presses what covers it.
    if (!handler || UiSystem::handlerFor(ui_->hitTest(at)) != handler) continue;
    int id = nextPointer_++;
    ui_->pointerDown(id, at);
    held_[k] = id;
    return true;
  }
  return false;
}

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
    if (k == "SPACE" && !focusPlacedByArrow_) return false;
    const int id = nextPointer_++;
    // refreshFocus has just measured the widget where it stands now.
    ui_->pointerDown(id, focusRect_.center());
    held_[k] = id;
    return ui_->pressTarget(id) == focus_.get();
  }
  const FocusDirection dir = nav == Navigation::Up     ? FocusDirection::Up
                             : nav == Navigation::Down ? FocusDirection::Down
                             : nav == Navigation::Left ? FocusDirection::Left
                                                       : FocusDirection::Right;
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

void KeyBindings::refreshFocus() {
  if (!focus_ || !ui_) {
    focus_.reset();  // none, destroyed (nothing to move from) or no interface to reach it through
    return;
  }
  Object* o = focus_.get();
  if (isTouchable(*ui_, *o) || (o->activeInHierarchy() && heldByKey(o))) {
    if (const std::optional<Rect> r = screenBounds(*o)) focusRect_ = *r;
    return;
  }
  const std::vector<Focusable> widgets = touchableWidgets(*ui_);
  const Focusable* next = nearestTo(widgets, focusRect_.center());
  if (!next) {
    focus_.reset();
    return;
  }
  focus_ = next->object;
  focusRect_ = next->rect;
  focusPlacedByArrow_ = false;
}

std::optional<Rect> KeyBindings::focusRect() const {
  if (!focus_) return std::nullopt;
  return screenBounds(*focus_.get());
}

bool KeyBindings::scriptKey(WorldImpl& world, std::string_view key, bool down) {
  const std::string k = upper(key);
  const bool bound = bindings_.find(k) != bindings_.end();
  const Navigation nav = navigationOf(k);
  if (!bound && nav == Navigation::None)
    std::fprintf(stderr, "key %.*s: not bound to anything\n", static_cast<int>(key.size()),
                 key.data());
  const bool acted = this->key(world, key, down);
  if (!bound && nav != Navigation::None && down && !acted && !focus())
    std::fprintf(stderr, "key %.*s: not bound to anything, and nothing has the focus\n",
                 static_cast<int>(key.size()), key.data());
  return acted;
}

void KeyBindings::releaseAll() {
  auto held = std::move(held_);
  held_.clear();
  down_.clear();
  if (!ui_) return;
  for (auto& [k, id] : held) ui_->release(id);
}

KeyBindings& keyBindings() { return *runtime().keyBindings; }

}  // namespace rf::engine
