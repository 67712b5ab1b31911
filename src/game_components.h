#pragma once
// The one list of the game's component types: makes each known to scene files by its name, and
// the game's static state known to the state dump. A new component type is added here.

namespace rf {

void registerGameComponents();

}  // namespace rf
