// Placeholder until the coin lands.
#include "level/coin.h"

namespace rf {

coin::coin() {}
void coin::describe(Fields& f) { RF_FIELDS(f, speed, meshObjectT); }
void coin::onEnable() {}
void coin::update() {}
void coin::get() {}

}  // namespace rf
