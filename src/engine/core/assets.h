#pragma once
// The asset library: every asset lives here for the whole run, made on first use by the
// resolver registered for its kind (render/ registers sprites, materials and meshes, audio/
// clips, animation/ controllers).

#include <functional>
#include <memory>
#include <string_view>

#include "platform/scene.h"

namespace rf::engine {

// Returns the asset of that name, or nullptr when the name is unknown. May throw ContentError
// for a malformed definition file.
using AssetResolver = std::function<std::unique_ptr<Asset>(std::string_view name)>;

void registerAssetResolver(AssetKind kind, AssetResolver resolver);
// Adds a ready-made asset (tests, generated assets).
const Asset* addAsset(std::unique_ptr<Asset> asset);
// Forgets every asset (a new assets folder, tests).
void clearAssets();

}  // namespace rf::engine
