/*
 * Loads a small UI scene, drives touches into its button, and checks the colours, the raycast flag
 * and the events that result. The scene holds a white image "jump", a green child "icon" that
 * takes no raycasts, and a separate "log" object whose methods the button's touch events call by
 * name. Tests on the scene call load() first, which also fills the fixture's pointers, and then
 * press and release through ui_ or call the button directly. One test builds a bare button in code
 * instead, to leave out the target graphics.
 */
#include "ui/button.h"

#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/ui/ui_fixture.h"
#include "support/case_names.h"

namespace rf {
namespace {

// Counts the actions that the button's events run on it.
class TouchLog : public Component {
  RF_COMPONENT(TouchLog)
 public:
  // The names must match the "method" strings of touchDown and touchUp in kScene, since the events
  // find these methods by name.
  TouchLog() {
    registerMethod("down", [this] { ++downs; });
    registerMethod("up", [this] { ++ups; });
  }
  int downs = 0, ups = 0;
};

// JUMP_ACTIVE and INTERACTABLE are placeholders, so the text is not valid JSON until load()
// replaces them. targetGraphics and pressColor pair up by index: "jump" turns #808080 and "icon"
// #FF0000. swapSprites leaves out buttonTestD, which gives the swap test a sprite from outside the
// list.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "jump", "active": JUMP_ACTIVE, "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "Image", "color": "#FFFFFF"},
      {"type": "button", "interactable": INTERACTABLE,
       "targetGraphics": ["@Canvas/jump", "@Canvas/jump/icon"],
       "pressColor": ["#808080", "#FF0000"],
       "swapSpriteGraphics": "@Canvas/jump/icon",
       "swapSprites": ["buttonTestA", "buttonTestB", "buttonTestC"],
       "touchDown": [{"target": "@log", "method": "down"}],
       "touchUp": [{"target": "@log", "method": "up"}]}],
     "children": [{"name": "icon", "components": [
       {"type": "RectTransform", "sizeDelta": [50, 50]},
       {"type": "Image", "color": "#00FF00", "raycastTarget": false}]}]}]},
  {"name": "log", "components": [{"type": "TouchLog"}]}]})";

class ButtonTest : public test::UiFixture {
 protected:
  // The component type and the sprites are registered here, ahead of load(), because the scene
  // text refers to both by name.
  ButtonTest() {
    registerComponentType<TouchLog>();
    for (const char* n : {"buttonTestA", "buttonTestB", "buttonTestC", "buttonTestD"}) {
      auto s = std::make_unique<Sprite>();
      s->setName(n);
      // The asset store takes the sprite over, and sprites_ only keeps a pointer to it. Indices 0
      // to 2 line up with swapSprites in the scene; 3 is buttonTestD.
      sprites_.push_back(static_cast<const Sprite*>(engine::addAsset(std::move(s))));
    }
  }

  void load(bool jumpActive = true, bool interactable = true) {
    std::string scene = kScene;
    // 11 and 12 are the lengths of the placeholders and must change with them. The search is
    // case-sensitive, so the lowercase key "interactable" is passed over.
    scene.replace(scene.find("JUMP_ACTIVE"), 11, jumpActive ? "true" : "false");
    scene.replace(scene.find("INTERACTABLE"), 12, interactable ? "true" : "false");
    loadSceneText("buttons", scene);
    jump_ = &object("Canvas/jump");
    button_ = jump_->getComponent<button>();
    image_ = jump_->getComponent<Image>();
    icon_ = object("Canvas/jump/icon").getComponent<Image>();
    log_ = object("log").getComponent<TouchLog>();
  }

  // Reads two press colours, so a test that shortens pressColor has to compare the images itself.
  bool looksPressed() const {
    return image_->color == button_->pressColor[0] && icon_->color == button_->pressColor[1];
  }
  // Compares with the colours written in kScene, not with startColor, so a wrongly captured start
  // colour shows up as a failure.
  bool looksNormal() const {
    return image_->color == Color{1, 1, 1, 1} && icon_->color == Color{0, 1, 0, 1};
  }

  std::vector<const Sprite*> sprites_;
  Object* jump_ = nullptr;
  button* button_ = nullptr;
  Image* image_ = nullptr;
  Image* icon_ = nullptr;
  TouchLog* log_ = nullptr;
};

TEST_F(ButtonTest, APressAndItsReleaseRecolourAndRunBothEvents) {
  load();
  EXPECT_TRUE(button_->activeState);
  EXPECT_EQ(button_->currentImage.get(), image_);
  ASSERT_EQ(button_->startColor.size(), 2u);
  EXPECT_TRUE(looksNormal());

  ASSERT_TRUE(ui_.press(*jump_, 0));
  EXPECT_EQ(log_->downs, 1);
  EXPECT_EQ(log_->ups, 0);
  EXPECT_TRUE(looksPressed());
  EXPECT_FALSE(image_->raycastTarget) << "no second touch lands on a held button";
  EXPECT_FALSE(ui_.press(*jump_, 1));
  EXPECT_EQ(log_->downs, 1);

  ASSERT_TRUE(ui_.release(0));
  EXPECT_EQ(log_->ups, 1);
  EXPECT_TRUE(looksNormal());
  EXPECT_TRUE(image_->raycastTarget);
}

