/*
 * Renders one set of draw data into a temporary framebuffer, waits for the GPU to finish, then
 * copies the requested colours and depths into ordinary memory. The caller's GL state is saved
 * before the target is made, and errors left over from earlier calls are drained first, so the
 * check at the end speaks for this capture alone. Rows are reversed last, once the read-back is
 * known to have succeeded.
 */
#include "render-gl/capture.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

#include "render-gl/saved_state.hpp"

namespace vx::render_gl {

namespace {

// Thirty seconds in nanoseconds, the unit glClientWaitSync takes.
constexpr GLuint64 kWaitNs = 30ull * 1000 * 1000 * 1000;

class Target {
 public:
  // Leaves the new framebuffer bound, and the capture's clear, painting and read-back rely on
  // that. The caller must test complete() before drawing.
  Target(std::uint32_t w, std::uint32_t h) {
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~Target() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &color_);
    glDeleteTextures(1, &depth_);
  }
  // A copy would delete the same GL names twice.
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  bool complete() const { return complete_; }

 private:
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  bool complete_ = false;
};

// GL rows run from the bottom; the image's from the top.
template <class T>
void flip_rows(std::vector<T>& data, std::size_t row) {
  // The row length must not be zero; the capture ensures it by raising the width to at least 1.
  // Five rows swap 0 with 4 and 1 with 3, leaving the middle in place; an empty list has no rows
  // and is left alone.
  const std::size_t rows = data.size() / row;
  for (std::size_t i = 0; i < rows / 2; ++i)
    std::swap_ranges(data.begin() + static_cast<std::ptrdiff_t>(i * row),
                     data.begin() + static_cast<std::ptrdiff_t>((i + 1) * row),
                     data.begin() + static_cast<std::ptrdiff_t>((rows - 1 - i) * row));
}

}  // namespace

i18n::TextPair capture_failed() { return {"la capture a echoue", "the capture failed"}; }

std::expected<OffscreenImage, i18n::TextPair> capture_offscreen(MeshRenderer& renderer,
                                                                 const render::ViewportDrawData& data,
                                                                 std::uint32_t width, std::uint32_t height,
                                                                 std::array<double, 4> clear, ReadBack read_back) {
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  while (glGetError() != GL_NO_ERROR) {
  }
  // Declared before the target so that it is destroyed after it: on every return the temporary
  // objects are deleted first, then the saved state is put back.
  const SavedState saved;
  Target target(width, height);
  if (!target.complete()) return std::unexpected(capture_failed());
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // glClear obeys the scissor box and the write masks, so a setting left by earlier drawing could
  // leave part of the target uncleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(static_cast<float>(clear[0]), static_cast<float>(clear[1]), static_cast<float>(clear[2]),
               static_cast<float>(clear[3]));
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const ScreenInfo screen{width, height, 1.0f};
  renderer.prepare(data, screen);
  renderer.paint(data, screen);

  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // The flush bit sends the fence to the GPU; without it the wait could run out on commands still
  // queued. A fence that could not be made takes the same failure path as a failed wait.
  const GLenum waited = fence ? glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs) : GL_WAIT_FAILED;
  if (fence) glDeleteSync(fence);
  if (waited != GL_ALREADY_SIGNALED && waited != GL_CONDITION_SATISFIED) return std::unexpected(capture_failed());
  OffscreenImage image;
  if (read_back != ReadBack::None) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
  }
  if (read_back == ReadBack::ColourAndDepth) {
    image.depth_values.resize(static_cast<std::size_t>(width) * height);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_DEPTH_COMPONENT, GL_FLOAT,
                 image.depth_values.data());
  }
  // Also catches errors raised while preparing and painting, since the flag has not been read
  // since the start.
  if (glGetError() != GL_NO_ERROR) return std::unexpected(capture_failed());
  flip_rows(image.pixels, static_cast<std::size_t>(width) * 4);
  flip_rows(image.depth_values, width);
  return image;
}

}  // namespace vx::render_gl
