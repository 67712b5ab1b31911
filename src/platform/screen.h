#pragma once
// The screen the game measures and the application around it.

#include <string>
#include <string_view>

namespace rf {

class Screen {
 public:
  virtual ~Screen() = default;
  // Size of the screen in pixels (the window on the desktop, --screen WxH headless).
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The size the game renders at. On the desktop this never forces full screen: `fullScreen`
  // is a request the window may decline.
  virtual void setResolution(int width, int height, bool fullScreen) = 0;
  virtual int renderWidth() const = 0;
  virtual int renderHeight() const = 0;
  virtual int targetFrameRate() const = 0;
  virtual void setTargetFrameRate(int fps) = 0;
  // Opens a web address in the system browser without a shell; false when it could not.
  virtual bool openUrl(std::string_view url) = 0;
  // Asks the application to close once the current frame is over (the window closes, a script
  // or a --frames run ends there too), as the window's close button would.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  bool quitRequested_ = false;
};

Screen& screen();

}  // namespace rf
