#pragma once
// A self-contained pop-up panel: turns a landing's somersaults, height and distance into short
// notices and keeps a coin counter of its own. Its operations are entry points for scene
// bindings; the level driver does not call it.

#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class localCoinMng : public Component {
  RF_COMPONENT(localCoinMng)
 public:
  int coinCount = 0;
  Ref<Text> coinTxt;
  Ref<Image> line;
  std::vector<Ref<Text>> notificTxt = std::vector<Ref<Text>>(3);
  float hideSpeed = 0;
  int currentNotificTxt = 0;
  bool isHide = false;

  localCoinMng();
  void describe(Fields& f) override;
  void start() override;
  void update() override;

  void scoreIncrement();
  void scoreIncrement(int flipCount, float height, float distance);
  void clear();
  void hideNotificStart();
};

}  // namespace rf
