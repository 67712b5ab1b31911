/*
 * Turns the argument list into an Options value or a single error message, in one pass from left
 * to right. Each argument is split at '=', looked up in kOptions, refused if it was given before
 * and paired with its value; a chain of branches then validates and stores it. The first problem
 * returns at once, so the options beside an error may be half filled and must not be used. The one
 * rule that involves two options waits until the pass is over, so their order does not matter.
 */
#include "engine/app/options.h"

#include <charconv>
#include <set>
#include <string_view>

#include "engine/app/text_checks.h"

namespace rf::engine {

namespace {

// Digits only: "+5", " 5", "5x" and "0x10" are refused rather than read as something the player
// did not mean.
template <class N>
bool parseWhole(std::string_view s, N& out) {
  // 18446744073709551615, the largest uint64_t, has 20 digits, so no value in range is cut off; a
  // number padded with zeros beyond that length is refused.
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // A number too large for N comes back as an error in ec instead of wrapping: "99999999999" fails
  // for an int but fits a long long.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

struct OptionSpec {
  std::string_view name;
  bool takesValue;
};

// takesValue decides whether the argument that follows is consumed. A name added here also needs a
// branch in parseOptions, or it is accepted and then ignored.
constexpr OptionSpec kOptions[] = {
    {"--headless", false},  {"--assets", true}, {"--data-dir", true}, {"--seed", true},
    {"--screen", true},     {"--scene", true},  {"--frames", true},   {"--script", true},
    {"--screenshot", true}, {"--fps", true},    {"--help", false},
};

}  // namespace

OptionsResult parseOptions(const std::vector<std::string>& args) {
  OptionsResult r;
  Options& o = r.options;
  // Holds the names from kOptions, which are literals, so the views stay valid whatever happens to
  // the argument strings.
  std::set<std::string_view> seen;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string_view name = arg;
    std::optional<std::string> inlineValue;
    // Only the first '=' splits, so "--script=a=b.txt" has the value "a=b.txt". Arguments without
    // the leading "--" are left whole, which makes "-h=1" an unknown option.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string_view::npos) {
      inlineValue = std::string(name.substr(eq + 1));
      name = name.substr(0, eq);
    }
    // Done before the lookup, so "-h --help" counts as one option given twice.
    if (name == "-h") name = "--help";

    const OptionSpec* option = nullptr;
    for (const OptionSpec& s : kOptions)
      if (s.name == name) option = &s;
    if (!option) {
      r.error = arg.rfind("-", 0) == 0 ? arg + ": unknown option"
                                       : arg + ": unexpected argument (options start with --)";
      return r;
    }
    if (!seen.insert(option->name).second) {
      r.error = std::string(name) + ": given more than once";
      return r;
    }

    std::string value;
    if (option->takesValue) {
      if (inlineValue) {
        // A following argument that starts with "--" is taken for the next option, so "--seed
        // --headless" reports a missing value. Such a value can still be given inline, as in
        // "--data-dir=--odd". The increment keeps the loop from reading the value again as an
        // option.
        value = *inlineValue;
      } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        value = args[++i];
      } else {
        r.error = std::string(name) + ": missing value";
        return r;
      }
      // Reached by "--seed=" and by an empty argument after the name.
      if (value.empty()) {
        r.error = std::string(name) + ": missing value";
        return r;
      }
    } else if (inlineValue) {
      r.error = arg + ": takes no value";
      return r;
    }
    const std::string shown = std::string(name) + " " + value;

