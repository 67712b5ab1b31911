#pragma once
// The bridge to the host activity: advert placements and rewarded videos, asked for by name.
// One per process, made on the first request (Instance) and kept for the run.
//
// Nothing comes back through these calls. A rewarded video's reward arrives later, when the
// host has seen the video watched, as a message to the registered reward operation of a scene
// object (AdHelper.AddCoin, menuManager.UnLockLevel); the completion handed to ADVideo only
// documents which operation that is, and is neither kept nor run here.

#include <functional>
#include <string>
#include <string_view>

#include "services/singleton.h"

namespace rf {

class OpenAD : public Singleton<OpenAD> {
 public:
  // Shows the advert placement `actionName`. The flags are the placement's configuration and
  // are not the host's business.
  void ZTAD(std::string_view actionName, bool openBanner);
  void ZTAD(std::string_view actionName, bool noMask, bool openBanner);
  // Asks the host for the rewarded video of `actionName`.
  void ADVideo(std::string_view actionName, const std::function<void()>& action);

  // The host call itself: the host's method of that name, with no or three texts. A failing
  // host is the game's least concern: whatever goes wrong is swallowed.
  static void ShowAD(std::string_view method);
  static void ShowAD(std::string_view method, const std::string& a, const std::string& b,
                     const std::string& c);

 private:
  friend class Singleton<OpenAD>;
  OpenAD() = default;
};

}  // namespace rf
