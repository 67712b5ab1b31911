#include "engine/app/desktop/desktop_frontend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/app/desktop/sdl_window_frontend.h"
#include "engine/app/desktop/window_icon.h"
#include "engine/app/key_bindings.h"
#include "engine/app/url_open.h"
#include "engine/audio/mixer/mixer_backend.h"
#include "engine/render/gl/gl_renderer.h"

namespace rf::engine {

namespace {

constexpr const char* kDesktopEntryId = "org.ragflip.Ragflip";

// The game's icon (the installed 64-pixel one) on the window's title bar and task switcher.
void setWindowIcon(SDL_Window* window) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(kWindowIconPng, static_cast<int>(kWindowIconPngSize),
                                          &w, &h, &channels, 4);
  if (!pixels) return;
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4,
                                                             SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  // Written aside and renamed, so a reader never finds half a picture under the name.
  const std::string tmp = path + ".part";
  if (!stbi_write_png(tmp.c_str(), w, h, 3, rgb.data(), w * 3)) {
    std::remove(tmp.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::remove(tmp.c_str());
  return !ec;
}

class DesktopFrontend final : public SdlWindowFrontend {
 public:
  DesktopFrontend(SDL_Window* window, SDL_GLContext context, std::unique_ptr<gl::Renderer> renderer,
                  bool realTime)
      : SdlWindowFrontend(window, context, std::move(renderer), realTime,
                          [this] { toggleFullScreen(); }) {
    // Vsync while playing; adaptive where the driver has it, so a late frame tears instead of
    // waiting a whole refresh.
    vsync_ = realTime_ && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!vsync_) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
      refreshRate_ = mode.refresh_rate;
  }

  void render(WorldImpl& world) override {
    draw(world);
    SDL_GL_SwapWindow(window_);
    startControllers();
  }

  bool screenshot(WorldImpl& world, const std::string& pngPath) override {
    // Drawn again into the back buffer and read before any swap: what is read is exactly the
    // frame the world is in now.
    draw(world);
    while (glGetError() != GL_NO_ERROR) {
    }
    const int w = screen_.width(), h = screen_.height();
    const std::vector<uint8_t> rgb = renderer_->readWindow(w, h);
    if (glGetError() != GL_NO_ERROR || !writePng(pngPath, w, h, rgb)) {
      std::fprintf(stderr, "screenshot %s: could not be written\n", pngPath.c_str());
      return false;
    }
    std::fprintf(stderr, "screenshot %s: %dx%d\n", pngPath.c_str(), w, h);
    return true;
  }

  double waitFrame() override {
    using Clock = std::chrono::steady_clock;
    if (!realTime_) return fixedFrame_;
    const auto start = Clock::now();
    double dt = 1.0 / 60;
    if (last_ != Clock::time_point{}) dt = std::chrono::duration<double>(start - last_).count();
    // Some drivers accept a swap interval and never wait (virtual displays, some compositors):
    // a run of frames clearly shorter than a refresh means the timer has to pace instead.
    if (vsync_) {
      fastFrames_ = dt < 0.8 / refreshRate_ ? fastFrames_ + 1 : 0;
      if (fastFrames_ > 30) vsync_ = false;
    }
    const int fps = screen_.targetFrameRate();
    // Vsync alone paces a target at or above the display's rate.
    if (fps > 0 && !(vsync_ && fps >= refreshRate_ - 1)) {
      const auto frame =
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      if (next_ == Clock::time_point{} || start > next_ + 4 * frame)
        next_ = start;  // first frame, or a stall: start the beat again rather than race
      else
        std::this_thread::sleep_until(next_);
      next_ += frame;
    }
    const auto now = Clock::now();
    if (last_ != Clock::time_point{}) dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    // A long stall (a dragged window) must not arrive as one giant step.
    return std::clamp(dt, 0.0, 0.25);
  }

  bool canDrawOffscreen() const override { return true; }

  bool drawOffscreen(WorldImpl& world, std::vector<uint8_t>& rgba, int& width,
                     int& height) override {
    const gl::FrameSize size = frameSize();
    width = size.windowWidth;
    height = size.windowHeight;
    renderer_->drawOffscreen(world, size, rgba);
    return true;
  }

  const gl::RenderStats& renderStats() const { return renderer_->stats(); }

  void presentBare() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_.width(), screen_.height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
    startControllers();
  }

