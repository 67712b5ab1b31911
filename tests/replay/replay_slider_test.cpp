// The slider the studio scrubs with: a press puts the value under the finger, a drag carries it
// wherever the finger goes (clamped to the track's ends), the release lets go, and a finger that
// pressed elsewhere drags nothing.

#include "replay/replay_slider.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_fixture.h"

namespace rf {
namespace {

// A 1280x720 canvas on a 1280x720 screen: the track spans x 240 .. 1040 at the middle height.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "track", "components": [
      {"type": "RectTransform", "sizeDelta": [800, 60]},
      {"type": "Image", "color": "#FFFFFF"},
      {"type": "replaySlider", "thumb": "@Canvas/track/thumb", "fill": "@Canvas/track/fill"}],
     "children": [
      {"name": "fill", "components": [{"type": "RectTransform"},
        {"type": "Image", "raycastTarget": false, "fillMethod": 1}]},
      {"name": "thumb", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]},
        {"type": "Image", "raycastTarget": false}]}]},
    {"name": "other", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [100, 100]},
      {"type": "Image", "color": "#FFFFFF"}]}]}]})";

class Slider : public test::UiFixture {
 protected:
  Slider() {
    registerComponentType<replaySlider>();
    loadSceneText("slider", kScene);
    slider_ = object("Canvas/track").getComponent<replaySlider>().get();
    thumb_ = object("Canvas/track/thumb").getComponent<RectTransform>().get();
    fill_ = object("Canvas/track/fill").getComponent<Image>().get();
  }
  replaySlider* slider_ = nullptr;
  RectTransform* thumb_ = nullptr;
  Image* fill_ = nullptr;
};

TEST_F(Slider, APressAndADragSetTheValueUnderTheFingerAndTheReleaseLetsGo) {
  ui_.pointerDown(1, {440, 360});
  EXPECT_TRUE(slider_->dragging());
  EXPECT_FLOAT_EQ(slider_->value, 0.25f);
  EXPECT_FLOAT_EQ(thumb_->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(thumb_->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(fill_->fillAmount, 0.25f);
  const int moves = slider_->moves();
  // Off the track, even off its height, the drag goes on; past the ends it stops at them.
  for (const auto& [x, y, value] :
       {std::tuple{840.0f, 500.0f, 0.75f}, std::tuple{2000.0f, 360.0f, 1.0f},
        std::tuple{-50.0f, 100.0f, 0.0f}}) {
    ui_.pointerMove(1, {x, y});
    EXPECT_FLOAT_EQ(slider_->value, value) << x;
  }
  EXPECT_EQ(slider_->moves(), moves + 3);
  ui_.pointerUp(1, {-50, 100});
  EXPECT_FALSE(slider_->dragging());
  ui_.pointerMove(1, {640, 360});
  EXPECT_FLOAT_EQ(slider_->value, 0.0f);
}

TEST_F(Slider, AFingerThatPressedElsewhereDragsNothing) {
  slider_->setValue(0.5f);
  ui_.pointerDown(2, {640, 160});  // the other widget
  ui_.pointerMove(2, {300, 360});
  EXPECT_FALSE(slider_->dragging());
  EXPECT_FLOAT_EQ(slider_->value, 0.5f);
  ui_.pointerUp(2, {300, 360});
}

}  // namespace
}  // namespace rf
