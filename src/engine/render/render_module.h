#pragma once
// The data side of rendering: the render component types, the scene's render settings, the
// quality level and the resolvers of sprites, materials, meshes and fonts. Drawing is a
// front end's business; it reads what is kept here.

#include "engine/core/world_impl.h"
#include "platform/rendering.h"

namespace rf::engine {

// Registers Camera, MeshRenderer, SkinnedMeshRenderer, Light, SpriteRenderer, ParticleEffect and
// SceneRendering, and the asset resolvers:
//   sprites   content/sprites.json     materials content/materials.json
//   meshes    meshes/NAME.json          fonts     "default" and "icons", system font files
// A malformed definition throws ContentError naming file, place and reason; an unknown name
// resolves to nullptr.
void registerRenderComponents();

// Puts renderSettings() back to its defaults before every scene change, so that a scene without
// a SceneRendering never inherits the fog the last scene (or the game) left behind. Every world
// that loads scenes carries it: world.addSystem(&renderSceneSystem()).
WorldSystem& renderSceneSystem();

// The system font files behind the "default" and "icons" fonts.
inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline constexpr const char* kIconFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

}  // namespace rf::engine
