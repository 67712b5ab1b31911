/*
 * Takes the program from its command line to its exit code. runMain settles the options, the
 * assets folder, the script and the seed first, so that bad input ends the run before a frontend
 * exists. It then starts the App and drives it frame by frame in one of three ways: a fixed count,
 * a script, or until a frame reports the end. All three watch gStop, which the signal handler
 * sets, and then go through the same screenshot and shutdown steps. Exceptions thrown along the
 * way become exit codes at the bottom.
 */
#include "engine/app/runner.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/dump.h"
#include "engine/app/install_layout.h"
#include "engine/app/options.h"
#include "engine/app/script.h"
#include "platform/content.h"

namespace rf::engine {

namespace {

// The type the standard lets a signal handler write. The handler does nothing but set it, as
// printing or shutting down is not allowed there; the loops notice it between frames.
volatile std::sig_atomic_t gStop = 0;

extern "C" void onStopSignal(int) { gStop = 1; }

// Asks the run to end at the next frame boundary on SIGINT and SIGTERM, so the store is
// checkpointed on the way out; restores the previous handlers when done.
class StopSignals {
 public:
  // Clearing the flag first keeps a stop from an earlier run in the same process from ending this
  // one.
  StopSignals() {
    gStop = 0;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
    // A closed pipe on stdout (dump | head) must not kill the run before the store is folded.
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, &oldPipe_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGPIPE, &oldPipe_, nullptr);
  }

