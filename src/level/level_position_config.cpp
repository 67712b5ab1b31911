/*
 * Loads the scene's jump position table, reports a content error when it is empty, and on awake
 * replaces the global table, so no earlier level's positions remain.
 */
#include "level/level_position_config.h"

#include "platform/content.h"
#include "state/global_manager.h"

namespace rf {

void levelPositionConfig::describe(Fields& f) {
  RF_FIELDS(f, levelPositionsInfo);
  // Every set-up of the level indexes this table.
  if (f.loading() && levelPositionsInfo.empty())
    f.fail("a level needs at least one jump position in levelPositionsInfo",
           ContentErrorKind::MissingKey);
}

void levelPositionConfig::awake() {
  globalManager::levelPositionsInfo.clear();
  globalManager::levelPositionsInfo = levelPositionsInfo;
}

}  // namespace rf
