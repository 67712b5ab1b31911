#pragma once
// The lab scenes (assets/scenes/lab_*.json) put the engine through one situation each for
// inspection with the runner's --scene and dump. Their drivers are neither engine nor game: they
// know the hero's content, so they live here, on top of the platform headers like the game.

namespace rf {

// Makes the lab drivers known to scene files; the program and the tests call it at start.
void registerLabComponents();

}  // namespace rf
