#include "services/social_manager.h"

#include <memory>

#include "platform/games_service.h"
#include "platform/static_state.h"
#include "services/service_ids.h"
#include "state/global_manager.h"

namespace rf {

namespace {

// The owner of the service's answers. They change the run's state, not a scene's, so they must
// arrive whichever scene is loaded by then; a test's reset replaces the owner, which drops the
// answers still due to the run before.
std::unique_ptr<Lifetime>& answersOwner() {
  static std::unique_ptr<Lifetime> owner = std::make_unique<Lifetime>();
  return owner;
}

const bool kResetListed = addStaticStateReset(&socialManager::resetForTests);

}  // namespace

socialManager::socialManager() {
  registerMethod("logInGC", [] { logInGC(); });
  registerMethod("showGCLeaderboard", [] { showGCLeaderboard(); });
  registerMethod("sendAchievementToGC", [](std::string id) { sendAchievementToGC(id); });
}

void socialManager::start() {
  const std::string board = ServiceIds::load().leaderboardId;
  const int total = globalManager::tzGameData.stats.totalScore;
  if (gamesService().isSignedIn() && total > scoreReported) sendScoreToGC(total, board);
}

void socialManager::logInGC() {
  GamesService& games = gamesService();
  if (games.isSignedIn() || tryLoginCompleted) return;
  games.signIn({*answersOwner(), [](bool) { tryLoginCompleted = true; }});
}

void socialManager::sendScoreToGC(int scoreValue, const std::string& leaderboardID) {
  GamesService& games = gamesService();
  if (!games.isSignedIn()) return;
  games.reportScore(scoreValue, leaderboardID, {*answersOwner(), [scoreValue](bool ok) {
                      if (ok) scoreReported = scoreValue;
                    }});
}

void socialManager::sendAchievementToGC(const std::string& achievementID) {
  GamesService& games = gamesService();
  if (!games.isSignedIn()) return;
  games.reportAchievement(achievementID, 100.0, nullptr);
}

void socialManager::showGCLeaderboard() {
  GamesService& games = gamesService();
  if (!games.isSignedIn()) games.signIn(nullptr);
}

void socialManager::describeState(Fields& f) { RF_FIELDS(f, scoreReported, tryLoginCompleted); }

void socialManager::resetForTests() {
  scoreReported = 0;
  tryLoginCompleted = false;
  answersOwner() = std::make_unique<Lifetime>();
}

}  // namespace rf
