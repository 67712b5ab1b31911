#pragma once
// Makes every component type of the game known to scene files, and the game's static state
// known to the state dump.

namespace rf {

void registerGameComponents();

}  // namespace rf
