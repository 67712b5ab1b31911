#pragma once
// The state dump of scripts: one JSON document of what the game holds right now.
//
//   {"scene": NAME, "frame": N, "timeScale": X, "focus": "@PATH" or null,
//    "state":   {SECTION: {...}}            every registered state section (the game's statics)
//    "objects": {PATH: {"active": B, "position": [x, y, z], "euler": [x, y, z],
//                       TYPE: {FIELD: VALUE, ...}, ...}}
//    "texts":   {PATH: TEXT}}
//
// `objects` lists every live object that carries a game component or a rigid body, with every
// component it carries (its described fields, under the component's type name). `active` is
// whether the object is active in the hierarchy; `position` and `euler` are world values. `texts`
// holds the text of every label (Text, TextMeshUI, TextMesh) that is shown: enabled, on an object
// active in the hierarchy; the text is as the label holds it, colour markup included.
// `focus` is the widget that has the keyboard and pad focus (engine/app/key_bindings.h), null
// when none has. References are written as "@path", assets as their names, enumerations as numbers.
//
// Paths are the object paths from the scene root. Siblings can share a name (copies made at run
// time); the second and later objects of one path get "#2", "#3", ... appended, in scene order.
// A second component of one type on an object is written as "TYPE#2", and so on.

#include <nlohmann/json.hpp>

#include "engine/core/world_impl.h"

namespace rf::engine {

nlohmann::ordered_json dumpState(WorldImpl& world);

}  // namespace rf::engine
