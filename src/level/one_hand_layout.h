#pragma once
// The one-hand layout of the game page: the jump button and both flip buttons gathered in the
// bottom corner of one hand, within the reach of its thumb; the four choice buttons, which share
// that corner in the designed layout, move to the other side. The positions are scene values
// (tools/level_content/gen_levels.py one_hand_layout(); tests/access/ checks the reach).

#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class oneHandLayout : public Component {
  RF_COMPONENT(oneHandLayout)
 public:
  static constexpr int kOff = 0, kLeft = 1, kRight = 2;

  Ref<RectTransform> jumpButton;
  Ref<RectTransform> firstFlipButton;
  Ref<RectTransform> twoFlipButton;
  std::vector<Ref<RectTransform>> choiceButtons;  // anchored at the bottom left as designed
  // Centres in canvas units from the hand's bottom corner (x towards the screen's middle, y up).
  Vec2 jumpAt{140, 140};
  Vec2 firstFlipAt{370, 125};
  Vec2 twoFlipAt{125, 370};
  float jumpSize = 220;  // diameters as drawn (the buttons are scaled to them)
  float flipSize = 200;

  void describe(Fields& f) override;
  // Lays the buttons out for hand kLeft or kRight; kOff leaves the designed layout.
  void apply(int hand);
};

}  // namespace rf
