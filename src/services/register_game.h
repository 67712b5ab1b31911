#pragma once
// Makes every component type of the game known to scene files.

namespace rf {

void registerGameComponents();

}  // namespace rf
