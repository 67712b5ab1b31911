#include "engine/app/key_bindings.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/core/runtime.h"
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
}

bool KeyBindings::key(WorldImpl& world, std::string_view keyName, bool down) {
  const std::string k = upper(keyName);
  if (!ui_) return false;
  if (!down) {
    auto it = held_.find(k);
    if (it == held_.end()) return false;
    int id = it->second;
    held_.erase(it);
    return ui_->release(id);
  }
  if (held_.count(k)) return false;  // auto-repeat of a held key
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

bool KeyBindings::scriptKey(WorldImpl& world, std::string_view key, bool down) {
  if (bindings_.find(upper(key)) == bindings_.end())
    std::fprintf(stderr, "key %.*s: not bound to anything\n", static_cast<int>(key.size()),
                 key.data());
  return this->key(world, key, down);
}

void KeyBindings::releaseAll() {
  auto held = std::move(held_);
  held_.clear();
  if (!ui_) return;
  for (auto& [k, id] : held) ui_->release(id);
}

KeyBindings& keyBindings() { return *runtime().keyBindings; }

}  // namespace rf::engine
