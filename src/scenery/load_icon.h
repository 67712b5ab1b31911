#pragma once
// A loading icon that turns clockwise at 100 degrees per second of game time, so it stands
// still while the game is paused.

#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class loadIcon : public Component {
  RF_COMPONENT(loadIcon)
 public:
  void start() override;
  void update() override;

 private:
  Ref<RectTransform> rect_;
};

}  // namespace rf