TEST_F(ButtonTest, AReleaseAfterSetActiveFalseDuringTheHoldIsIgnored) {
  load();
  ASSERT_TRUE(ui_.press(*jump_, 0));
  button_->setActive(false);
  ui_.release(0);
  EXPECT_EQ(log_->ups, 0);
  EXPECT_FALSE(image_->raycastTarget);
  EXPECT_TRUE(looksPressed());
  // The ignored release restored nothing, so it is this call that brings back both the start
  // colours and the raycast flag.
  button_->setActive(true);
  EXPECT_TRUE(image_->raycastTarget);
  EXPECT_TRUE(looksNormal());
}

TEST_F(ButtonTest, AnInactiveButtonLooksHeldAndIgnoresTouches) {
  load();
  // Calls setActive by its registered name, which also checks the name and the passing of its bool
  // argument.
  button_->findMethod("setActive")->call(false);
  EXPECT_FALSE(button_->activeState);
  EXPECT_TRUE(looksPressed());
  EXPECT_FALSE(image_->raycastTarget);
  EXPECT_FALSE(ui_.press(*jump_, 0)) << "not a touch target";
  // Even a touch delivered straight to it does nothing.
  button_->onPointerDown({});
  button_->onPointerUp({});
  EXPECT_EQ(log_->downs, 0);
  EXPECT_EQ(log_->ups, 0);
  EXPECT_TRUE(button_->interactable) << "setActive leaves interactable alone";
}

// The parameter is the interactable value the scene starts with.
class ButtonEnableTest : public ButtonTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ButtonEnableTest, BeforeItsFirstEnableOnlyInteractableCounts) {
  const bool interactable = GetParam();
  load(/*jumpActive=*/false, interactable);
  // Passes the opposite of interactable, so that a value kept from this early call would fail the
  // checks after the first enable. With interactable true, setActive(false) comes first and
  // activeState must still end up true.
  button_->setActive(!interactable);
  EXPECT_FALSE(button_->currentImage);
  EXPECT_FALSE(button_->activeState);
  EXPECT_TRUE(looksNormal());
  EXPECT_TRUE(image_->raycastTarget);

  jump_->setActive(true);
  EXPECT_EQ(button_->activeState, interactable);
  EXPECT_EQ(image_->raycastTarget, interactable);
  EXPECT_EQ(looksPressed(), !interactable);

  // A hidden page sets interactable; showing it again applies it.
  jump_->setActive(false);
  button_->interactable = !interactable;
  // When the scene starts with interactable false, the first enable has already put the press
  // colours on. Capturing the start colours again here would record grey and red, and the button
  // could no longer return to white and green.
  jump_->setActive(true);
  EXPECT_EQ(button_->activeState, !interactable);
  EXPECT_EQ(looksNormal(), !interactable) << "the start colours were captured once, unpressed";
}

INSTANTIATE_TEST_SUITE_P(Interactable, ButtonEnableTest, ::testing::Bool(),
                         test::namedBy([](bool on) {
                           return on ? "interactable" : "notInteractable";
                         }));

TEST_F(ButtonTest, WithoutTargetImagesItSwitchesAndFiresWithoutRecolouring) {
  Object* o = world_.createObject("bare");
  // Kept inactive while it is put together, so the image and both listeners are in place when the
  // button is first enabled.
  o->setActive(false);
  auto* img = o->addComponent<Image>();
  img->color = {0.2f, 0.3f, 0.4f, 1};
  auto* b = o->addComponent<button>();
  int downs = 0, ups = 0;
  b->touchDown.addListener(*b, [&] { ++downs; });
  b->touchUp.addListener(*b, [&] { ++ups; });
  o->setActive(true);
  EXPECT_TRUE(b->activeState);
  EXPECT_TRUE(b->startColor.empty());
  b->onPointerDown({});
  // The raycast flag follows the image on the button's own object, which needs no entry in the
  // target graphics.
  EXPECT_FALSE(img->raycastTarget);
  b->onPointerUp({});
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  b->setActive(false);
  EXPECT_FALSE(b->activeState);
  EXPECT_EQ(img->color, (Color{0.2f, 0.3f, 0.4f, 1}));
}

TEST_F(ButtonTest, ColourListsShorterThanTheTargetsRecolourOnlyWhatTheyCover) {
  load();
  // Leaves one press colour for two targets: index 0 still recolours "jump", while "icon" at index
  // 1 has no colour and stays green.
  button_->pressColor.resize(1);
  button_->setActive(false);
  EXPECT_EQ(image_->color, button_->pressColor[0]);
  EXPECT_EQ(icon_->color, (Color{0, 1, 0, 1}));
}

TEST_F(ButtonTest, SwapSpriteTakesANumberInsideTheListOrASprite) {
  load();
  button_->swapSprite(1);
  EXPECT_EQ(icon_->sprite, sprites_[1]);
  // With three sprites in the list, 3 is the first index past the end and -1 lies before the
  // start. Each must leave the sprite set by the earlier call in place.
  for (int outside : {3, 5, -1}) {
    button_->swapSprite(outside);
    EXPECT_EQ(icon_->sprite, sprites_[1]) << outside;
  }
  button_->swapSprite(sprites_[3]);
  EXPECT_EQ(icon_->sprite, sprites_[3]);
  // The call by name takes the number form: index 2 is buttonTestC.
  button_->findMethod("swapSprite")->call(2);
  EXPECT_EQ(icon_->sprite, sprites_[2]);
}

}  // namespace
}  // namespace rf
