#pragma once
// Where the graphics quality is kept between runs: the settings store's "graphicQuality" key,
// 0 low, 1 normal, 2 high (the game's own state load writes and reads the same key).

#include <string_view>

#include "platform/settings_store.h"

namespace rf::engine {

inline constexpr std::string_view kGraphicQualityKey = "graphicQuality";

// Sets qualityLevel() from `store` before the first scene loads, so that every scene, the ones
// the game's state load never runs in included, draws at the player's choice from its first
// frame. A missing key or a value outside 0..2 leaves the default, high.
void applyStoredQuality(SettingsStore& store);

}  // namespace rf::engine
