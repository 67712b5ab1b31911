#include "engine/app/app.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/app/key_bindings.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_module.h"
#include "engine/core/content_files.h"
#include "engine/physics/physics_system.h"
#include "engine/render/quality_setting.h"
#include "engine/render/render_module.h"
#include "engine/store/data_dir.h"
#include "engine/store/sqlite_store.h"

namespace rf::engine {

namespace {

bool holdsSynthesizedSounds(const std::filesystem::path& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".wav") return true;
  return false;
}

}  // namespace

App::App() = default;

App::~App() { shutdown(!down_); }

void App::start(const Settings& s, std::unique_ptr<Frontend> frontend) {
  frontend_ = std::move(frontend);
  setAssetsDir(s.assetsDir);
  registerUiComponents();
  registerRenderComponents();
  registerAudioComponents();
  registerPhysicsComponents();
  registerAnimationComponents();
  if (s.registerTypes) s.registerTypes();
#ifdef RAGFLIP_SOUNDS_DIR
  // The clips the build synthesized; only a front end with a sound device opens them. An
  // installed game carries its own in its assets' sounds/, where the source tree has none.
  if (!holdsSynthesizedSounds(assetsDir() / "sounds")) setGeneratedSoundsDir(RAGFLIP_SOUNDS_DIR);
#endif

  // Everything the command line and the small content files can get wrong is found before the
  // save file is touched, so a refused run leaves nothing behind.
  world_.loadBuildOrder(s.scene);
  const StartScene startScene = findStartScene(s.scene);
  HostConfig hostConfig = HostConfig::load();
  keyBindings().clear();
  keyBindings().load();

  const std::filesystem::path dataDir =
      s.dataDir.empty() ? defaultDataDir() : std::filesystem::path(s.dataDir);
  StoreOpenResult opened = openSettingsStore(dataDir);
  // A second game on one save folder would undo the first one's progress with its own: it stops
  // before anything else starts, as for a folder the command line cannot have.
  if (opened.outcome == StoreOpenResult::Outcome::inUse) throw BadArgument(opened.notice);
  runtime_.runtime().startupNotice = opened.notice;
  runtime_.runtime().dataDir = dataDir;
  if (!opened.notice.empty()) std::fprintf(stderr, "ragflip: %s\n", opened.notice.c_str());
  store_ = std::move(opened.store);
  applyStoredQuality(*store_);

  random_ = std::make_unique<SplitMixRandom>(s.seed);
  Screen* screen = &frontend_->screen();
  host_ = std::make_unique<DesktopHost>(
      std::move(hostConfig),
      [this](std::string object, std::string method, std::string value) {
        world_.postMessage(std::move(object), std::move(method), std::move(value));
      },
      [screen](std::string_view url) { return screen->openUrl(url); });
  games_ = std::make_unique<LocalGamesService>(dataDir);
  video_ = std::make_unique<FrameVideoExport>(dataDir);
  video_->setCanDraw(frontend_->canDrawOffscreen());
  video_->setFrameSize(screen->width(), screen->height());

  setActiveWorld(&world_);
  previous_ = installServices(
      {store_.get(), random_.get(), screen, host_.get(), games_.get(), video_.get()});
  installed_ = true;
  installUiInput(&ui_);
  keyBindings().attach(&ui_);
  if (AudioBackend* sound = frontend_->audio()) installAudioBackend(sound);

  // Physics before animation: the frame runs physicsStep in the fixed steps and animate after
  // update either way, but each system must be added exactly once.
  physics_ = createPhysicsSystem(world_);
  animation_ = createAnimationSystem();
  world_.addSystem(physics_.get());
  world_.addSystem(animation_.get());
  world_.addSystem(&renderSceneSystem());
  world_.onSceneSwitched = [this] {
    store_->checkpoint();
    keyBindings().dropFocus();
    keyBindings().cancelCapture();  // its listener belonged to the scene that went
  };
  if (startScene.buildIndex >= 0)
    world_.loadSceneNow(startScene.buildIndex);
  else
    world_.loadSceneFile(startScene.name, startScene.file, -1);
}

App::StartScene App::findStartScene(const std::string& scene) const {
  if (scene.empty()) {
    if (world_.sceneCount() == 0)
      throw ContentError(ContentErrorKind::MissingKey, "scenes/build.json", "/scenes",
                         "the build order lists no scene");
    return {0, world_.buildOrder()[0].name, world_.buildOrder()[0].file};
  }
  if (int i = world_.sceneIndex(scene); i >= 0)
    return {i, scene, world_.buildOrder()[static_cast<size_t>(i)].file};
  // Scenes outside the build order (test and demo scenes) start by file.
  const std::string file = "scenes/" + scene + ".json";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(assetsDir() / file, ec))
    throw BadArgument("--scene " + scene + ": no scene of that name in scenes/build.json, and no " +
                      file);
  return {-1, scene, file};
}

bool App::frame() {
  const double dt = frontend_->waitFrame();
  if (!frontend_->pumpEvents(world_)) return false;
  games_->poll();
  world_.runFrame(dt);
  // A page the frame hid or showed has moved the focus before it is drawn.
  keyBindings().refreshFocus();
  frontend_->render(world_);
  if (video_->pendingFrame()) {
    int w = 0, h = 0;
    if (frontend_->drawOffscreen(world_, videoFrame_, w, h)) video_->deliverFrame(videoFrame_.data(), w, h);
  }
  video_->setFrameSize(frontend_->screen().width(), frontend_->screen().height());
  return !frontend_->screen().quitRequested();
}

void App::shutdown(bool orderly) {
  if (down_) return;
  down_ = true;
  keyBindings().releaseAll();
  if (orderly && installed_) {
    // onDisable and onDestroy of the scene still see every service.
    try {
      world_.clearScene();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ragflip: while closing the scene: %s\n", e.what());
    }
  }
  if (store_) store_->checkpoint();
  // An export the run did not finish leaves no file.
  if (video_) video_->cancel();
  keyBindings().attach(nullptr);
  installUiInput(nullptr);
  // The sources still playing read as stopped from here on; the device may go with the front end.
  installAudioBackend(nullptr);
  world_.removeSystem(&renderSceneSystem());
  world_.removeSystem(animation_.get());
  world_.removeSystem(physics_.get());
  world_.onSceneSwitched = nullptr;
  if (installed_) installServices(previous_);
  installed_ = false;
  setActiveWorld(nullptr);
}

}  // namespace rf::engine
