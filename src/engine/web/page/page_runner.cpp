// The page's runMain (linked into the page in place of engine/app/runner.cpp): the browser drives
// the frames. main() sets the game up and returns; every animation frame of the page then runs
// one frame of the game, so the page never blocks. A run that ends (a content error, a closed
// game) tells the page, which shows the located message as the desktop prints it.
//
// The page's command line comes from its address (index.html): --data-dir for the save folder,
// and --scene, --seed, --fps for tests. --frames and --script belong to the node build.
//
// For the page's tests (tests/web/), two calls the page exposes as ragflipPage.dump() and
// ragflipPage.where(name): the state dump of scripts (engine/app/dump.h), and where an object's
// rectangle has its centre on the screen, so that a test touches a button where a player would.

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/dump.h"
#include "engine/app/options.h"
#include "engine/app/runner.h"
#include "engine/ui/ui_layout.h"
#include "platform/content.h"

namespace rf::engine {

namespace {

EM_JS(void, rfPageStopped, (int code, const char* message), {
  if (typeof Module != 'undefined' && Module['onGameStopped'])
    Module['onGameStopped'](code, UTF8ToString(message));
});

std::unique_ptr<App> gApp;
double gLastFrame = 0;  // ms on the page's clock

void stop(int code, const std::string& message) {
  emscripten_cancel_main_loop();
  if (!message.empty()) std::fprintf(stderr, "ragflip: %s\n", message.c_str());
  rfPageStopped(code, message.c_str());
}

void pageFrame() {
  App& app = *gApp;
  // Below the display's rate, a frame is skipped until its time has come.
  const int fps = app.frontend().screen().targetFrameRate();
  const double now = emscripten_get_now();
  if (fps > 0 && gLastFrame > 0 && now - gLastFrame < 900.0 / fps) return;
  gLastFrame = now;
  try {
    if (!app.frame()) {
      app.shutdown();
      gApp.reset();
      stop(0, "");
    }
  } catch (const ContentError& e) {
    app.shutdown(false);
    stop(2, e.what());
  } catch (const std::exception& e) {
    app.shutdown(false);
    stop(1, std::string("internal error: ") + e.what());
  }
}

}  // namespace

extern "C" {

// The dump as one JSON text; "null" before the game runs. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* rfPageDump() {
  static std::string text;
  text = gApp ? dumpState(gApp->world())
                    .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              : "null";
  return text.c_str();
}

// "X Y WIDTH HEIGHT": the centre of the named object's rectangle in screen units (y down) and
// the screen's size in them; empty for an object that is not there or has no rectangle.
EMSCRIPTEN_KEEPALIVE const char* rfPageWhere(const char* name) {
  static std::string text;
  text.clear();
  if (!gApp) return text.c_str();
  Ref<Object> o = gApp->world().findIncludingInactive(name);
  const RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
  if (!rt) return text.c_str();
  const auto c = screenCorners(*rt);
  const Vec2 at = (c[0] + c[2]) * 0.5f, size = currentScreenSize();
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.1f %.1f %.1f %.1f", at.x, at.y, size.x, size.y);
  text = buffer;
  return text.c_str();
}

}  // extern "C"

int runMain(int argc, char** argv, const char* defaultAssetsDir, void (*registerGameTypes)()) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  OptionsResult parsed = parseOptions(args);
  if (!parsed.ok()) {
    stop(2, parsed.error);
    return 2;
  }
  const Options& o = parsed.options;
  App::Settings settings;
  settings.assetsDir = o.assetsDir.empty() ? defaultAssetsDir : o.assetsDir;
  settings.dataDir = o.dataDir;
  settings.registerTypes = registerGameTypes;
  settings.scene = o.scene;
  settings.seed = o.seed
                      ? *o.seed
                      : static_cast<uint64_t>(
                            std::chrono::high_resolution_clock::now().time_since_epoch().count());
  FrontendOptions fo;
  fo.screenWidth = o.screenWidth;
  fo.screenHeight = o.screenHeight;
  fo.screenGiven = o.screenGiven;
  fo.assetsDir = settings.assetsDir;
  fo.realTime = true;
  std::unique_ptr<Frontend> frontend = createDesktopFrontend(fo);
  if (!frontend) {
    stop(1, "this page cannot draw: WebGL 2 is not available");
    return 1;
  }
  gApp = std::make_unique<App>();
  try {
    gApp->start(settings, std::move(frontend));
    if (o.fps) gApp->frontend().setFrameRate(*o.fps);
  } catch (const ContentError& e) {
    gApp->shutdown(false);
    stop(2, e.what());
    return 2;
  } catch (const BadArgument& e) {
    gApp->shutdown(false);
    stop(2, e.what());
    return 2;
  } catch (const std::exception& e) {
    gApp->shutdown(false);
    stop(1, std::string("internal error: ") + e.what());
    return 1;
  }
  // The page's animation frames from now on; main returns and the page lives on.
  emscripten_set_main_loop(pageFrame, 0, 0);
  return 0;
}

}  // namespace rf::engine
