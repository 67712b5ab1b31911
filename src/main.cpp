#include "engine/app/runner.h"
#include "game_components.h"
#include "lab/register_lab.h"

#ifndef RAGFLIP_DEFAULT_ASSETS
#define RAGFLIP_DEFAULT_ASSETS "assets"
#endif

namespace {
// The game's types and the drivers of the lab scenes, registered into each run's runtime.
void registerProgramComponents() {
  rf::registerGameComponents();
  rf::registerLabComponents();
}
}  // namespace

int main(int argc, char** argv) {
  return rf::engine::runMain(argc, argv, RAGFLIP_DEFAULT_ASSETS, &registerProgramComponents);
}
