#include "level/level_position_config.h"

#include "state/global_manager.h"

namespace rf {

void levelPositionConfig::describe(Fields& f) { RF_FIELDS(f, levelPositionsInfo); }

void levelPositionConfig::awake() {
  globalManager::levelPositionsInfo.clear();
  globalManager::levelPositionsInfo = levelPositionsInfo;
}

}  // namespace rf
