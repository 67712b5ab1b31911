#include <gtest/gtest.h>

#include "game_components.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  rf::registerGameComponents();
  return RUN_ALL_TESTS();
}
