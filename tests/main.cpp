#include <gtest/gtest.h>

#include "services/register_game.h"
#include "support/engine_fixture.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  rf::test::giveEveryTestAFreshRuntime(&rf::registerGameComponents);
  return RUN_ALL_TESTS();
}
