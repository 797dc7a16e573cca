/*
 * Draws 3D views into offscreen targets, one per view key, so the toolkit can show them as
 * textures. Queuing a view sizes its target and hands back the colour texture's name before
 * anything is drawn into it; painting later fills the targets whose entry carries the wanted pass,
 * then empties the queue and frees the targets it did not draw. Both work on the shared `Impl`,
 * whose renderer stays null until `install_mesh_renderer` sets it. With no renderer, queuing
 * returns 0 and creates no target.
 */
#include "render-gl/window_views.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <map>
#include <optional>

#include "render-gl/mesh_renderer.hpp"
#include "render-gl/saved_state.hpp"

namespace vx::render_gl {

namespace {

// An `fbo` of 0 means no GL objects yet. A size of 0 x 0 matches no request, since `queue` asks
// for at least 1 x 1, so the first call allocates storage.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  std::uint32_t width = 0, height = 0;
  bool used = false;
};

struct Queued {
  std::uint64_t pass = 0;
  render::ViewportDrawData data;
};

// GL ignores the name 0 when deleting. The reset stops old names from being used again.
void release(Target& t) {
  glDeleteFramebuffers(1, &t.fbo);
  glDeleteTextures(1, &t.color);
  glDeleteTextures(1, &t.depth);
  t = {};
}

// Storage of the new size on the same texture names, so the image the toolkit was given stays valid.
void size_target(Target& t, std::uint32_t width, std::uint32_t height) {
  if (!t.fbo) {
    glGenTextures(1, &t.color);
    glGenTextures(1, &t.depth);
    glGenFramebuffers(1, &t.fbo);
  }
  if (t.width == width && t.height == height) return;
  // Queuing happens outside `SavedState`, so the texture binding is put back by hand below.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, t.depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  t.width = width;
  t.height = height;
}

}  // namespace

struct WindowViews::Impl {
  std::unique_ptr<MeshRenderer> renderer;
  std::map<std::uint64_t, Target> targets;
  std::map<std::uint64_t, Queued> queued;
  std::size_t painted = 0;

  // This body runs before the members are destroyed, so the targets go before the renderer.
  ~Impl() {
    for (auto& [key, t] : targets) release(t);
  }
};

WindowViews::WindowViews() : impl_(std::make_unique<Impl>()) {}
// Defined here because `unique_ptr` needs the complete `Impl` to delete it.
WindowViews::~WindowViews() = default;

std::uintptr_t WindowViews::queue(std::uint64_t key, std::uint64_t pass, render::ViewportDrawData data,
                                  std::uint32_t width, std::uint32_t height) {
  Impl& v = *impl_;
  if (!v.renderer) return 0;
  Target& t = v.targets[key];
  size_target(t, std::max<std::uint32_t>(width, 1), std::max<std::uint32_t>(height, 1));
  // A view queued in passes 1 and 2 keeps the data of pass 2. One queued in pass 1 alone is
  // skipped when pass 2 is painted, and its target is released.
  v.queued[key] = Queued{pass, std::move(data)};
  return t.color;
}

void WindowViews::paint_queued(std::uint64_t pass) {
  Impl& v = *impl_;
  v.painted = 0;
  for (auto& [key, t] : v.targets) t.used = false;
  if (v.renderer && !v.queued.empty()) {
    const SavedState saved;
    // `glClear` obeys the scissor rectangle; one left enabled could keep old pixels in the target.
    glDisable(GL_SCISSOR_TEST);
    for (auto& [key, q] : v.queued) {
      if (q.pass != pass) continue;
      auto found = v.targets.find(key);
      if (found == v.targets.end()) continue;
      Target& t = found->second;
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
      // An incomplete target stays unused, so the sweep below releases it.
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) continue;
      glViewport(0, 0, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height));
      glClearColor(0, 0, 0, 0);
      glClearDepth(1.0);
      // Clearing also obeys the write masks, so both are opened first.
      glDepthMask(GL_TRUE);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      // The target is the view alone: its rectangle starts at the target's corner, one pixel a pixel.
      render::ViewportDrawData& d = q.data;
      d.viewport_rect = {0.0f, 0.0f, static_cast<float>(t.width), static_cast<float>(t.height)};
      const ScreenInfo screen{t.width, t.height, 1.0f};
      // Prepared then painted view by view: the views share one set of uniform buffers.
      v.renderer->prepare(d, screen);
      v.renderer->paint(d, screen);
      t.used = true;
      ++v.painted;
    }
  }
  v.queued.clear();
  // A view left out of one paint loses its texture; queuing it again generates new objects.
  // `erase` returns the next iterator, which keeps the walk valid.
  for (auto it = v.targets.begin(); it != v.targets.end();) {
    if (it->second.used) {
      ++it;
      continue;
    }
    release(it->second);
    it = v.targets.erase(it);
  }
}

std::size_t WindowViews::painted() const { return impl_->painted; }

GpuAdapter install_mesh_renderer(WindowViews& views) {
  GpuAdapter adapter = classify_context_gpu();
  auto made = MeshRenderer::create(false);
  // On failure any earlier renderer is dropped too, yet the adapter is still returned.
  views.impl_->renderer = made ? std::move(*made) : nullptr;
  return adapter;
}

}  // namespace vx::render_gl
