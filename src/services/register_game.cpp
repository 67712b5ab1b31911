#include "services/register_game.h"

namespace rf {

void registerGameComponents() {}

}  // namespace rf
