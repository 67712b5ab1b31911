// The window the desktop benchmarks draw in: 1280x720, without vsync or pacing, so that a frame
// costs what it costs. Null without a display (run bench/render_bench.sh).

#pragma once

#include <memory>

#include "engine/app/desktop/desktop_frontend.h"

namespace rf::bench {

inline std::unique_ptr<rf::engine::Frontend> benchWindow() {
  rf::engine::FrontendOptions fo;
  fo.screenWidth = 1280;
  fo.screenHeight = 720;
  fo.screenGiven = true;
  fo.realTime = false;
  return rf::engine::createDesktopFrontend(fo);
}

}  // namespace rf::bench
