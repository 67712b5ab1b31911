#pragma once
// The game's identifiers with the services it uses, from content/services.json:
//
//   {"leaderboardId": "ragflipTotalScore1",        the games-service board of the total score
//    "rewardedVideoGameId": "4700001",             the rewarded-video service's game identifier
//    "publisherAddress": "https://ragflip.example", the publisher's site, without a final "/"
//    "supportMailDomain": "ragflip.example"}       what follows the "@" of the support mailbox
//
// They are the game's, not the engine's: the host activity is reached by method names only, and
// the games service is handed the board's identifier with each report.

#include <string>

namespace rf {

struct ServiceIds {
  std::string leaderboardId;        // 18 characters
  std::string rewardedVideoGameId;  // 7 decimal digits
  std::string publisherAddress;     // "http://..." or "https://..."
  std::string supportMailDomain;

  // The privacy policy the menu opens: the publisher's site, path "/privacypolicy".
  std::string privacyPolicyAddress() const { return publisherAddress + "/privacypolicy"; }
  // The mailbox the support entry shows for the name the host answers with.
  std::string supportMailbox(const std::string& name) const {
    return name + "@" + supportMailDomain;
  }

  // Reads content/services.json from the assets folder (cached with the run's content). Throws
  // ContentError for a missing, malformed or incomplete file, or a value of the wrong form.
  static ServiceIds load();
};

}  // namespace rf
