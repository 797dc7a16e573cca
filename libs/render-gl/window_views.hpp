#pragma once
// The 3D views of a window frame on the window's OpenGL context: each view draws into a colour (RGBA8,
// cleared transparent, premultiplied) and depth (DEPTH32F) target of its own, after the frame is built
// and before the toolkit paints it, and the toolkit shows the colour texture as an image. A frame whose
// build ran several passes draws only what its last pass queued.
#include <cstdint>
#include <memory>

#include "render-gl/mesh_renderer.hpp"
#include "render/draw_data.hpp"

namespace vx::render_gl {

class WindowViews {
 public:
  // Needs the window's GL context current on this thread, for its whole life.
  WindowViews();
  ~WindowViews();
  WindowViews(const WindowViews&) = delete;
  WindowViews& operator=(const WindowViews&) = delete;

  // The texture of view `key`, sized `width` x `height` pixels now, which `paint_queued(pass)` fills
  // with `data`; a later call for the same key and pass replaces it. 0 when the renderer could not be
  // made.
  std::uintptr_t queue(std::uint64_t key, std::uint64_t pass, render::ViewportDrawData data, std::uint32_t width,
                       std::uint32_t height);
  // Draws the views queued under `pass`, each prepared then painted, restores the bindings it found, and
  // forgets the queue; the targets of views not drawn are released.
  void paint_queued(std::uint64_t pass);
  // How many views the last paint drew.
  std::size_t painted() const;

 private:
  friend GpuAdapter install_mesh_renderer(WindowViews& views);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Once at start-up, on the window's context: records the graphics card's class for the Realistic mode's
// automatic quality and makes the views' mesh renderer, replacing any earlier one. Until it has run, or
// when the renderer could not be made, `queue` draws nothing. Gives what GL reports of the card, for the
// start-up log.
GpuAdapter install_mesh_renderer(WindowViews& views);

}  // namespace vx::render_gl
