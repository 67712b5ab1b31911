#pragma once
// The real program drawn in a window under a virtual X server (a 1600x900 screen, no sound
// device) and read back from the screenshot it takes. For the tests that check what a player
// sees; they skip where xvfb-run is not installed.

#include <filesystem>
#include <string>
#include <vector>

namespace rf::test {

bool haveXvfb();

struct WindowShot {
  bool exitedCleanly = false;  // the program ended with status 0
  std::string log;             // what it printed, output and errors
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows from the top; empty without a picture
};

// Runs the program with `args` (the words after --assets ASSETS, already quoted where they need
// it) and `--screenshot DIR/TAG.png`, its output in DIR/TAG.log. `environment`: extra VAR=value
// words for it. The sanitizers' leak check is off for the run: the software GL driver leaks a few
// allocations at exit from a library it has already unloaded, which cannot be told apart by name.
WindowShot shootWindow(const std::filesystem::path& dir, const std::string& tag,
                       const std::string& args, const std::string& environment = "");

}  // namespace rf::test
