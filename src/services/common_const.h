#pragma once
// Process-wide switches of the game that no scene owns.

#include "services/singleton.h"

namespace rf {

class CommonConst : public Singleton<CommonConst> {
 public:
  // true: localized labels show the Chinese text of their entry; false: the other language.
  // Nothing in the game sets it, so the second language is what players see.
  bool isChinesization = false;
};

}  // namespace rf