    if (name == "--headless") {
      o.headless = true;
    } else if (name == "--help") {
      o.help = true;
    } else if (name == "--assets") {
      o.assetsDir = value;
    } else if (name == "--data-dir") {
      o.dataDir = value;
    } else if (name == "--seed") {
      uint64_t seed = 0;
      if (!parseWhole(value, seed)) {
        r.error = shown + ": the seed must be a whole number from 0 to 18446744073709551615";
        return r;
      }
      o.seed = seed;
    } else if (name == "--screen") {
      size_t x = value.find_first_of("xX");
      int w = 0, h = 0;
      // The test for a missing 'x' must come first: npos + 1 wraps to 0, so "1300" would otherwise
      // be read as 1300x1300. For "1300x" the second part is empty and parseWhole refuses it;
      // "1x2x3" fails because "2x3" is not all digits.
      if (x == std::string::npos || !parseWhole(std::string_view(value).substr(0, x), w) ||
          !parseWhole(std::string_view(value).substr(x + 1), h)) {
        r.error = shown + ": expected WIDTHxHEIGHT in pixels, as in 1300x720";
        return r;
      }
      if (w <= 0 || h <= 0 || w > kMaxScreenSide || h > kMaxScreenSide) {
        r.error = shown + ": width and height must each be from 1 to " +
                  std::to_string(kMaxScreenSide) + " pixels";
        return r;
      }
      o.screenWidth = w;
      o.screenHeight = h;
      // The numbers alone cannot show this, since "--screen 1600x900" stores the same size as the
      // default.
      o.screenGiven = true;
    } else if (name == "--scene") {
      if (!isPlainName(value, /*dashAllowed=*/true)) {
        r.error = shown + ": a scene name is letters, digits, '_' and '-' (as in level0)";
        return r;
      }
      o.scene = value;
    } else if (name == "--frames") {
      long long n = 0;
      // Only the upper bound needs a test, as parseWhole accepts no sign. Zero is valid and still
      // counts as given, because frames then holds a value.
      if (!parseWhole(value, n) || n > kMaxFrames) {
        r.error = shown + ": the frame count must be a whole number from 0 to " +
                  std::to_string(kMaxFrames);
        return r;
      }
      o.frames = n;
    } else if (name == "--fps") {
      long long n = 0;
      if (!parseWhole(value, n) || n < kMinFps || n > kMaxFps) {
        r.error = shown + ": the frame rate must be a whole number from " +
                  std::to_string(kMinFps) + " to " + std::to_string(kMaxFps);
        return r;
      }
      o.fps = static_cast<int>(n);
    } else if (name == "--script") {
      o.scriptFile = value;
    } else if (name == "--screenshot") {
      // Checked now because the picture is written only when the run ends, too late to report a
      // bad name.
      if (!endsWithPng(value)) {
        r.error = shown + ": the screenshot is written as PNG; name a FILE.png";
        return r;
      }
      o.screenshotFile = value;
    }
  }

  // With --help the clash is not reported, so the help text is still shown. The test is for
  // presence, not value: "--frames 0" clashes with a script too.
  if (!r.options.help && o.frames && !o.scriptFile.empty()) {
    // Either the frame count or the script decides when the run ends; both at once would leave
    // one of them silently ignored.
    r.error = "--frames and --script: give one or the other (a script counts its own frames)";
  }
  return r;
}

// The defaults and the 1 to 1000 range are typed out in this text, so they have to be changed
// together with Options, kMinFps and kMaxFps.
std::string usageText() {
  return R"(usage: ragflip [options]

Plays ragflip in a window, or without one with --headless.

  --headless          no window and no sound device
  --assets DIR        the game's assets folder (default: PREFIX/share/ragflip of
                      an installed game, else the source tree's assets/)
  --data-dir DIR      where the save file lives (default $XDG_DATA_HOME/ragflip,
                      else ~/.local/share/ragflip)
  --seed N            seed of every random draw (default: from the clock)
  --screen WxH        the screen size the game measures (default 1600x900)
  --scene NAME        start in that scene instead of the menu
  --frames N          run N frames of 1/60 s (1/fps s with --fps) as fast as
                      possible, then exit
  --fps N             frames of 1/N s: the pace of a played game, the frame length
                      of --frames and scripts (1 to 1000)
  --script FILE       run a script of commands, one a line, then exit:
                        frames N | seconds S | fps N | press NAME | release NAME |
                        click NAME | key KEY down|up | dump |
                        screenshot FILE.png | quit
  --screenshot FILE.png
                      write the last frame as a PNG when the run ends
  --help              this text

Bad arguments or content end the run with a message and exit code 2.
)";
}

}  // namespace rf::engine