 private:
  // Game controllers are looked for once the first frame is shown, not before it: the search
  // (device nodes, the controller database) is no part of the time to the first picture, and
  // SDL reports every controller already plugged in as added, so the next events open them.
  void startControllers() {
    if (controllersStarted_) return;
    controllersStarted_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      std::fprintf(stderr, "ragflip: no game controllers (%s)\n", SDL_GetError());
  }

  void toggleFullScreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  bool vsync_ = false;
  bool controllersStarted_ = false;
  int refreshRate_ = 60;
  int fastFrames_ = 0;
  std::chrono::steady_clock::time_point next_{}, last_{};
};

}  // namespace

std::unique_ptr<Frontend> createDesktopFrontend(const FrontendOptions& options) {
  // The runner catches SIGINT and SIGTERM itself and ends the run at a frame boundary.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Fingers arrive as fingers only; the mouse stays the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window's class (X11) and application id (Wayland) name the desktop entry, so that the
  // desktop shows the entry's name and icon for the window; a class the player set stays.
  setenv("SDL_VIDEO_X11_WMCLASS", kDesktopEntryId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntryId, 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "ragflip: no window (%s); running headless\n", SDL_GetError());
    return nullptr;
  }
  // Without a display SDL falls back to drawing into memory: a game nobody can see. That is
  // only wanted when asked for by name (SDL_VIDEODRIVER=offscreen, for pictures without an X
  // server).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
    std::fprintf(stderr, "ragflip: no display; running headless\n");
    SDL_Quit();
    return nullptr;
  }
  const char* es = std::getenv("RAGFLIP_GLES");
  const bool gles = es && std::string(es) == "1";
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A view drawn at the window's size without multisampling or a blur goes straight into the
  // window and tests depth there: no target, no copy (a quarter of a low-preset frame on a
  // software driver). The price is the buffer itself in every scene, 4 bytes a pixel, that a
  // software driver clears when it makes it, drawn into or not; without it the renderer draws
  // every frame through its target.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  const int w = std::clamp(options.screenWidth, 1, 16384),
            h = std::clamp(options.screenHeight, 1, 16384);
  auto open = [&] {
    return SDL_CreateWindow("ragflip", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  };
  SDL_Window* window = open();
  if (!window) {  // a display without a depth visual: the renderer then draws through a target
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window = open();
  }
  if (!window) {
    std::fprintf(stderr, "ragflip: no window (%s); running headless\n", SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  setWindowIcon(window);
  SDL_GLContext context = nullptr;
  std::unique_ptr<gl::Renderer> renderer;
  if (!makeContextAndRenderer(window, gles,
                              gles ? "OpenGL ES 3.0 context" : "OpenGL 3.3 core context",
                              "; running headless", context, renderer))
    return nullptr;
  return std::make_unique<DesktopFrontend>(window, context, std::move(renderer), options.realTime);
}

bool presentBareFrame(Frontend& frontend) {
  auto* desktop = dynamic_cast<DesktopFrontend*>(&frontend);
  if (!desktop) return false;
  desktop->presentBare();
  return true;
}

DrawnFrame lastDrawnFrame(Frontend& frontend) {
  auto* desktop = dynamic_cast<DesktopFrontend*>(&frontend);
  if (!desktop) return {};
  const gl::RenderStats& s = desktop->renderStats();
  return {s.drawCalls, s.triangles, s.samples, s.particles};
}

}  // namespace rf::engine
