// What the OpenGL benchmarks share: one headless 3.3 context, a bumpy test sphere and an offscreen target.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "egl/headless.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::bench {

// A sphere with a small ripple, so that smooth normals vary across it; rings × segments × 2 triangles.
inline std::shared_ptr<const tessellate::DisplayMesh> bumpy_sphere_mesh(int rings, int segments, float lift = 0) {
  auto m = std::make_shared<tessellate::DisplayMesh>();
  const float pi = 3.14159265f;
  for (int i = 0; i <= rings; ++i) {
    const float th = pi * float(i) / float(rings);
    for (int j = 0; j < segments; ++j) {
      const float ph = 2 * pi * float(j) / float(segments);
      const float r = 1.0f + 0.05f * std::sin(9 * th) * std::cos(13 * ph);
      const std::array<float, 3> n{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
      m->positions.push_back({r * n[0], r * n[1], r * n[2] + lift});
      m->normals.push_back(n);
    }
  }
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * segments + j % segments); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      m->triangles.insert(m->triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
      m->triangles.insert(m->triangles.end(), {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      m->triangle_faces.insert(m->triangle_faces.end(), {0u, 0u});
    }
  return m;
}

// Null when the machine has no usable EGL; the benchmarks then skip.
inline std::shared_ptr<egl::HeadlessContext> gl_context() {
  static auto c = [] {
    auto opened = egl::open_headless_context(3, 3);
    return opened ? *opened : nullptr;
  }();
  return c;
}

// A colour and depth framebuffer of the given size, bound while it lives.
struct GlTarget {
  GLuint fbo = 0, rb[2] = {};
  GlTarget(int w, int h) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
  }
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;
  ~GlTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb);
    glDeleteFramebuffers(1, &fbo);
  }
};

}  // namespace vx::bench
