/*
 * Starts GoogleTest, hands the test support a function that registers the game and lab components,
 * and then runs the tests.
 */
#include <gtest/gtest.h>

#include "game_components.h"
#include "lab/register_lab.h"
#include "support/engine_fixture.h"

namespace {
void registerProgramComponents() {
  rf::registerGameComponents();
  rf::registerLabComponents();
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  rf::test::giveEveryTestAFreshRuntime(&registerProgramComponents);
  return RUN_ALL_TESTS();
}
