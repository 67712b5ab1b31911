#include <gtest/gtest.h>

#include "services/register_game.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  rf::registerGameComponents();
  return RUN_ALL_TESTS();
}
