// The games service's side of the game: the automatic sign-in, the total score's report at each
// scene start, and the leaderboard entry.

#include <gtest/gtest.h>

#include "menu/menu_fixture.h"
#include "services/social_manager.h"

namespace rf::test {
namespace {

class SocialManager : public MenuFixture {
 protected:
  // A scene with nothing but a socialManager, started (its first frame run).
  void startScene() {
    writeAsset("content/services.json",
               R"({"leaderboardId": "ragflipTotalScore1", "rewardedVideoGameId": "4700001",
                   "publisherAddress": "https://ragflip.example",
                   "supportMailDomain": "ragflip.example"})");
    // Loading the scene anew gives a fresh socialManager, so a second call in one test counts as
    // another scene start. The static scoreReported carries over between them.
    loadSceneText("social", R"({"objects": [{"name": "socialManager",
                                            "components": [{"type": "socialManager"}]}]})");
    frames(1);
  }
};

TEST_F(SocialManager, ASignedInPlayersHigherTotalIsReportedAndConfirmed) {
  games.signedIn = true;
  stats().totalScore = 900;
  startScene();
  ASSERT_EQ(games.reports.size(), 1u);
  EXPECT_EQ(games.reports[0].score, 900);
  EXPECT_EQ(games.reports[0].board, "ragflipTotalScore1");
  EXPECT_EQ(socialManager::scoreReported, 0);  // until the service confirms
  games.answer();
  EXPECT_EQ(socialManager::scoreReported, 900);
}

// The total must be above the last confirmed report: 900 against 900 sends nothing.
TEST_F(SocialManager, ATotalEqualToTheLastReportIsNotSentAgain) {
  games.signedIn = true;
  socialManager::scoreReported = 900;
  stats().totalScore = 900;
  startScene();
  EXPECT_TRUE(games.reports.empty());
}

TEST_F(SocialManager, AFailedReportIsTriedAgainAtTheNextStart) {
  games.signedIn = true;
  games.reportSucceeds = false;
  stats().totalScore = 50;
  startScene();
  games.answer();
  // A failure leaves the confirmed score at 0, so the total of 50 is still higher at the next
  // start and goes out a second time.
  EXPECT_EQ(socialManager::scoreReported, 0);
  games.reportSucceeds = true;
  startScene();
  games.answer();
  EXPECT_EQ(games.reports.size(), 2u);
  EXPECT_EQ(socialManager::scoreReported, 50);
}

TEST_F(SocialManager, NotSignedInNothingIsReportedUntilTheNextStartAfterSigningIn) {
  stats().totalScore = 300;
  startScene();
  EXPECT_TRUE(games.reports.empty());
  socialManager::logInGC();
  games.answer();
  EXPECT_TRUE(games.signedIn);
  // Signing in does not send the score by itself; the report waits for a scene start.
  EXPECT_TRUE(games.reports.empty());
  startScene();
  ASSERT_EQ(games.reports.size(), 1u);
  EXPECT_EQ(games.reports[0].score, 300);
}

// The flag that stops further automatic attempts is set by the answer, not by the request. Two
// calls before the answer therefore make two sign-ins, and a call after it makes none, even though
// the sign-in failed.
TEST_F(SocialManager, TheAutomaticSignInIsTriedOncePerRunWhateverItsOutcome) {
  games.signInSucceeds = false;
  socialManager::logInGC();
  socialManager::logInGC();  // still running: a second attempt starts
  EXPECT_EQ(games.signIns, 2);
  games.answer();
  EXPECT_TRUE(socialManager::tryLoginCompleted);
  socialManager::logInGC();
  EXPECT_EQ(games.signIns, 2);
  // Opening the leaderboard asks again.
  socialManager::showGCLeaderboard();
  // The leaderboard does not heed that flag: a player who is not signed in gets a third attempt.
  EXPECT_EQ(games.signIns, 3);
}

TEST_F(SocialManager, TheLeaderboardWhileSignedInDoesNothing) {
  games.signedIn = true;
  socialManager::showGCLeaderboard();
  socialManager::logInGC();
  EXPECT_EQ(games.signIns, 0);
  // No request is left waiting for an answer either.
  EXPECT_TRUE(games.pending.empty());
}

TEST_F(SocialManager, TheMenuSignsThePlayerInOnceItsCoverHasFadedOut) {
  load();
  // Long enough for the cover to fade; the count of one also shows that the menu does not ask
  // again on later frames.
  frames(70);
  EXPECT_EQ(games.signIns, 1);
  games.answer();
  EXPECT_TRUE(socialManager::tryLoginCompleted);
  // The answer arrives whatever scene is loaded by then.
  games.signedIn = false;
  // Cleared by hand, since the first answer set it and logInGC would otherwise do nothing.
  socialManager::tryLoginCompleted = false;
  socialManager::logInGC();
  // The request is still pending here, so its answer must not depend on any object of the scene
  // that asked.
  world_.clearScene();
  games.answer();
  EXPECT_TRUE(socialManager::tryLoginCompleted);
}

// A call made while signed out is dropped, not kept for later: after signing in, the list holds
// just the second call.
TEST_F(SocialManager, AnAchievementIsReportedCompleteOnlyWhenSignedIn) {
  socialManager::sendAchievementToGC("firstFlip");
  EXPECT_TRUE(games.achievements.empty());
  games.signedIn = true;
  socialManager::sendAchievementToGC("firstFlip");
  ASSERT_EQ(games.achievements.size(), 1u);
  EXPECT_EQ(games.achievements[0], (std::pair<std::string, double>{"firstFlip", 100.0}));
}

}  // namespace
}  // namespace rf::test
