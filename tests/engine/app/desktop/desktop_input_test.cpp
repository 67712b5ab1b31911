/*
 * Feeds hand-built SDL events to a DesktopInput over a two-button scene and checks which presses,
 * releases and focus changes come out of it. The fixture loads the scene, puts a counting
 * component on each button and attaches the shared key bindings to its UI system. Each test then
 * sends events through one helper and reads the counters. Because the bindings outlive a test, the
 * fixture clears them at both ends. The last two tests need no scene and check the name lookups
 * for pad buttons and keys.
 */
#include "engine/app/desktop/desktop_input.h"

#include <gtest/gtest.h>

#include "engine/app/key_bindings.h"
#include "engine/ui/ui_fixture.h"

namespace rf::engine {
namespace {

// Counts what reaches a widget.
class Probe final : public Component, public PointerDownHandler, public PointerUpHandler {
  RF_COMPONENT(Probe)
 public:
  bool isGameComponent() const override { return false; }
  void onPointerDown(const PointerEvent& e) override {
    ++downs;
    lastPointer = e.pointerId;
  }
  void onPointerUp(const PointerEvent&) override { ++ups; }
  int downs = 0, ups = 0, lastPointer = -1;
};

// Two buttons side by side on a 1280 x 720 screen: left centred at (440, 360), right at (840, 360).
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
     {"name": "jumpButton", "components": [
       {"type": "RectTransform", "anchoredPosition": [-200, 0], "sizeDelta": [200, 200]},
       {"type": "Image"}]},
     {"name": "flipButton", "components": [
       {"type": "RectTransform", "anchoredPosition": [200, 0], "sizeDelta": [200, 200]},
       {"type": "Image"}]}]}
]})";

class DesktopInputTest : public test::UiFixture {
 protected:
  // The size callback reports the scene's reference resolution, so event pixels match layout
  // units: the left button's x is 640 - 200 = 440. The second lambda changes a member that is
  // initialised after input_, which works because it runs only when an event asks for full screen.
  DesktopInputTest() : input_([] { return Vec2(1280, 720); }, [this] { ++fullScreenToggles_; }) {
    loadSceneText("buttons", kScene);
    // The probes can be added only after the scene is loaded, since the buttons are looked up by
    // name.
    jump_ = object("jumpButton").addComponent<Probe>();
    flip_ = object("flipButton").addComponent<Probe>();
    keyBindings().clear();
    keyBindings().bind("SPACE", {"jumpButton"});
    keyBindings().attach(&ui_);
  }
  // The bindings hold a pointer to ui_, which belongs to the base fixture and is destroyed after
  // this body, so they are detached while it is still alive.
  ~DesktopInputTest() override {
    keyBindings().clear();
    keyBindings().attach(nullptr);
  }

  bool send(const SDL_Event& e) { return input_.handle(e, world_); }
  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // SDL gives touch positions as fractions of the window, not pixels, so tests divide: 440 / 1280
  // = 0.34375 lands on the left button's centre.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  }

  DesktopInput input_;
  Probe* jump_ = nullptr;
  Probe* flip_ = nullptr;
  int fullScreenToggles_ = 0;
};

TEST_F(DesktopInputTest, MousePressesWhatIsUnderItAndMadeUpTouchMiceAreIgnored) {
  // SDL can report a touch a second time as a mouse event carrying this id. Acting on both would
  // press the button twice for one finger.
  send(mouse(SDL_MOUSEBUTTONDOWN, 440, 360, SDL_TOUCH_MOUSEID));
  EXPECT_EQ(jump_->downs, 0);
  send(mouse(SDL_MOUSEBUTTONDOWN, 440, 360));
  EXPECT_EQ(jump_->downs, 1);
  EXPECT_EQ(jump_->lastPointer, DesktopInput::kMousePointer);
  // Released elsewhere: the widget that took the press gets the release.
  send(mouse(SDL_MOUSEBUTTONUP, 10, 10));
  EXPECT_EQ(jump_->ups, 1);
}

TEST_F(DesktopInputTest, TwoFingersHoldTwoButtonsAtOnce) {
  send(finger(SDL_FINGERDOWN, 7, 440.0f / 1280, 0.5f));
  send(finger(SDL_FINGERDOWN, 9, 840.0f / 1280, 0.5f));
  EXPECT_EQ(jump_->downs, 1);
  EXPECT_EQ(flip_->downs, 1);
  // The SDL finger ids 7 and 9 need not survive as they are, but the two pointers must differ, or
  // one finger's release would lift the other's button.
  EXPECT_NE(jump_->lastPointer, flip_->lastPointer);
  send(finger(SDL_FINGERUP, 7, 440.0f / 1280, 0.5f));
  EXPECT_EQ(jump_->ups, 1);
  EXPECT_EQ(flip_->ups, 0) << "the other finger still holds its button";
  EXPECT_EQ(input_.fingersDown(), 1u);
}

