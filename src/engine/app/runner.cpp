#include "engine/app/runner.h"

#include <cstdio>

namespace rf::engine {

int runMain(int, char**) {
  std::fprintf(stderr, "ragflip: the runner is being built\n");
  return 0;
}

}  // namespace rf::engine
