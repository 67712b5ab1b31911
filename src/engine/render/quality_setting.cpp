/*
 * Applies the stored graphics quality; a stored -1 becomes 2, where setQualityLevel() alone would
 * give 0.
 */
#include "engine/render/quality_setting.h"

#include "platform/rendering.h"

namespace rf::engine {

void applyStoredQuality(SettingsStore& store) {
  const int stored = store.getInt(kGraphicQualityKey, 2);
  setQualityLevel(stored >= 0 && stored <= 2 ? stored : 2);
}

}  // namespace rf::engine
