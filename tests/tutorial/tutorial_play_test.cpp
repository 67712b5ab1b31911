// The tutorial of level 0 played through the whole program, headless, with touches on the
// screen where a finger gives them: the hint page must leave the buttons under it reachable, the
// bar must fill while the hero still leans, and the attempt must end in the menu scene.

#include <gtest/gtest.h>

#include <functional>

#include "playability/level_session.h"
#include "tutorial/jump_helper.h"
#include "ui/button.h"

namespace rf::test {
namespace {

class TutorialPlay : public ::testing::Test {
 protected:
  // Level 0 as the menu's tutorial replay starts it: the in-memory flag cleared, the level
  // loaded again.
  TutorialPlay() : session_(0, play::Progress{}, kFps, RAGFLIP_ASSETS_DIR) {
    session_.frames(1);  // the returning player's level has started
    globalManager::tzGameData.gameSettings.jumpHelpCompleted = false;
    session_.app().world().loadScene("level0");
    session_.frames(2);
  }

  jumpHelper* tutorial() { return jumpHelper::instance.get(); }
  // Runs frames until `done` holds; false when `seconds` of real time went by first.
  bool until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < session_.framesOf(seconds); ++i) {
      if (done()) return true;
      session_.frames(1);
    }
    return done();
  }
  bool atStep(int step) { return tutorial() && tutorial()->helpStep == step; }
  // The centre of a widget on the screen, where a finger touches it.
  Vec2 centreOf(const Ref<button>& b) {
    return b->object().getComponent<RectTransform>()->screenRect().center();
  }
  void press(Vec2 at) { session_.app().ui().pointerDown(1, at); }
  void release(Vec2 at) { session_.app().ui().pointerUp(1, at); }
  std::string jumpState() {
    flipController* hero = session_.driver().currentFlipController.get();
    return hero ? hero->jumpState : "";
  }

  static constexpr int kFps = 60;
  play::LevelSession session_;
};

TEST_F(TutorialPlay, AJumpThatHoldsBothBarsFullEndsInTheMenu) {
  ASSERT_TRUE(session_.driver().inJumpHelp);
  ASSERT_TRUE(until([&] { return atStep(1); }, 3)) << "the first hint";
  const Vec2 jump = centreOf(session_.driver().jumpButton);
  press(jump);
  session_.frames(1);
  ASSERT_TRUE(atStep(2)) << "the press reached the jump button through the hint page";
  ASSERT_TRUE(until([&] { return atStep(3); }, 4)) << "the jump bar fills";
  EXPECT_EQ(time().timeScale(), 0);
  EXPECT_EQ(jumpState(), "prepareRotate") << "the bar is full while the hero still leans";
  session_.frames(30);
  EXPECT_EQ(jumpState(), "prepareRotate") << "frozen";

  release(jump);
  session_.frames(1);
  ASSERT_TRUE(atStep(4));
  ASSERT_TRUE(until([&] { return atStep(5); }, 3)) << "the flip hint, in the air";
  EXPECT_EQ(time().timeScale(), 0);
  EXPECT_TRUE(jumpState() == "jump" || jumpState() == "jumpFull") << jumpState();

  const Vec2 flip = centreOf(session_.driver().firstFlipButton);
  press(flip);
  session_.frames(1);
  ASSERT_TRUE(atStep(6)) << "the press reached the first flip button";
  ASSERT_TRUE(until([&] { return atStep(7); }, 3)) << "the flip bar fills";
  EXPECT_EQ(time().timeScale(), 0);
  release(flip);
  session_.frames(1);
  ASSERT_TRUE(atStep(8));

  ASSERT_TRUE(until([&] { return session_.app().world().sceneName() == "menu"; }, 12))
      << "the landing or the fall after the last hint completes the tutorial";
}

TEST_F(TutorialPlay, TheSkipButtonEndsTheTutorialAndTheJumpButtonStopsTakingTouches) {
  ASSERT_TRUE(until([&] { return atStep(1); }, 3));
  Object* skip = tutorial()->skipBut.get();
  ASSERT_TRUE(skip);
  const Vec2 at = skip->getComponent<RectTransform>()->screenRect().center();
  press(at);
  release(at);
  session_.frames(1);
  EXPECT_EQ(tutorial()->helpText->text, "教程结束，好好享受你的游戏");
  // Of the page's parts only the help text, child 3, stays with the closing message.
  Transform& parts = tutorial()->jumpHelperPage->transform().child(0);
  ASSERT_GE(parts.childCount(), 6u);
  EXPECT_EQ(&parts.child(3).object(), &tutorial()->helpText->object());
  for (size_t i = 0; i < parts.childCount(); ++i)
    EXPECT_EQ(parts.child(i).object().activeSelf(), i == 3) << parts.child(i).object().name();
  press(centreOf(session_.driver().jumpButton));
  session_.frames(1);
  EXPECT_EQ(tutorial()->helpStep, 1) << "no hint starts under the closing message";
  EXPECT_EQ(jumpState(), "");
  ASSERT_TRUE(until([&] { return session_.app().world().sceneName() == "menu"; }, 6));
}

}  // namespace
}  // namespace rf::test
