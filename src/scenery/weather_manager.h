#pragma once
// The backdrop of a scene by day or by night: applies the player's day time (globalManager's
// dayTimeNumber, 0 day, 1 night) once, before the first frame. A change of day time shows in
// the next scene that starts; nothing reapplies it here.

#include <vector>

#include "platform/rendering.h"
#include "platform/scene.h"

namespace rf {

class weatherManager : public Component {
  RF_COMPONENT(weatherManager)
 public:
  static constexpr int kDayTimes = 2;  // every table holds one entry per day time

  Ref<Light> dirLight;
  Ref<SpriteRenderer> skyRenderer;
  Ref<Object> starsObjects;
  std::vector<Ref<SpriteRenderer>> cloudRenderers;
  std::vector<const Sprite*> skySprites = std::vector<const Sprite*>(kDayTimes, nullptr);
  std::vector<Color> fogColors = std::vector<Color>(kDayTimes);
  std::vector<Color> lightColors = std::vector<Color>(kDayTimes);
  std::vector<Color> cloudColors = std::vector<Color>(kDayTimes);

  // A scene that gives a table gives it whole: one entry per day time, or the load stops there.
  void describe(Fields& f) override;
  void start() override;
};

}  // namespace rf
