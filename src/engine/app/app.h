#pragma once
// The running program: the runtime, the platform services, the world, the interface and the
// front end, set up in the order start-up needs them and torn down in reverse. runMain drives
// it from the command line; benchmarks and tests build one directly.
//
// An App owns a fresh runtime (engine/core/runtime.h), installed from its construction to its
// destruction: nothing registered, cached or installed before it reaches its run, and nothing
// of its run outlives it.
//
// Start-up: assets folder -> engine component types, then the game's -> save file (its notice
// on stderr and kept for rf::startupNotice()) -> random numbers, screen, host, games service ->
// interface and key bindings -> build order -> start scene. The store is checkpointed after
// every scene load and at shutdown, never in the middle of play.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/app/desktop_host.h"
#include "engine/app/frontend.h"
#include "engine/app/local_games_service.h"
#include "engine/app/options.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/services.h"
#include "engine/core/world_impl.h"
#include "engine/ui/ui_system.h"
#include "engine/video/frame_video_export.h"

namespace rf::engine {

// A start-up choice the command line made that the content cannot honour (--scene NAME with no
// such scene): reported like a bad argument.
struct BadArgument : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class App {
 public:
  struct Settings {
    std::string assetsDir;  // must exist
    std::string dataDir;    // empty: defaultDataDir()
    uint64_t seed = 1;
    std::string scene;  // empty: build index 0
    // Registers the game's component types and state sections, after the engine's.
    std::function<void()> registerTypes;
  };

  App();
  ~App();
  App(const App&) = delete;

  // Sets everything up and loads the start scene. Throws ContentError for bad content (the
  // world is then empty) and BadArgument for a --scene that names no scene.
  void start(const Settings& settings, std::unique_ptr<Frontend> frontend);
  // One frame: wait for its time, input, games-service answers, the world's frame, drawing.
  // False once the front end reports the window closed.
  bool frame();
  // Checkpoints the store; with `orderly`, the scene is taken down with its callbacks first (not
  // after an error, when the world may be half way through a frame).
  void shutdown(bool orderly = true);

  WorldImpl& world() { return world_; }
  Frontend& frontend() { return *frontend_; }
  UiSystem& ui() { return ui_; }
  SettingsStore& store() { return *store_; }
  LocalGamesService& games() { return *games_; }

 private:
  struct StartScene {
    int buildIndex;  // -1: a scene outside the build order
    std::string name, file;
  };
  StartScene findStartScene(const std::string& scene) const;

  RuntimeScope runtime_;  // first in, last out: everything below runs on it
  WorldImpl world_;
  std::unique_ptr<WorldSystem> physics_;
  std::unique_ptr<WorldSystem> animation_;
  UiSystem ui_;
  std::unique_ptr<Frontend> frontend_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SplitMixRandom> random_;
  std::unique_ptr<DesktopHost> host_;
  std::unique_ptr<LocalGamesService> games_;
  std::unique_ptr<FrameVideoExport> video_;
  std::vector<uint8_t> videoFrame_;  // the offscreen picture, kept between frames
  Services previous_;
  bool installed_ = false;
  bool down_ = false;
};

}  // namespace rf::engine
