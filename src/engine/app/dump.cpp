/*
 * Builds one JSON document of the running world by walking the registered state sections and then
 * every object once. Each object gets a unique path key, which the focus, the shown texts and the
 * component entries all share, so a reader can match them up. A single writer with a single
 * reference codec serializes sections and components alike. Nothing in the walk changes the world.
 */
#include "engine/app/dump.h"

#include <cstring>
#include <map>
#include <string>

#include "engine/app/key_bindings.h"
#include "engine/core/json_fields.h"
#include "platform/ui.h"

namespace rf::engine {

namespace {

// A state section's description as a record for the writer.
struct SectionRecord {
  // Borrowed from the entry of stateSections() being visited; the record lives for one pass of
  // that loop only.
  const std::function<void(Fields&)>* describeFn;
  void describe(Fields& f) { (*describeFn)(f); }
};

bool isRigidBody(const Component& c) { return std::strcmp(c.typeName(), "Rigidbody") == 0; }

bool belongsInObjects(const Object& o) {
  for (const auto& c : o.components())
    if (c->alive() && (c->isGameComponent() || isRigidBody(*c))) return true;
  return false;
}

// Null means that no text is shown. A visible label with an empty text still gives a pointer, so
// it appears in the dump. The pointer leads into the component itself and is copied at once by the
// caller.
const std::string* shownText(Component& c) {
  if (!c.isActiveAndEnabled()) return nullptr;
  if (auto* t = dynamic_cast<Text*>(&c)) return &t->text;
  if (auto* t = dynamic_cast<TextMeshUI*>(&c)) return &t->text;
  if (auto* t = dynamic_cast<TextMesh*>(&c)) return &t->text;
  return nullptr;
}

Json vec3(const Vec3& v) { return Json::array({jsonFloat(v.x), jsonFloat(v.y), jsonFloat(v.z)}); }

}  // namespace

nlohmann::ordered_json dumpState(WorldImpl& world) {
  PathRefCodec refs;
  JsonFieldsWriter writer(refs);

  Json out = Json::object();
  out["scene"] = world.sceneName();
  out["frame"] = world.clock().frameCount();
  out["timeScale"] = jsonFloat(world.clock().timeScale());
  // Filled in below, where the focused object's path (with its "#N") is known.
  out["focus"] = nullptr;
  const Object* focus = keyBindings().focus();

  Json state = Json::object();
  for (const auto& [name, describe] : stateSections()) {
    SectionRecord rec{&describe};
    state[name] = writer.writeRecord(rec);
  }
  out["state"] = std::move(state);

  Json objects = Json::object();
  Json texts = Json::object();
  std::map<std::string, int> pathUses;
  for (Object* o : world.allObjects()) {
    std::string path = o->path();
    // Counts every object, including those left out of the objects table, so a suffix means the
    // same object in each table. Three objects with path "A/B" become "A/B", "A/B#2" and "A/B#3".
    int use = ++pathUses[path];
    if (use > 1) path += "#" + std::to_string(use);
    if (o == focus) out["focus"] = "@" + path;

    for (const auto& c : o->components())
      if (c->alive())
        if (const std::string* text = shownText(*c)) {
          texts[path] = *text;
          // One path holds one text, so the first visible label on an object is the one recorded.
          break;
        }

    if (!belongsInObjects(*o)) continue;
    Json entry = Json::object();
    entry["active"] = o->activeInHierarchy();
    entry["position"] = vec3(o->transform().position());
    entry["euler"] = vec3(o->transform().eulerAngles());
    std::map<std::string, int> typeUses;
    for (const auto& c : o->components()) {
      if (!c->alive()) continue;
      std::string type = c->typeName();
      int n = ++typeUses[type];
      if (n > 1) type += "#" + std::to_string(n);
      entry[type] = writer.write(*c);
    }
    objects[path] = std::move(entry);
  }
  out["objects"] = std::move(objects);
  out["texts"] = std::move(texts);
  return out;
}

}  // namespace rf::engine
