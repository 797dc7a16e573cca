#pragma once
// Paints a context's frames with OpenGL 3.3 through ImGui's OpenGL back-end, into whatever framebuffer is
// bound (the window's, or an offscreen one). The font atlas is uploaded again whenever the font cache
// rebuilds it between frames.
#include "pennox/core/context.hpp"

namespace vx::pennox {

class GlRenderer {
 public:
  // Needs the OpenGL context current on this thread, for its whole life.
  explicit GlRenderer(Context& ctx);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // The last frame's draw data, in pixels of `framebuffer` size.
  void render(Vec2 framebuffer);

 private:
  Context& ctx_;
};

}  // namespace vx::pennox