TEST_F(DesktopInputTest, SpacePressesTheJumpButtonOnceAndLosingFocusLetsGoOfEverything) {
  send(key(SDL_KEYDOWN, SDLK_SPACE));
  send(key(SDL_KEYDOWN, SDLK_SPACE, true));  // auto-repeat
  EXPECT_EQ(jump_->downs, 1);
  send(finger(SDL_FINGERDOWN, 3, 840.0f / 1280, 0.5f));
  // Space and finger 3 are both still down here, so one event has to release two widgets. The
  // result is true because losing focus does not end the game.
  EXPECT_TRUE(send(window(SDL_WINDOWEVENT_FOCUS_LOST)));
  EXPECT_EQ(jump_->ups, 1);
  EXPECT_EQ(flip_->ups, 1);
  // The key's real release, arriving later, lifts nothing a second time.
  send(key(SDL_KEYUP, SDLK_SPACE));
  EXPECT_EQ(jump_->ups, 1);
}

TEST_F(DesktopInputTest, AHiddenButtonIgnoresItsKeyAsItIgnoresATouch) {
  // The button is hidden for both presses and shown again before the count is read. It is never
  // destroyed, so jump_ stays valid.
  object("jumpButton").setActive(false);
  send(key(SDL_KEYDOWN, SDLK_SPACE));
  send(mouse(SDL_MOUSEBUTTONDOWN, 440, 360));
  object("jumpButton").setActive(true);
  EXPECT_EQ(jump_->downs, 0);
}

TEST_F(DesktopInputTest, ArrowsShowTheFocusAndAMouseOrFingerPressTakesItAway) {
  send(key(SDL_KEYDOWN, SDLK_DOWN));
  send(key(SDL_KEYUP, SDLK_DOWN));
  ASSERT_NE(keyBindings().focus(), nullptr);
  // The point (10, 10) lies outside both buttons, the left one covering x 340 to 540 and y 260 to
  // 460. The press itself takes the focus away, whether or not it hits a widget.
  send(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  send(mouse(SDL_MOUSEBUTTONUP, 10, 10));
  EXPECT_EQ(keyBindings().focus(), nullptr);

  send(key(SDL_KEYDOWN, SDLK_RIGHT));
  send(key(SDL_KEYUP, SDLK_RIGHT));
  ASSERT_NE(keyBindings().focus(), nullptr);
  send(finger(SDL_FINGERDOWN, 4, 0.01f, 0.01f));
  EXPECT_EQ(keyBindings().focus(), nullptr);
}

// The result of handle says whether the game goes on: true for F11, false for closing the window
// and for SDL_QUIT.
TEST_F(DesktopInputTest, CloseEndsTheGameAndF11AsksForFullScreen) {
  EXPECT_TRUE(send(key(SDL_KEYDOWN, SDLK_F11)));
  EXPECT_EQ(fullScreenToggles_, 1);
  EXPECT_FALSE(send(window(SDL_WINDOWEVENT_CLOSE)));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(send(quit));
}

// What each button does is in keys.json (tests/access/key_remap_test.cpp checks that the pad's
// buttons do what the keyboard's do); here, that every button has a name of its own.
TEST(PadButtons, HaveNamesOfTheirOwn) {
  EXPECT_STREQ(padButtonKey(SDL_CONTROLLER_BUTTON_A), "PAD_A");
  EXPECT_STREQ(padButtonKey(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "PAD_LEFTSHOULDER");
  EXPECT_STREQ(padButtonKey(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), "PAD_RIGHTSHOULDER");
  EXPECT_STREQ(padButtonKey(SDL_CONTROLLER_BUTTON_START), "PAD_START");
  EXPECT_STREQ(padButtonKey(SDL_CONTROLLER_BUTTON_DPAD_UP), "PAD_DPAD_UP");
  EXPECT_STREQ(padButtonKey(SDL_CONTROLLER_BUTTON_DPAD_DOWN), "PAD_DPAD_DOWN");
  EXPECT_STREQ(padButtonKey(SDL_CONTROLLER_BUTTON_Y), "PAD_Y");
  // A button without a name gives a null pointer, not an empty string, so a caller has to check
  // before using the result as text.
  EXPECT_EQ(padButtonKey(SDL_CONTROLLER_BUTTON_MISC1), nullptr);
}

TEST(KeyNames, AreTheBindingsNamesOfTheKeys) {
  EXPECT_STREQ(keyName(SDLK_RETURN), "Return");
  EXPECT_STREQ(keyName(SDLK_KP_ENTER), "KP_ENTER") << "SDL's own name has a space in it";
}

}  // namespace
}  // namespace rf::engine
