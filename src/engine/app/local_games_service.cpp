/*
 * Keeps the best score of each leaderboard and the furthest progress of each achievement in a JSON
 * file, and answers callers through callbacks. The constructor fills two maps from the file, and a
 * report that improves on an entry changes its map and rewrites the whole file. Reports are
 * refused until signIn() has been called. No callback runs inside the call that was given it:
 * answers wait in a queue until poll() is called, so the owner has to keep calling it.
 */
#include "engine/app/local_games_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rf::engine {

namespace fs = std::filesystem;

namespace {

// write() may take fewer bytes than asked, so the loop goes on from where the last call stopped. A
// call interrupted by a signal is simply repeated.
bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads the file into the maps; false (with the reason) when it is not the expected shape.
bool parseFile(const std::string& text, std::map<std::string, long long, std::less<>>& scores,
               std::map<std::string, double, std::less<>>& achievements, std::string& why) {
  // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "not JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not an object";
    return false;
  }
  if (j.contains("leaderboards")) {
    const auto& b = j["leaderboards"];
    if (!b.is_object()) {
      why = "\"leaderboards\" is not an object";
      return false;
    }
    for (const auto& [id, v] : b.items()) {
      // One wrong entry rejects the whole file: 12 is accepted, 12.0 or "12" is not.
      if (!v.is_number_integer()) {
        why = "the score of \"" + id + "\" is not a whole number";
        return false;
      }
      // Entries go into the map as they are read, so a later failure leaves the earlier ones
      // there; load() clears both maps for that reason.
      scores[id] = v.get<long long>();
    }
  }
  if (j.contains("achievements")) {
    const auto& a = j["achievements"];
    if (!a.is_object()) {
      why = "\"achievements\" is not an object";
      return false;
    }
    for (const auto& [id, v] : a.items()) {
      if (!v.is_number() || !std::isfinite(v.get<double>())) {
        why = "the progress of \"" + id + "\" is not a number";
        return false;
      }
      achievements[id] = std::clamp(v.get<double>(), 0.0, 100.0);
    }
  }
  return true;
}

// Picks a free name beside the file, stamped with local time to the second. If that name is taken,
// "-2", "-3" and so on is added, so an earlier kept copy is not overwritten.
fs::path asideName(const fs::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  fs::path base = file;
  base += std::string(".damaged-") + stamp;
  fs::path candidate = base;
  for (int n = 2; fs::exists(candidate); ++n) {
    candidate = base;
    candidate += "-" + std::to_string(n);
  }
  return candidate;
}

}  // namespace

LocalGamesService::LocalGamesService(fs::path dataDir)
    : dataDir_(std::move(dataDir)), file_(dataDir_ / "games_service.json") {
  load();
}

void LocalGamesService::load() {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::string why;
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    if (parseFile(ss.str(), scores_, achievements_, why)) return;
  } else {
    why = std::strerror(errno);
  }
  scores_.clear();
  achievements_.clear();
  fs::path aside = asideName(file_);
  fs::rename(file_, aside, ec);
  if (ec) {
    // The unreadable file is still under its own name, and the rename in save() would replace it.
    // Clearing the flag makes save() refuse from now on.
    writable_ = false;
    std::fprintf(stderr,
                 "games service: %s cannot be read (%s) nor moved aside (%s); it is left as it is "
                 "and scores are not kept this session\n",
                 file_.c_str(), why.c_str(), ec.message().c_str());
    return;
  }
  std::fprintf(stderr, "games service: %s cannot be read (%s); it was kept as %s\n", file_.c_str(),
               why.c_str(), aside.c_str());
}

bool LocalGamesService::save() {
  if (!writable_) return false;
  nlohmann::ordered_json j = {{"leaderboards", nlohmann::ordered_json::object()},
                      {"achievements", nlohmann::ordered_json::object()}};
  for (const auto& [id, v] : scores_) j["leaderboards"][id] = v;
  for (const auto& [id, v] : achievements_) j["achievements"][id] = v;
  const std::string text = j.dump(2) + "\n";

  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  fs::path tmp = file_;
  // The temporary file sits in the same folder, so rename() can replace the old file in one step.
  // The process id keeps two running copies from writing to the same temporary file.
  tmp += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "games service: cannot write %s (%s)\n", tmp.c_str(),
                 std::strerror(errno));
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  // close() stands first so that the descriptor is closed even when writing failed.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), file_.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "games service: cannot write %s (%s)\n", file_.c_str(),
                 std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is synced.
  int dir = ::open(dataDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// True means nothing is waiting to be written, so a report that improved nothing also succeeds,
// unless an earlier write is still failing.
bool LocalGamesService::saveIfNeeded() {
  // A report that could not be written is tried again with the next one.
  if (unsaved_ && save()) unsaved_ = false;
  return !unsaved_;
}

void LocalGamesService::finish(OwnedCallback<bool> done, bool success) {
  if (!done) return;
  // The owner is asked again when the answer is due: it may be gone by then.
  pending_.push_back([done = std::move(done), success] { done(success); });
}

void LocalGamesService::signIn(OwnedCallback<bool> done) {
  signedIn_ = true;
  finish(std::move(done), true);
}

void LocalGamesService::reportScore(long long score, std::string_view leaderboardId,
                                    OwnedCallback<bool> done) {
  if (!signedIn_ || leaderboardId.empty()) {
    finish(std::move(done), false);
    return;
  }
  auto it = scores_.find(leaderboardId);
  // A first score is stored even when it is 0 or negative. With a best of 500, reporting 300 or
  // 500 changes nothing, while 620 replaces it.
  if (it == scores_.end() || score > it->second) {
    scores_[std::string(leaderboardId)] = score;
    unsaved_ = true;
  }
  finish(std::move(done), saveIfNeeded());
}

void LocalGamesService::reportAchievement(std::string_view achievementId, double percent,
                                          OwnedCallback<bool> done) {
  // NaN would pass through the clamp and be written as null, which parseFile() rejects along with
  // the rest of the file.
  if (!signedIn_ || achievementId.empty() || !std::isfinite(percent)) {
    finish(std::move(done), false);
    return;
  }
  percent = std::clamp(percent, 0.0, 100.0);
  auto it = achievements_.find(achievementId);
  if (it == achievements_.end() || percent > it->second) {
    achievements_[std::string(achievementId)] = percent;
    unsaved_ = true;
  }
  finish(std::move(done), saveIfNeeded());
}

void LocalGamesService::poll() {
  // The queue is emptied before any callback runs, so a callback may report again: its answer
  // joins the new queue and waits for the next poll().
  auto due = std::move(pending_);
  pending_.clear();
  for (auto& fn : due) fn();
}

long long LocalGamesService::bestScore(std::string_view id) const {
  auto it = scores_.find(id);
  return it == scores_.end() ? 0 : it->second;
}

// Stored progress lies between 0 and 100, so -1 can only mean never reported. bestScore() gives 0
// for an unknown id, the same as for a stored 0.
double LocalGamesService::achievementProgress(std::string_view id) const {
  auto it = achievements_.find(id);
  return it == achievements_.end() ? -1 : it->second;
}

}  // namespace rf::engine
