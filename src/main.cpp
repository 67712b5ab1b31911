#include "engine/app/runner.h"
#include "services/register_game.h"

int main(int argc, char** argv) {
  rf::registerGameComponents();
  return rf::engine::runMain(argc, argv);
}
