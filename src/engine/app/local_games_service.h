#pragma once
// The games service on the desktop: the local user, always able to sign in, with the best score
// of each leaderboard and the progress of each achievement kept in DATA_DIR/games_service.json:
//
//   {"leaderboards": {"BOARD": 1234}, "achievements": {"ID": 100}}
//
// Each report is written at once, atomically (a temporary file renamed over the old one), so a
// kill leaves the old or the new file, never half of one. A file that cannot be read as that
// shape is moved aside (games_service.json.damaged-YYYYmmdd-HHMMSS) and the service starts
// empty; if it cannot be moved, it is left alone and nothing is written this run.
//
// Completion callbacks run from poll(), which the frame loop calls once per frame on the main
// thread, never inside the call that started them, and only while their owner lives. Reports
// made before signing in fail.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/games_service.h"

namespace rf::engine {

class LocalGamesService final : public GamesService {
 public:
  explicit LocalGamesService(std::filesystem::path dataDir);

  bool isSignedIn() const override { return signedIn_; }
  void signIn(OwnedCallback<bool> done) override;
  // Keeps the best score per board; success once the file holds it.
  void reportScore(long long score, std::string_view leaderboardId,
                   OwnedCallback<bool> done) override;
  // Keeps the highest progress per achievement, clamped to 0..100 percent.
  void reportAchievement(std::string_view achievementId, double percent,
                         OwnedCallback<bool> done) override;

  // Runs the callbacks of calls made before this poll.
  void poll();

  // What the service holds; 0 / -1 when nothing was reported.
  long long bestScore(std::string_view leaderboardId) const;
  double achievementProgress(std::string_view achievementId) const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  bool save();
  bool saveIfNeeded();
  void finish(OwnedCallback<bool> done, bool success);

  std::filesystem::path dataDir_;
  std::filesystem::path file_;
  bool signedIn_ = false;
  bool writable_ = true;
  bool unsaved_ = false;  // the file lags behind what is held
  std::map<std::string, long long, std::less<>> scores_;
  std::map<std::string, double, std::less<>> achievements_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace rf::engine
