#pragma once
// The games service: the local user, a leaderboard and achievements. Completion callbacks run on
// the main thread, never inside the call that started them.

#include <functional>
#include <string>
#include <string_view>

namespace rf {

class GamesService {
 public:
  virtual ~GamesService() = default;
  virtual bool isSignedIn() const = 0;
  virtual void signIn(std::function<void(bool success)> done) = 0;
  virtual void reportScore(long long score, std::string_view leaderboardId,
                           std::function<void(bool success)> done) = 0;
  virtual void reportAchievement(std::string_view achievementId, double percent,
                                 std::function<void(bool success)> done) = 0;
};

GamesService& gamesService();

}  // namespace rf
