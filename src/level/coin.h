#pragma once
// The one collectible coin of a level: it spins in place and is collected by the hero's body.

#include "platform/scene.h"

namespace rf {

class coin : public Component {
  RF_COMPONENT(coin)
 public:
  float speed = 0;  // degrees per second of game time
  Ref<Transform> meshObjectT;

  coin();
  void describe(Fields& f) override;
  void onEnable() override;
  void update() override;
  void get();
};

}  // namespace rf
