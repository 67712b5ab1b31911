#pragma once
// What the desktop's window and the page's canvas share as front ends: an SDL window with its GL
// context and our renderer, the screen measured from the window, our mixer's sound, and the
// desktop's input handling. Each front end adds how it paces frames and what else its place
// offers (pictures, fullscreen, offscreen drawing).

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/desktop/desktop_input.h"
#include "engine/app/desktop/window_screen.h"
#include "engine/app/frontend.h"
#include "engine/app/key_bindings.h"
#include "engine/audio/mixer/mixer_backend.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_renderer.h"

namespace rf::engine {

class SdlWindowFrontend : public Frontend {
 public:
  // Takes the window, its context and the renderer; `toggleFullScreen` is what the input's
  // fullscreen key does.
  SdlWindowFrontend(SDL_Window* window, SDL_GLContext context,
                    std::unique_ptr<gl::Renderer> renderer, bool realTime,
                    std::function<void()> toggleFullScreen)
      : window_(window),
        context_(context),
        renderer_(std::move(renderer)),
        screen_(window),
        realTime_(realTime),
        input_([this] { return windowSize(); }, std::move(toggleFullScreen)) {
    mixer_ = MixerAudioBackend::open();
  }

  ~SdlWindowFrontend() override {
    mixer_.reset();
    input_.closePads();
    renderer_.reset();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  Screen& screen() override { return screen_; }
  AudioBackend* audio() override { return mixer_.get(); }

  bool pumpEvents(WorldImpl& world) override {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) open = input_.handle(e, world) && open;
    return open;
  }

  void setFrameRate(int fps) override {
    fixedFrame_ = 1.0 / fps;
    screen_.setTargetFrameRate(fps);
  }

  void scriptKey(WorldImpl& world, const std::string& key, bool down) override {
    keyBindings().scriptKey(world, key, down);
  }

 protected:
  // The window's and the render target's sizes now.
  gl::FrameSize frameSize() const {
    gl::FrameSize size;
    size.windowWidth = screen_.width();
    size.windowHeight = screen_.height();
    size.renderWidth = screen_.renderWidth();
    size.renderHeight = screen_.renderHeight();
    return size;
  }

  void draw(WorldImpl& world) {
    renderer_->setFocusRing(keyBindings().focusRect());
    renderer_->drawFrame(world, frameSize());
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  std::unique_ptr<gl::Renderer> renderer_;
  WindowScreen screen_;
  std::unique_ptr<MixerAudioBackend> mixer_;
  bool realTime_;
  double fixedFrame_ = 1.0 / 60;  // seconds of a frame that does not follow real time

 private:
  Vec2 windowSize() const {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }

  DesktopInput input_;
};

// Makes `window`'s GL context and our renderer on it. On failure everything made so far is let
// go, the window destroyed and SDL shut down, and "ragflip: no CONTEXTNAME (reason)SUFFIX" or
// the renderer's reason followed by SUFFIX is printed; false then.
inline bool makeContextAndRenderer(SDL_Window* window, bool gles, const char* contextName,
                                   const char* suffix, SDL_GLContext& context,
                                   std::unique_ptr<gl::Renderer>& renderer) {
  context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "ragflip: no %s (%s)%s\n", contextName, SDL_GetError(), suffix);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return false;
  }
  std::fprintf(stderr, "ragflip: %s on %s\n",
               reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  try {
    renderer = std::make_unique<gl::Renderer>(gles);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ragflip: %s%s\n", e.what(), suffix);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return false;
  }
  return true;
}

}  // namespace rf::engine
