// The coins of the current game: counted here, added to the saved total only when the game is
// committed (level_pages.cpp).
#include <string>

#include "level/level_manager.h"
#include "level/level_widgets.h"

namespace rf {

using namespace level;

void levelManager::getCoin() {
  coinCount += 1;
  setText(coinCountText, std::to_string(coinCount));
}

}  // namespace rf
