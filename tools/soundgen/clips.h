#pragma once
// The game's sounds, each a recipe by its clip name (the names of assets/sounds/clips.json).

#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace rf::soundgen {

struct ClipRecipe {
  std::string name;
  std::function<Samples()> make;
};

// The eleven effect clips in clip-number order, then the music loop.
std::vector<ClipRecipe> allClips();

}  // namespace rf::soundgen
