#pragma once
// The desktop front end: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 when
// RAGFLIP_GLES=1, to check that the shaders stay inside the subset a phone runs), the GL renderer,
// sound mixed by our own mixer on SDL's audio device, and input:
//
//   mouse          pointer 0 (left button)
//   touch          one pointer per finger, several at once
//   keyboard       through assets/content/keys.json (engine/app/key_bindings.h): by default Space
//                  is the jump button, Left and Right arrows the two flip buttons, Esc pause and
//                  back; F11 switches full screen
//   game pad       A = Space, left shoulder or d-pad left = Left, right shoulder or d-pad right =
//                  Right, B or Start = Esc
//
// Keys and pad buttons press their widgets the way a finger would, so a hidden or inactive button
// ignores its key. When the window loses focus every held key, button and finger is let go.
//
// The window is the screen the game measures. Screen::setResolution sets the share of the window
// the 3D view renders at (70 % in this game); the share is kept when the window is resized. A
// request for full screen there is declined: on the desktop the player decides, with F11.
//
// Pacing: when frames follow real time, vsync and the target frame rate; for --frames and
// --script, no waiting and frames of exactly 1/60 s.
//
// Without a display the game runs headless, unless SDL_VIDEODRIVER=offscreen asks for drawing
// into memory (screenshots without an X server).

#include <memory>

#include "engine/app/frontend.h"

namespace rf::engine {

// createDesktopFrontend (engine/app/frontend.h) is defined here.

// Clears the window and swaps, nothing more: the floor under the cost of a frame, for the
// benchmarks. False when `frontend` is not the desktop front end.
bool presentBareFrame(Frontend& frontend);

// What the renderer drew in the last frame (draw calls, triangles, samples, particles), for the
// benchmarks; all zero when `frontend` is not the desktop front end.
struct DrawnFrame {
  int drawCalls = 0;
  size_t triangles = 0;
  int samples = 1;
  int particles = 0;
};
DrawnFrame lastDrawnFrame(Frontend& frontend);

}  // namespace rf::engine
