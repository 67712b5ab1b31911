#pragma once
// The level scene's table of jump positions, handed to the global state when the scene is
// created, before any object's first frame.

#include "platform/scene.h"
#include "state/game_data.h"

namespace rf {

class levelPositionConfig : public Component {
  RF_COMPONENT(levelPositionConfig)
 public:
  SharedArray<levelPositions> levelPositionsInfo;

  void describe(Fields& f) override;
  void awake() override;
};

}  // namespace rf
