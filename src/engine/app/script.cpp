/*
 * Turns the text of a script into a list of commands that runScript can carry out without checking
 * operands again. loadScript reads the whole file and passes it to parseScript, which splits each
 * line into a command word and the rest and validates that rest. The frame rate is followed from
 * line to line, so "seconds" leaves here as a plain frame count. The first bad line discards all
 * commands gathered so far and returns only the error.
 */
#include "engine/app/script.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/options.h"
#include "engine/app/text_checks.h"
#include "engine/core/number_text.h"

namespace rf::engine {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The '\r' is dropped only at the end, which lets files with Windows line ends parse like
  // others.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Needed beside from_chars, which accepts a minus sign and stops quietly at the first other
// character: without it "frames 5x" would pass as 5.
bool digitsOnly(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

ScriptResult parseScript(std::string_view text, const std::string& fileName, int fps) {
  ScriptResult r;
  int lineNo = 0;
  // Reads lineNo by reference, so the message names the line being parsed at the time of the call.
  auto fail = [&](const std::string& reason) {
    r.commands.clear();
    r.error = fileName + ": line " + std::to_string(lineNo) + ": " + reason;
    return r;
  };

  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    // The last line may lack its newline; the text then becomes empty and the loop ends. Blank and
    // comment lines are counted too, so numbers match an editor's.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;

    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // A NUL would cut short the warnings of runScript, which are printed as C strings.
    if (line.find('\0') != std::string_view::npos) return fail("contains a NUL byte");

    size_t sp = line.find_first_of(" \t");
    std::string_view cmd = line.substr(0, sp);
    std::string_view rest =
        sp == std::string_view::npos ? std::string_view{} : trim(line.substr(sp));

    ScriptCommand c;
    c.line = lineNo;
    if (cmd == "frames") {
      long long n = 0;
      if (rest.empty()) return fail("frames: expected a frame count, as in 'frames 60'");
      // The bound on length leaves room for the 10 digits of kMaxFrames but refuses long runs of
      // leading zeros.
      if (!digitsOnly(rest) || rest.size() > 12 ||
          std::from_chars(rest.data(), rest.data() + rest.size(), n).ec != std::errc() ||
          n > kMaxFrames)
        return fail("frames: '" + std::string(rest) + "' is not a whole number from 0 to " +
                    std::to_string(kMaxFrames));
      c.kind = ScriptCommand::Kind::Frames;
      c.frames = n;
    } else if (cmd == "seconds") {
      if (rest.empty()) return fail("seconds: expected a number of seconds, as in 'seconds 2.5'");
      double s = 0;
      auto [p, ec] =
          parseFixedDouble(rest.data(), rest.data() + rest.size(), s);
      // The sign is tested separately because -0.0 is not less than 0. The bound on s * fps keeps
      // the rounding below in range; at 60 frames a second the limit shown is 16666666 seconds.
      if (ec != std::errc() || p != rest.data() + rest.size() || !std::isfinite(s) || s < 0 ||
          rest.front() == '-' || s * fps > static_cast<double>(kMaxFrames))
        return fail("seconds: '" + std::string(rest) + "' is not a number of seconds from 0 to " +
                    std::to_string(kMaxFrames / fps) + " at " + std::to_string(fps) +
                    " frames a second");
      c.kind = ScriptCommand::Kind::Frames;
      // Rounds to the nearest frame: at 60 a second, 2.5 gives 150 and 0.01 gives 1, while 0.001
      // gives 0.
      c.frames = std::llround(s * fps);
    } else if (cmd == "fps") {
      long long n = 0;
      if (rest.empty() || !digitsOnly(rest) || rest.size() > 4 ||
          std::from_chars(rest.data(), rest.data() + rest.size(), n).ec != std::errc() ||
          n < kMinFps || n > kMaxFps)
        return fail("fps: expected a frame rate from " + std::to_string(kMinFps) + " to " +
                    std::to_string(kMaxFps) + ", as in 'fps 30'");
      c.kind = ScriptCommand::Kind::Fps;
      c.frames = n;
      // Affects only the lines that follow: after "fps 30", "seconds 2" is 60 frames.
      fps = static_cast<int>(n);
    } else if (cmd == "press" || cmd == "release" || cmd == "click") {
      if (rest.empty()) return fail(std::string(cmd) + ": expected the name of an object");
      c.kind = cmd == "press"     ? ScriptCommand::Kind::Press
               : cmd == "release" ? ScriptCommand::Kind::Release
                                  : ScriptCommand::Kind::Click;
      c.operand = std::string(rest);
    } else if (cmd == "key") {
      size_t sp2 = rest.find_first_of(" \t");
      std::string_view key = rest.substr(0, sp2);
      std::string_view state =
          sp2 == std::string_view::npos ? std::string_view{} : trim(rest.substr(sp2));
      // Also catches a bare "key", whose name is empty.
      if (!isPlainName(key, /*dashAllowed=*/false))
        return fail(
            "key: expected a key name (letters, digits, '_') and down or up, as in "
            "'key SPACE down'");
      // The state is all that follows the key name, so "key A down now" is refused.
      if (state != "down" && state != "up")
        return fail("key " + std::string(key) + ": expected down or up after the key name");
      c.kind = ScriptCommand::Kind::Key;
      c.operand = std::string(key);
      c.down = state == "down";
    } else if (cmd == "dump" || cmd == "quit") {
      if (!rest.empty()) return fail(std::string(cmd) + ": takes no operand");
      c.kind = cmd == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Quit;
    } else if (cmd == "screenshot") {
      if (!endsWithPng(rest)) return fail("screenshot: expected a file name ending in .png");
      c.kind = ScriptCommand::Kind::Screenshot;
      c.operand = std::string(rest);
    } else {
      return fail("unknown command '" + std::string(cmd) +
                  "' (known: frames, seconds, fps, press, release, click, key, dump, "
                  "screenshot, quit)");
    }
    r.commands.push_back(std::move(c));
  }
  // A script with only blank lines and comments succeeds with no commands, and the run then ends
  // without a frame.
  return r;
}

ScriptResult loadScript(const std::string& path, int fps) {
  std::error_code ec;
  // Opening a folder as a stream can succeed on Linux and fail only on reading, so it is tested
  // first. A missing path gives false here and gets its reason from the open below.
  if (std::filesystem::is_directory(path, ec)) {
    ScriptResult r;
    r.error = path + ": cannot be read (it is a folder)";
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ScriptResult r;
    r.error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // An empty file sets the fail bit on ss, not on in, so it passes as an empty script; only a real
  // read error stops here.
  if (in.bad()) {
    ScriptResult r;
    r.error = path + ": cannot be read";
    return r;
  }
  // The temporary string lives until parseScript returns, and the commands hold copies of their
  // operands, so no view outlasts it.
  return parseScript(ss.str(), path, fps);
}

}  // namespace rf::engine
