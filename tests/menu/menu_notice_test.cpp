// What the save has to tell the player, on the menu: the store's start-up notice and the changes
// of the save status that mean progress is not being kept.

#include "engine/core/runtime.h"
#include "menu/menu_fixture.h"

namespace rf::test {
namespace {

class SaveNotice : public MenuFixture {
 protected:
  std::string told() { return m->noticeText->text; }
  bool open() { return shown(m->noticePage); }
  void seconds(double s) { frames(static_cast<int>(s * 60)); }
};

TEST_F(SaveNotice, TheStartUpNoticeIsShownUntilClosedAndOncePerRun) {
  engine::runtime().startupNotice = "The save file was damaged. It was kept as settings.db.old.";
  load();
  EXPECT_TRUE(open());
  EXPECT_EQ(told(), "The save file was damaged. It was kept as settings.db.old.");
  m->closeNotice();
  EXPECT_FALSE(open());
  seconds(3);
  EXPECT_FALSE(open());

  // Back from a level: the menu starts again, the player has been told.
  load();
  EXPECT_FALSE(open());
}

TEST_F(SaveNotice, AFirstRunHearsItWhenItComesBackFromTheTutorial) {
  engine::runtime().startupNotice = "The save file was damaged.";
  store.status = SaveStatus::readOnly;
  gameSettings().jumpHelpCompleted = false;
  load(false);  // straight on to level 0
  ASSERT_EQ(world_.sceneName(), "level0");

  gameSettings().jumpHelpCompleted = true;  // as the tutorial leaves it
  load();
  EXPECT_TRUE(open());
  EXPECT_EQ(told(), "The save file was damaged.");
}

TEST_F(SaveNotice, AChangeWhileALevelIsAboutToLoadIsToldByTheNextMenu) {
  load();
  seconds(0.9);  // the next look at the status falls within the cover's fade-in
  m->loadLevel();
  store.status = SaveStatus::retrying;
  frames(30);
  ASSERT_EQ(world_.sceneName(), "level0");
  load();
  seconds(0.1);
  EXPECT_TRUE(open());
  EXPECT_NE(told().find("cannot be saved"), std::string::npos) << told();
}

TEST_F(SaveNotice, NothingToTellShowsNothing) {
  load();
  seconds(3);
  EXPECT_FALSE(open());
}

TEST_F(SaveNotice, EachChangeOfTheStatusIsToldOnceWithinASecond) {
  load();
  store.status = SaveStatus::retrying;
  seconds(1.1);
  EXPECT_TRUE(open());
  EXPECT_NE(told().find("cannot be saved"), std::string::npos) << told();
  m->closeNotice();
  seconds(3);
  EXPECT_FALSE(open());  // the same status is not told again

  store.status = SaveStatus::readOnly;
  seconds(1.1);
  EXPECT_TRUE(open());
  EXPECT_NE(told().find("will not be kept"), std::string::npos) << told();

  store.status = SaveStatus::memoryOnly;
  seconds(1.1);
  EXPECT_NE(told().find("nothing you play now will be kept"), std::string::npos) << told();

  // Saving again: the sentence is no longer true and goes away.
  store.status = SaveStatus::saving;
  seconds(1.1);
  EXPECT_FALSE(open());
}

TEST_F(SaveNotice, AStatusTheStartUpNoticeExplainsIsNotToldAgain) {
  engine::runtime().startupNotice = "The save can be read but not written.";
  store.status = SaveStatus::readOnly;
  load();
  seconds(2);
  EXPECT_TRUE(open());
  EXPECT_EQ(told(), "The save can be read but not written.");
}

TEST_F(SaveNotice, SavingAgainLeavesTheStartUpNoticeAlone) {
  engine::runtime().startupNotice = "The save file was damaged.";
  store.status = SaveStatus::retrying;
  load();
  store.status = SaveStatus::saving;
  seconds(2);
  EXPECT_TRUE(open());
  EXPECT_EQ(told(), "The save file was damaged.");
}

}  // namespace
}  // namespace rf::test
