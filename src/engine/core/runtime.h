#pragma once
// The engine runtime: every service, registry and cache of one run in one object, so that a run
// starts from nothing and leaves nothing behind. The app creates and installs one for the
// program (App owns it); each test gets a fresh one; benchmarks make one per start. Everything
// the platform headers hand out (world(), time(), settings(), screen(), uiInput(),
// renderSettings(), qualityLevel(), startupNotice(), the component types, the content cache and
// the assets) is read from the installed runtime. The game never sees this header.
//
// Lifetime: a runtime outlives every world that runs on it, since components give back their
// sound channels and physics bodies as they are freed. Installing one does not hand it over;
// RuntimeScope owns one and keeps it installed while it lives.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/content_files.h"
#include "engine/core/services.h"
#include "platform/content.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rf::engine {

class AnimatorPlayback;
class AudioBackend;
class KeyBindings;
class PhysicsWorld;
class SilentAudioBackend;
class UiSystem;
class WorldImpl;

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- the world and the platform services (not owned) -------------------------------------------
  WorldImpl* world = nullptr;  // the one world() and time() hand out
  Services services;
  // What the save file had to say at start-up; empty when it opened normally.
  std::string startupNotice;
  // The folder the save lives in (the game's own files go beside it); empty: none, nothing of
  // the game's own files is kept.
  std::filesystem::path dataDir;

  // --- registries --------------------------------------------------------------------------------
  struct ComponentType {
    ComponentFactory factory;
    ComponentOrigin origin = ComponentOrigin::Game;
  };
  std::map<std::string, ComponentType, std::less<>> componentTypes;
  std::vector<std::pair<std::string, std::function<void(Fields&)>>> stateSections;

  // --- content -----------------------------------------------------------------------------------
  std::filesystem::path assetsDir = "assets";
  std::map<std::string, nlohmann::ordered_json, std::less<>> contentCache;  // parsed files
  ContentLimits contentLimits;
  struct AssetLibrary {
    std::map<std::pair<int, std::string>, std::unique_ptr<Asset>, std::less<>> assets;
    std::map<int, AssetResolver> resolvers;  // by AssetKind
  } assets;

  // --- input -------------------------------------------------------------------------------------
  std::unique_ptr<KeyBindings> keyBindings;
  UiInput* uiInput = nullptr;           // what the front end installed; nullptr: builtInUi
  std::unique_ptr<UiSystem> builtInUi;  // touch routing when no front end installed its own

  // --- sound -------------------------------------------------------------------------------------
  struct Audio {
    AudioBackend* backend = nullptr;  // nullptr: `silent`
    std::unique_ptr<SilentAudioBackend> silent;
    uint32_t generation = 1;          // bumped on each install, so old channels read as stopped
    std::filesystem::path soundsDir;  // generated WAV files; empty: the assets' sounds/
  } audio;

  // --- rendering ---------------------------------------------------------------------------------
  RenderSettings renderSettings;
  int qualityLevel = 2;  // 0..2

  // --- animation -------------------------------------------------------------------------------
  // Each world's animators in creation order; a world's entry exists only while it has some.
  std::unordered_map<const World*, std::vector<AnimatorPlayback*>> animationPasses;

  // --- physics -----------------------------------------------------------------------------------
  std::unordered_map<const World*, PhysicsWorld*> physicsWorlds;
};

namespace detail {
extern Runtime* installed;
[[noreturn]] void noRuntimeInstalled();
}  // namespace detail

// Makes `r` the runtime every accessor reads (nullptr: none); returns the one installed before.
Runtime* installRuntime(Runtime* r);
// The installed runtime, or nullptr; for teardown paths that must not throw.
inline Runtime* installedRuntime() { return detail::installed; }
// The installed runtime; throws std::logic_error when none is.
inline Runtime& runtime() {
  if (!detail::installed) [[unlikely]]
    detail::noRuntimeInstalled();
  return *detail::installed;
}

// A fresh runtime, installed for as long as this lives; the previous one comes back after.
// Scopes nest and end in the reverse order of their start.
class RuntimeScope {
 public:
  RuntimeScope() : previous_(installRuntime(&runtime_)) {}
  ~RuntimeScope() { installRuntime(previous_); }
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;
  Runtime& runtime() { return runtime_; }

 private:
  Runtime runtime_;
  Runtime* previous_;
};

}  // namespace rf::engine
