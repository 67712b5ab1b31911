#include "engine/app/runner.h"
#include "game_components.h"

#ifndef RAGFLIP_DEFAULT_ASSETS
#define RAGFLIP_DEFAULT_ASSETS "assets"
#endif

int main(int argc, char** argv) {
  return rf::engine::runMain(argc, argv, RAGFLIP_DEFAULT_ASSETS, &rf::registerGameComponents);
}
