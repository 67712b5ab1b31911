#include "engine/app/runner.h"
#include "lab/register_lab.h"
#include "services/register_game.h"

#ifndef RAGFLIP_DEFAULT_ASSETS
#define RAGFLIP_DEFAULT_ASSETS "assets"
#endif

int main(int argc, char** argv) {
  rf::registerGameComponents();
  rf::registerLabComponents();
  return rf::engine::runMain(argc, argv, RAGFLIP_DEFAULT_ASSETS);
}
