#pragma once
// Process-wide switches of the game that no scene owns.

#include <string_view>

#include "services/singleton.h"

namespace rf {

class CommonConst : public Singleton<CommonConst> {
 public:
  // true: localized labels and the texts the code builds show the Chinese wording of their
  // entry; false: the English one. The saved settings' load sets it (the player's choice, or on
  // a first run the system's language) before any scene's labels wake; the settings page's
  // language switch changes it and relabels what is shown (relabelAll(), ui/local_text.h).
  bool isChinesization = false;

  // Whether a system language (an ISO 639 code, "zh" from a locale "zh_CN.UTF-8" or a page
  // language "zh-TW") gets the Chinese wording: Chinese for zh*, English for any other or none.
  static bool chineseFor(std::string_view languageCode) { return languageCode.starts_with("zh"); }
};

}  // namespace rf
