// Stands in for the desktop front end until its sources are in the build.

#include <cstdio>

#include "engine/app/frontend.h"

namespace rf::engine {

std::unique_ptr<Frontend> createDesktopFrontend(const FrontendOptions&) {
  std::fprintf(stderr, "ragflip: the desktop front end is not built yet; running headless\n");
  return nullptr;
}

}  // namespace rf::engine
