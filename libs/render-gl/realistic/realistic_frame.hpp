#pragma once
// The Realistic display mode on OpenGL 3.3: its programs, targets and derived inputs, made once per mesh
// renderer on a device that can hold them, the frame that carries out `realistic_plan` (shadows, prepass,
// occlusion, mirror, main pass, glass and the screen passes into a running average), and the composite
// of the finished image into the view. No GL type here.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "render/draw_data.hpp"

namespace vx::render_gl {

// 0 before the first try, 1 when the Realistic mode runs on this device, 2 when it cannot (the view then
// draws the Shaded display).
std::uint8_t realistic_status();
// Set while the last Realistic frame wants more frames to refine its image.
bool realistic_refining();

struct RealisticDeviceLimits {
  int max_texture_2d = 0;
  int max_array_layers = 0;
  int max_colour_attachments = 0;
  int max_draw_buffers = 0;
  int max_texture_units = 0;
};
// Replaces what the device reports, to see how a weaker device fares; none reads the device again.
void override_realistic_limits(std::optional<RealisticDeviceLimits> limits);

struct RealisticChunk {
  unsigned vertex_array = 0;  // positions, normals, colours and face ids at locations 0 to 3
  std::uint32_t index_count = 0;
};

struct RealisticFrameInput {
  const render::ViewportDrawData* data = nullptr;
  std::vector<RealisticChunk> chunks;
  unsigned uniforms = 0;  // the mesh renderer's Uniforms buffer, already written for this frame
  std::uint32_t width = 1, height = 1;  // the view in pixels
  bool series = false;  // an offscreen render of a series: whole still frames
  bool restart = false;  // the series' first render
};

class RealisticRenderer {
 public:
  // None, with the status 2, on a device below the mode's needs or when a program or target fails.
  static std::unique_ptr<RealisticRenderer> create();
  ~RealisticRenderer();
  RealisticRenderer(const RealisticRenderer&) = delete;
  RealisticRenderer& operator=(const RealisticRenderer&) = delete;

  // Draws what this frame's plan asks into the mode's own targets; the GL bindings are put back.
  void frame(const RealisticFrameInput& input);
  // The passes of the last drawn frame once more, into the same targets with the same inputs, without
  // planning, uploads or shadow maps: the floor a frame's own work stands on, for measurements.
  void draw_again();
  // Whether a finished image is there to composite.
  bool composite_ready() const;
  // Draws the image into the bound framebuffer over the view's pixel rectangle (GL's origin), with its
  // depth, before the grid, axes and overlays. `uniforms` as for the frame.
  void composite(unsigned uniforms, int x, int y, int width, int height);

 private:
  struct Impl;
  explicit RealisticRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx::render_gl
