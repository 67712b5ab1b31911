#pragma once
// Scripts drive the real game loop, one command a line:
//
//   frames N             run N frames (of 1/60 s, or of 1/F s after `fps F`)
//   seconds S            run round(S * F) frames of 1/F s (S may have a fraction; F is 60
//                        until a `fps` command, or --fps, says otherwise)
//   fps F                from here on every frame is 1/F s (F from 1 to 1000)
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
  enum class Kind { Frames, Fps, Press, Release, Click, Key, Dump, Screenshot, Quit };
  Kind kind = Kind::Frames;
  int line = 0;
  long long frames = 0;  // Frames (seconds are turned into frames); Fps: the frame rate
  std::string operand;   // Press/Release/Click: object; Key: key name; Screenshot: file
  bool down = false;     // Key
};

struct ScriptResult {
  std::vector<ScriptCommand> commands;
  std::string error;  // "FILE: line N: reason", empty on success
  bool ok() const { return error.empty(); }
};

// `fps` is the frame rate the run starts at (--fps, else 60): `seconds` counts frames of it.
ScriptResult parseScript(std::string_view text, const std::string& fileName, int fps = 60);
// Reads and parses a script file; a file that cannot be read is an error too.
ScriptResult loadScript(const std::string& path, int fps = 60);

}  // namespace rf::engine