 private:
  struct sigaction oldInt_ {
  }, oldTerm_{}, oldPipe_{};
};

// Returns the exit code for bad input, so a caller can report and leave in one statement.
int badInput(const std::string& message) {
  std::fprintf(stderr, "ragflip: %s\n", message.c_str());
  return 2;
}

// An indent of -1 keeps the state on one line, and the flush lets a program reading the pipe see
// each dump as soon as its command has run.
void printDump(WorldImpl& world) {
  // Labels may hold text that is not valid UTF-8; it is replaced rather than ending the run.
  std::cout << dumpState(world).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n'
            << std::flush;
}

// Runs the script's commands until the end, quit, a closed window or a stop signal.
void runScript(App& app, const std::vector<ScriptCommand>& commands, const std::string& file) {
  WorldImpl& world = app.world();
  // Entries stay after a release, so a name keeps its id: press A gets 1, press B gets 2, and
  // pressing A again after its release gets 1 once more.
  std::map<std::string, int, std::less<>> fingers;  // object name -> pointer id of its finger
  int nextFinger = 1;
  auto warn = [&](const ScriptCommand& c, const std::string& what) {
    std::fprintf(stderr, "%s: line %d: %s\n", file.c_str(), c.line, what.c_str());
  };

  for (const ScriptCommand& c : commands) {
    if (gStop) return;
    switch (c.kind) {
      case ScriptCommand::Kind::Frames:
        // Commands written as "seconds" arrive here too, already turned into frames. When frame()
        // returns false the whole script ends, not just this command.
        for (long long i = 0; i < c.frames; ++i)
          if (gStop || !app.frame()) return;
        break;
      case ScriptCommand::Kind::Press:
      case ScriptCommand::Kind::Click: {
        // Inactive objects are found as well, so the warning can tell a hidden object from a
        // misspelt name. Neither case stops the script.
        Object* o = world.findIncludingInactive(c.operand);
        if (!o) {
          warn(c, "no object named " + c.operand + "; the finger touches nothing");
          break;
        }
        bool reached;
        if (c.kind == ScriptCommand::Kind::Click) {
          reached = app.ui().click(*o);
        } else {
          // try_emplace leaves an existing entry alone, so the counter moves on only when a name
          // is new.
          auto [it, fresh] = fingers.try_emplace(c.operand, nextFinger);
          if (fresh) ++nextFinger;
          reached = app.ui().press(*o, it->second);
        }
        if (!reached)
          warn(c, c.operand +
                      " did not take the touch (hidden, inactive, covered or not a "
                      "widget)");
        break;
      }
      case ScriptCommand::Kind::Release: {
        auto it = fingers.find(c.operand);
        // The map remembers names whose finger is already up, so isDown has to be asked too; a
        // second release in a row warns. The object is not looked up again, only the id recorded
        // at the press.
        if (it == fingers.end() || !app.ui().isDown(it->second)) {
          warn(c, "no finger is down on " + c.operand);
          break;
        }
        app.ui().release(it->second);
        break;
      }
      case ScriptCommand::Kind::Fps:
        // For this command the frames field holds the rate, which parseScript has limited to 1 to
        // 1000, so the cast loses nothing.
        app.frontend().setFrameRate(static_cast<int>(c.frames));
        break;
      case ScriptCommand::Kind::Key:
        app.frontend().scriptKey(world, c.operand, c.down);
        break;
      case ScriptCommand::Kind::Dump:
        printDump(world);
        break;
      case ScriptCommand::Kind::Screenshot:
        app.frontend().screenshot(world, c.operand);
        break;
      case ScriptCommand::Kind::Quit:
        // Ends only the script: runMain still writes the --screenshot file and shuts down as
        // usual.
        return;
    }
  }
}

uint64_t clockSeed() {
  return static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

int runMain(int argc, char** argv, const char* defaultAssetsDir, void (*registerGameTypes)()) {
  // Skips the program name. With argc 0 there is none to skip, and the range stays empty instead
  // of running backwards.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  OptionsResult parsed = parseOptions(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "ragflip: %s\n(ragflip --help lists the options)\n", parsed.error.c_str());
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }

  App::Settings settings;
  // An installed game finds its share/ragflip beside its bin/; a build-tree run, the source's.
  if (!o.assetsDir.empty()) {
    settings.assetsDir = o.assetsDir;
  } else if (std::filesystem::path installed = installedAssetsDir(runningExecutable());
             !installed.empty()) {
    settings.assetsDir = installed.string();
  } else {
    settings.assetsDir = defaultAssetsDir;
  }
  std::error_code ec;
  // The overload with an error code is used because this runs outside the try block below: a path
  // that cannot be examined counts as not a folder instead of throwing.
  if (!std::filesystem::is_directory(settings.assetsDir, ec))
    return badInput((o.assetsDir.empty() ? "the assets folder " + settings.assetsDir
                                         : "--assets " + settings.assetsDir) +
                    ": not a folder");
  ScriptResult script;
  if (!o.scriptFile.empty()) {
    // The script needs the rate the run starts with, the same one set after start(), because its
    // seconds are converted while parsing: "seconds 2" with --fps 30 is 60 frames.
    script = loadScript(o.scriptFile, o.fps.value_or(60));
    if (!script.ok()) return badInput(script.error);
  }
  settings.dataDir = o.dataDir;
  settings.registerTypes = registerGameTypes;
  settings.scene = o.scene;
  if (o.seed) {
    settings.seed = *o.seed;
  } else {
    settings.seed = clockSeed();
    // Goes to stderr so that stdout carries nothing but the dumps.
    std::fprintf(stderr, "ragflip: seed %llu (--seed %llu plays the same draws again)\n",
                 static_cast<unsigned long long>(settings.seed),
                 static_cast<unsigned long long>(settings.seed));
  }

  FrontendOptions fo;
  fo.screenWidth = o.screenWidth;
  fo.screenHeight = o.screenHeight;
  fo.screenGiven = o.screenGiven;
  fo.assetsDir = settings.assetsDir;
  // True only for a played game; a run with a frame count, even 0, or with a script is not real
  // time.
  fo.realTime = !o.frames && o.scriptFile.empty();
  // Caught from before the window opens: a stop that comes while the game starts ends the run
  // as asked too (exit code 0), not by the signal.
  StopSignals signals;
  std::unique_ptr<Frontend> frontend;
  if (!o.headless) frontend = createDesktopFrontend(fo);
  // Serves both --headless and a desktop frontend that came back null. Both pointers and the App
  // are declared after the signal guard, so they are destroyed before the old handlers return.
  if (!frontend) frontend = createHeadlessFrontend(fo);

  App app;
  try {
    app.start(settings, std::move(frontend));
    // Has to follow start(), which hands the frontend to the App. Without --fps the frontend keeps
    // the rate it has.
    if (o.fps) app.frontend().setFrameRate(*o.fps);
    if (o.frames) {
      for (long long i = 0; i < *o.frames && !gStop; ++i)
        if (!app.frame()) break;
    } else if (!o.scriptFile.empty()) {
      runScript(app, script.commands, o.scriptFile);
    } else {
      while (!gStop && app.frame()) {
      }
    }
    int code = 0;
    // Taken before shutdown, while the world is still up. A failure changes the exit code but not
    // the way the run is closed.
    if (!o.screenshotFile.empty() && !app.frontend().screenshot(app.world(), o.screenshotFile))
      code = 1;
    app.shutdown();
    return code;
  } catch (const ContentError& e) {
    app.shutdown(false);
    return badInput(e.what());
  } catch (const BadArgument& e) {
    app.shutdown(false);
    return badInput(e.what());
  } catch (const std::exception& e) {
    app.shutdown(false);
    // Whatever is neither bad content nor a bad argument ends here, with 1 instead of 2.
    std::fprintf(stderr, "ragflip: internal error: %s\n", e.what());
    return 1;
  }
}

}  // namespace rf::engine
