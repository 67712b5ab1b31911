#pragma once
// The command line of ragflip. Parsing reads no file and prints nothing, so every bad argument
// is answered the same way (a message naming the argument and the reason; the runner prints it
// and exits with 2) and can be tested as a table. What needs the disk (the assets folder, the
// script file) is checked by the runner right after, before anything runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rf::engine {

struct Options {
  bool headless = false;
  std::string assetsDir;         // empty: the folder the build points at
  std::string dataDir;           // empty: defaultDataDir()
  std::optional<uint64_t> seed;  // absent: a seed from the clock, printed on stderr
  int screenWidth = 1600;        // --screen WxH
  int screenHeight = 900;
  bool screenGiven = false;
  std::string scene;                // empty: the menu (build index 0)
  std::optional<long long> frames;  // run this many frames, then exit
  std::optional<int> fps;           // --fps N: frames of 1/N s (absent: 60, or the game's pace)
  std::string scriptFile;
  std::string screenshotFile;  // written when the run ends
  bool help = false;
};

struct OptionsResult {
  Options options;
  // Empty on success; else "--screen 0x720: ..." (the argument, then the reason).
  std::string error;
  bool ok() const { return error.empty(); }
};

// `args` are the arguments after the program name. "--name value" and "--name=value" both work.
OptionsResult parseOptions(const std::vector<std::string>& args);

// The text of --help.
std::string usageText();

// The largest screen side --screen accepts, in pixels.
inline constexpr int kMaxScreenSide = 16384;

// The frame rates --fps and a script's `fps` accept.
inline constexpr int kMinFps = 1;
inline constexpr int kMaxFps = 1000;

// The most frames one run may count, by --frames or by a script's `frames` and `seconds`
// (about 190 days at 60 frames a second): beyond it a typo is likelier than a wish.
inline constexpr long long kMaxFrames = 1000000000;

}  // namespace rf::engine
