#pragma once
// The program: parses the command line, sets up the platform services and runs the game,
// headless or in a window.

namespace rf::engine {

int runMain(int argc, char** argv);

}  // namespace rf::engine
