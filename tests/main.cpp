#include <gtest/gtest.h>

#include "game_components.h"
#include "support/engine_fixture.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  rf::test::giveEveryTestAFreshRuntime(&rf::registerGameComponents);
  return RUN_ALL_TESTS();
}
