#pragma once
// Drifts the clouds towards negative x, each frame by the frame's game time, and wraps a cloud
// that has passed minCloudPosition round to maxCloudPosition. Positions are the clouds' local
// ones. At night (globalManager's dayTimeNumber 1) the object switches itself off before its
// first frame, so the clouds neither show nor move.

#include <vector>

#include "platform/scene.h"

namespace rf {

class cloudSystem : public Component {
  RF_COMPONENT(cloudSystem)
 public:
  std::vector<Ref<Transform>> clouds;
  float defaultCloudSpeed = 1;    // local units per second of game time
  float minCloudPosition = -300;  // a cloud wraps once its local x falls below this
  float maxCloudPosition = 300;   // where a wrapped cloud comes back in

  void describe(Fields& f) override;
  void start() override;
  void update() override;
};

}  // namespace rf
