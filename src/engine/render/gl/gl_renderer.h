#pragma once
// The OpenGL renderer. One frame:
//   shadow map (quality 1 and 2, with a light and something that casts) -> each camera in rising
//   depth draws into the offscreen target of the render resolution: opaque meshes near to far,
//   then sprites, transparent meshes, particles and world text, back to front -> blur when a
//   camera asks for it, else edge smoothing (quality 1 and 2) -> the target scaled onto the
//   window -> the interface at the window's own resolution, so that its text stays sharp and its
//   pixels are the ones touches are measured in.
//
// What a frame does not need costs nothing: shader programs (and each variant of the mesh
// shader: texture, lighting, highlights, fog, shadow taps) are built when a draw first needs
// them; cameras with nothing to draw clear the window to their colour without a target; a view
// neither smoothed nor blurred is drawn into the window itself (when the window has a depth
// buffer). Without smoothing (quality 0) an unblurred view is drawn at the window's own size
// whatever render resolution is asked for: scaling a smaller target up would cost more than the
// pixels it spares. The presets are chosen for a software rasterizer, where every pass costs per
// pixel: no multisampling (it pays for each sample in every pass), a smoothing pass over the finished
// picture instead; fog by depth, worked out at the vertices.
// Opaque parts of meshes that have stayed put are drawn merged, one draw a material
// (still_batches.h), and runs of the interface that nothing between them overlaps draw together
// (quad_batches.h). What a software rasterizer takes as new state costs it tens of microseconds a
// draw, so nothing of a draw's own goes to the fragment stage as a uniform (shaders.h), and a
// shadowed pass waits for its map before it begins rather than midway. Once a scene's lists,
// labels and interface have grown, a frame makes no heap allocations.
//
// Quality presets (rf::qualityLevel()):
//   0 low     no edge smoothing, no shadows, no highlights, light per vertex, a minified picture
//             from its nearer level, 40 % of the particles, a cheap blur
//   1 normal  edge smoothing, hard shadows from a 1024 map, highlights, a minified picture from
//             its nearer level, 70 % of the particles
//   2 high    edge smoothing, soft shadows (4 filtered taps) from a 1024 map, highlights, a
//             minified picture blended between two levels, every particle, the widest blur
//
// Needs a current OpenGL 3.3 core or OpenGL ES 3.0 context for its whole life.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/world_impl.h"
#include "platform/ui.h"

namespace rf::engine::gl {

struct FrameSize {
  int windowWidth = 1, windowHeight = 1;  // pixels of the default framebuffer
  int renderWidth = 1, renderHeight = 1;  // pixels of the 3D target
};

struct RenderStats {
  int drawCalls = 0;
  size_t triangles = 0;
  int samples = 1;  // per pixel of the view: always 1 (edges are smoothed afterwards)
  int particles = 0;
};

class Renderer {
 public:
  // `gles`: the context is OpenGL ES 3.0 (shaders get the ES version line). Throws
  // std::runtime_error when the interface's shader does not build; drawFrame throws the same
  // for a program it builds on first use.
  explicit Renderer(bool gles);
  ~Renderer();
  Renderer(const Renderer&) = delete;

  // Draws the frame into the window's back buffer; the caller swaps.
  void drawFrame(WorldImpl& world, const FrameSize& size);
  // Draws the frame's scene without the interface into an offscreen target of the window's size
  // (the renderer's own, kept while the size stays) and reads it back: RGBA rows, bottom row
  // first. The window's back buffer is left as it was.
  void drawOffscreen(WorldImpl& world, const FrameSize& size, std::vector<uint8_t>& rgba);
  // The keyboard focus ring of the frames drawn from now on, over the interface around that
  // rectangle (window pixels, y down); nullopt: none.
  void setFocusRing(const std::optional<Rect>& around);
  // The window's back buffer as RGB rows, top row first (call after drawFrame, before the swap).
  std::vector<uint8_t> readWindow(int width, int height);
  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf::engine::gl
