#pragma once
// The games service: the local user, a leaderboard and achievements. Completion callbacks run on
// the main thread, never inside the call that started them. Each belongs to a component (made as
// `{*this, [this](bool ok) { ... }}`): one whose owner has been destroyed by then is dropped
// and never runs. nullptr asks for no answer.

#include <string>
#include <string_view>

#include "platform/scene.h"

namespace rf {

class GamesService {
 public:
  virtual ~GamesService() = default;
  virtual bool isSignedIn() const = 0;
  virtual void signIn(OwnedCallback<bool> done) = 0;
  virtual void reportScore(long long score, std::string_view leaderboardId,
                           OwnedCallback<bool> done) = 0;
  virtual void reportAchievement(std::string_view achievementId, double percent,
                                 OwnedCallback<bool> done) = 0;
};

GamesService& gamesService();

}  // namespace rf
