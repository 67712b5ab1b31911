#pragma once
// The games service's side of the game: signing the player in once the menu is shown, and the
// total score reported to the board. The state is the run's, not the save's: every launch starts
// from nothing reported and no sign-in tried.
//
// Sign-in: not tried -> trying -> tried (tryLoginCompleted), whatever the outcome. The automatic
// sign-in (logInGC) runs while nobody is signed in and no attempt has finished; opening the
// leaderboard (showGCLeaderboard) asks again whenever nobody is signed in.
//
// Score: each start of a scene holding a socialManager reports the total score when the player
// is signed in and the score is above the last one the service confirmed this run; a failed
// report is tried again at the next scene start.

#include <string>

#include "platform/scene.h"

namespace rf {

class socialManager : public Component {
  RF_COMPONENT(socialManager)
 public:
  inline static int scoreReported = 0;  // the last total score the service confirmed
  inline static bool tryLoginCompleted = false;

  socialManager();
  // Reads the board's identifier (content/services.json), so that a broken file is refused at
  // the scene's first frame rather than at the first report.
  void start() override;

  static void logInGC();
  static void sendScoreToGC(int scoreValue, const std::string& leaderboardID);
  // Complete (100 percent); nothing waits for the answer. The game itself reports none.
  static void sendAchievementToGC(const std::string& achievementID);
  // Signs the player in when nobody is; the board itself is the service's to show.
  static void showGCLeaderboard();

  static void describeState(Fields& f);
  // Back to the launch values; answers to requests made before are dropped.
  static void resetForTests();
};

}  // namespace rf
