#pragma once
// Scripts drive the real game loop, one command a line:
//
//   frames N             run N frames of 1/60 s
//   seconds S            run round(S * 60) frames of 1/60 s (S may have a fraction)
//   press NAME           pointer down on the object of that name or path, as a finger would
//   release NAME         pointer up on it
//   click NAME           down and up on it
//   key KEY down|up      a key of the keyboard (SPACE, ESCAPE, LEFT, A, ...)
//   dump                 one JSON line of the game's state on standard output
//   screenshot FILE.png  the last frame as a PNG
//   quit                 end the run
//
// Blank lines and lines starting with '#' are ignored. NAME and FILE are the rest of the line,
// so they may contain spaces. The whole file is checked before anything runs: an unknown command
// or a bad operand stops the run with "FILE: line N: reason".

#include <string>
#include <string_view>
#include <vector>

namespace rf::engine {

struct ScriptCommand {
  enum class Kind { Frames, Press, Release, Click, Key, Dump, Screenshot, Quit };
  Kind kind = Kind::Frames;
  int line = 0;
  long long frames = 0;  // Frames (seconds are turned into frames)
  std::string operand;   // Press/Release/Click: object; Key: key name; Screenshot: file
  bool down = false;     // Key
};

struct ScriptResult {
  std::vector<ScriptCommand> commands;
  std::string error;  // "FILE: line N: reason", empty on success
  bool ok() const { return error.empty(); }
};

ScriptResult parseScript(std::string_view text, const std::string& fileName);
// Reads and parses a script file; a file that cannot be read is an error too.
ScriptResult loadScript(const std::string& path);

}  // namespace rf::engine
