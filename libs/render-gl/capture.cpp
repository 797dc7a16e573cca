#include "render-gl/capture.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

namespace vx::render_gl {

namespace {

constexpr GLuint64 kWaitNs = 30ull * 1000 * 1000 * 1000;

// The bindings and switches a capture changes, put back as they were on every way out: a capture made
// in the middle of a window frame leaves the frame's state as it found it.
class SavedBindings {
 public:
  SavedBindings() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer_);
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &uniform_buffer_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack_);
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func_);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend_[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend_[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_[3]);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask_);
    for (std::size_t i = 0; i < kSwitches.size(); ++i) switches_[i] = glIsEnabled(kSwitches[i]);
  }
  ~SavedBindings() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glUseProgram(static_cast<GLuint>(program_));
    glBindVertexArray(static_cast<GLuint>(vertex_array_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array_buffer_));
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(uniform_buffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glPixelStorei(GL_PACK_ALIGNMENT, pack_);
    glDepthFunc(static_cast<GLenum>(depth_func_));
    glBlendFuncSeparate(static_cast<GLenum>(blend_[0]), static_cast<GLenum>(blend_[1]),
                        static_cast<GLenum>(blend_[2]), static_cast<GLenum>(blend_[3]));
    glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    glDepthMask(depth_mask_);
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
      if (switches_[i]) glEnable(kSwitches[i]);
      else glDisable(kSwitches[i]);
    }
  }
  SavedBindings(const SavedBindings&) = delete;
  SavedBindings& operator=(const SavedBindings&) = delete;

 private:
  static constexpr std::array<GLenum, 5> kSwitches{GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE,
                                                   GL_POLYGON_OFFSET_FILL};
  GLint draw_ = 0, read_ = 0, texture_ = 0, program_ = 0, vertex_array_ = 0, array_buffer_ = 0,
        uniform_buffer_ = 0, viewport_[4] = {}, pack_ = 4, depth_func_ = GL_LESS, blend_[4] = {};
  GLfloat clear_[4] = {};
  GLboolean depth_mask_ = GL_TRUE;
  std::array<GLboolean, kSwitches.size()> switches_{};
};

class Target {
 public:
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
                                                                 std::array<double, 4> clear, bool read_back) {
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  while (glGetError() != GL_NO_ERROR) {
  }
  SavedBindings saved;
  Target target(width, height);
  if (!target.complete()) return std::unexpected(capture_failed());
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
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
  const GLenum waited = fence ? glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs) : GL_WAIT_FAILED;
  if (fence) glDeleteSync(fence);
  if (waited != GL_ALREADY_SIGNALED && waited != GL_CONDITION_SATISFIED) return std::unexpected(capture_failed());
  OffscreenImage image;
  if (read_back) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    image.depth_values.resize(static_cast<std::size_t>(width) * height);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_DEPTH_COMPONENT, GL_FLOAT,
                 image.depth_values.data());
  }
  if (glGetError() != GL_NO_ERROR) return std::unexpected(capture_failed());
  if (read_back) {
    flip_rows(image.pixels, static_cast<std::size_t>(width) * 4);
    flip_rows(image.depth_values, width);
  }
  return image;
}

}  // namespace vx::render_gl
