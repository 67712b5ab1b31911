#pragma once
// The screen the game measures when it draws into an SDL window: the desktop's window or the
// page's canvas. Its size is the drawable's in pixels (device pixels on a high-density display);
// the render resolution the game asks for is kept as a share of it, so it follows the window
// when the window is resized.

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "engine/app/url_open.h"
#include "platform/math.h"
#include "platform/screen.h"

namespace rf::engine {

class WindowScreen final : public Screen {
 public:
  explicit WindowScreen(SDL_Window* w) : window_(w) {}

  int width() const override { return drawable().x; }
  int height() const override { return drawable().y; }
  void setResolution(int width, int height, bool /*fullScreen*/) override {
    const glm::ivec2 d = drawable();
    share_ = glm::clamp(
        Vec2(static_cast<float>(std::max(1, width)) / static_cast<float>(std::max(1, d.x)),
             static_cast<float>(std::max(1, height)) / static_cast<float>(std::max(1, d.y))),
        Vec2(0.05f), Vec2(2.0f));
  }
  int renderWidth() const override {
    return std::max(1, static_cast<int>(share_.x * static_cast<float>(width())));
  }
  int renderHeight() const override {
    return std::max(1, static_cast<int>(share_.y * static_cast<float>(height())));
  }
  int targetFrameRate() const override { return targetFrameRate_; }
  // 0 or less: as fast as the display lets the frames go.
  void setTargetFrameRate(int fps) override { targetFrameRate_ = std::max(0, fps); }
  bool openUrl(std::string_view url) override { return openUrlInBrowser(url); }

 private:
  glm::ivec2 drawable() const {
    int w = 1, h = 1;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {std::max(1, w), std::max(1, h)};
  }

  SDL_Window* window_;
  Vec2 share_{1, 1};
  int targetFrameRate_ = 60;
};

}  // namespace rf::engine
