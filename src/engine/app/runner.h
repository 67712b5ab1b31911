#pragma once
// The program: parses the command line, sets up the platform services and runs the game,
// headless or in a window.
//
// Exit codes: 0 a run that ended as asked (window closed, frames or script done, quit, SIGINT
// or SIGTERM); 2 bad arguments or bad content, with "ragflip: FILE: PLACE: REASON" or
// "ragflip: ARGUMENT: REASON" on stderr; 1 anything else that stopped the run (an internal
// error, or a --screenshot that could not be written).

namespace rf::engine {

// `defaultAssetsDir` is the assets folder used without --assets; `registerGameTypes` registers
// the game's component types and state sections into the run's runtime at start-up.
int runMain(int argc, char** argv, const char* defaultAssetsDir, void (*registerGameTypes)());

}  // namespace rf::engine
