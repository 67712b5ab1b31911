#pragma once
// Builds objects from scene and prefab files, and copies object trees.
//
// Scene file:
//   {"objects": [ OBJECT, ... ]}
// OBJECT:
//   {"name": "hero", "tag": "Player", "active": true,
//    "transform": {"position": [x, y, z], "euler": [x, y, z] | "rotation": [x, y, z, w],
//                  "scale": [x, y, z]},
//    "components": [{"type": "flipController", FIELD: VALUE, ...}, ...],
//    "children": [ OBJECT, ... ]}
// A prefab instance names its prefab and may override the root's name, tag, active flag and
// transform, set fields of the root's components (a component of a type the prefab lacks is
// added), add children, and override descendants by relative path:
//   {"prefab": "hero", "name": "hero", "components": [...],
//    "overrides": {"pelvis/rightFoot": {"active": false, "components": [...]}}}
// Any JSON object may carry "$include": "content/FILE.json"; the included object's keys are
// defaults under the object's own.
// Files, objects and components are bounded by ContentLimits (content_files.h); a load beyond
// them, a prefab that includes itself, and numbers a field cannot hold are refused with the
// file and place.
// References: "@path" from the scene root (inside a prefab file: from the prefab's root; "@"
// alone is that root), "prefab:NAME" for a prefab template, null for none.

#include <string>
#include <vector>

#include "engine/core/json_fields.h"
#include "engine/core/world_impl.h"

namespace rf::engine {

class SceneLoader {
 public:
  // Creates the scene's objects with loaded fields and returns its roots, not yet awake.
  static std::vector<Object*> loadScene(WorldImpl& w, const std::string& file);
  // Loads a prefab template into the world's prefab store; nullptr when there is no such file.
  static Object* loadPrefab(WorldImpl& w, const std::string& name);
  // Copies `original` with its subtree under `parent`, not yet awake. `keepTemplatePlaces`:
  // the copy becomes part of a prefab template, and its components keep the places they were
  // read from.
  static Object* copyTree(WorldImpl& w, const Object& original, Object* parent,
                          bool keepTemplatePlaces = false);
};

// Suspends the world's callbacks while objects are being built.
class CallbackPause {
 public:
  explicit CallbackPause(WorldImpl& w);
  ~CallbackPause();
  CallbackPause(const CallbackPause&) = delete;

 private:
  WorldImpl& w_;
};

}  // namespace rf::engine
