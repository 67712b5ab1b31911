// The front end of the page: the canvas through SDL2's emscripten driver on WebGL2 (OpenGL ES
// 3.0), the GL renderer, our mixer's sound through the page's audio context, and the desktop's
// input handling (mouse, several fingers, keys through the key bindings, letting go of
// everything when the page loses focus).
//
// The canvas is sized by the page's style sheet to fill the window; SDL follows its size and the
// device's pixel ratio, so the screen the game measures is the canvas in device pixels.
//
// The browser runs the frames, one per animation frame of the page (engine/web/page/
// page_runner.cpp), so the page stays alive and frames follow the display. A hidden page gets no
// animation frames, and the game waits.
//
// In this build createDesktopFrontend makes this front end. Under node, where there is no page,
// it returns nullptr and the game runs headless.

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/app/desktop/desktop_frontend.h"
#include "engine/app/desktop/sdl_window_frontend.h"
#include "engine/app/url_open.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_renderer.h"

namespace rf::engine {

namespace {

EM_JS(int, rfHasPage, (), { return typeof document != 'undefined' ? 1 : 0; });

// Tells the page the first frame is drawn (the loading screen goes; tests wait for it).
EM_JS(void, rfFirstFrameDrawn, (), {
  if (typeof Module != 'undefined' && Module['onFirstFrame']) Module['onFirstFrame']();
});

class PageFrontend final : public SdlWindowFrontend {
 public:
  PageFrontend(SDL_Window* window, SDL_GLContext context, std::unique_ptr<gl::Renderer> renderer,
               bool realTime)
      : SdlWindowFrontend(window, context, std::move(renderer), realTime, [] {}) {}

  void render(WorldImpl& world) override {
    draw(world);
    SDL_GL_SwapWindow(window_);
    if (!firstFrameDrawn_) {
      firstFrameDrawn_ = true;
      rfFirstFrameDrawn();
    }
  }

  bool screenshot(WorldImpl& /*world*/, const std::string& pngPath) override {
    std::fprintf(stderr, "screenshot %s: not in the page (the browser takes pictures)\n",
                 pngPath.c_str());
    return false;
  }

  double waitFrame() override {
    // The browser paces the frames (engine/web/page/page_runner.cpp): no waiting here.
    const double now = emscripten_get_now() / 1000.0;
    const double dt = last_ > 0 ? now - last_ : 1.0 / 60;
    last_ = now;
    if (!realTime_) return fixedFrame_;
    // A hidden page gets no frames: the time it was away is not one giant step.
    return std::clamp(dt, 0.0, 0.25);
  }

 private:
  bool firstFrameDrawn_ = false;
  double last_ = 0;  // seconds, the page's clock, at the end of the previous wait
};

}  // namespace

std::unique_ptr<Frontend> createDesktopFrontend(const FrontendOptions& options) {
  if (!rfHasPage()) {
    std::fprintf(stderr, "ragflip: no page; running headless\n");
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "ragflip: no canvas (%s); running headless\n", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const int w = std::clamp(options.screenWidth, 1, 16384),
            h = std::clamp(options.screenHeight, 1, 16384);
  SDL_Window* window = SDL_CreateWindow(
      "ragflip", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!window) {
    std::fprintf(stderr, "ragflip: no canvas (%s); running headless\n", SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  SDL_GLContext context = nullptr;
  std::unique_ptr<gl::Renderer> renderer;
  if (!makeContextAndRenderer(window, true, "WebGL2", "", context, renderer)) return nullptr;
  return std::make_unique<PageFrontend>(window, context, std::move(renderer), options.realTime);
}

bool presentBareFrame(Frontend&) { return false; }

DrawnFrame lastDrawnFrame(Frontend&) { return {}; }

}  // namespace rf::engine
