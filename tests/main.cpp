#include <gtest/gtest.h>

#include "lab/register_lab.h"
#include "services/register_game.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  rf::registerGameComponents();
  rf::registerLabComponents();
  return RUN_ALL_TESTS();
}
