#pragma once
// The seam between the frame loop and the machine it runs on. The headless front end has no
// window and no sound device; the desktop one (SDL2, OpenGL, our mixer on SDL audio) draws, plays and reads
// the mouse, touch, keyboard and game controllers.
//
// Per frame the loop calls: pumpEvents (input reaches the UI and key bindings) -> world frame ->
// render. The front end owns the Screen the game measures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world_impl.h"
#include "platform/screen.h"

namespace rf::engine {

struct FrontendOptions {
  int screenWidth = 1600;  // --screen WxH, or the window's size
  int screenHeight = 900;
  bool screenGiven = false;
  std::string assetsDir;
  // True when the game is played: frames follow real time. False for --frames and --script,
  // which run their frames as fast as the machine allows.
  bool realTime = true;
};

class AudioBackend;

class Frontend {
 public:
  virtual ~Frontend() = default;
  virtual Screen& screen() = 0;
  // The sound device, or nullptr (headless, or none could be opened): the app installs it into
  // its runtime for the run and takes it out before the front end goes.
  virtual AudioBackend* audio() { return nullptr; }
  // Handles pending input and window events; false once the player closed the window.
  virtual bool pumpEvents(WorldImpl& world) = 0;
  // Draws the frame (and presents it). Headless: nothing.
  virtual void render(WorldImpl& world) = 0;
  // Writes the last frame as a PNG of the window's size; false (with a message on stderr) when
  // it cannot.
  virtual bool screenshot(WorldImpl& world, const std::string& pngPath) = 0;
  // Real seconds since the previous call, paced to the target frame rate; frames that do not
  // follow real time (--frames, scripts, headless) are 1/60 s, or 1/fps after setFrameRate.
  // In double: a frame rate's frames are exactly 1.0 / rate, so that game time adds up alike at
  // every rate.
  virtual double waitFrame() = 0;
  // --fps and a script's `fps`: frames of 1/fps s from now on; a played game is paced to it.
  virtual void setFrameRate(int fps) = 0;
  // Whether drawOffscreen can draw (a window with a GL context).
  virtual bool canDrawOffscreen() const { return false; }
  // The frame the world is in, drawn again offscreen at the window's size without the
  // interface: RGBA rows, bottom row first, in `rgba`; false where nothing can be drawn.
  virtual bool drawOffscreen(WorldImpl& /*world*/, std::vector<uint8_t>& /*rgba*/, int& /*width*/,
                             int& /*height*/) {
    return false;
  }
  // Script key events ("key SPACE down").
  virtual void scriptKey(WorldImpl& world, const std::string& key, bool down) = 0;
};

// The desktop front end; nullptr with a message when no display can be opened (or when this
// build has no desktop front end).
std::unique_ptr<Frontend> createDesktopFrontend(const FrontendOptions& options);

// No window, no sound device: frames of 1/60 s, paced to real time when options.realTime.
std::unique_ptr<Frontend> createHeadlessFrontend(const FrontendOptions& options);

}  // namespace rf::engine
