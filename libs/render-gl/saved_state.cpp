/*
 * Copies the current context's OpenGL state into members on construction and writes the same set
 * back on destruction, so the object's scope marks the stretch of drawing whose changes are
 * undone. GL calls act on whichever context is current, so the same one must be current at both
 * ends. State outside this set, such as the blend equation, passes through with whatever the
 * drawing left.
 */
#include "render-gl/saved_state.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace vx::render_gl {

namespace {

// Both loops walk this list by index, so its order ties a capability to its slot in `switches_`,
// whose length of 5 in the header must match.
constexpr std::array<GLenum, 5> kSwitches{GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE,
                                          GL_POLYGON_OFFSET_FILL};

}  // namespace

SavedState::SavedState() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
  // The query and the later bind both act on the active texture unit, which is not recorded: the
  // same unit must be active at both ends.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array_);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer_);
  glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &uniform_buffer_);
  glGetIntegerv(GL_VIEWPORT, viewport_.data());
  glGetIntegerv(GL_PACK_ALIGNMENT, &pack_);
  glGetIntegerv(GL_DEPTH_FUNC, &depth_func_);
  // Stored in the argument order of glBlendFuncSeparate: source and destination for RGB, then for
  // alpha.
  glGetIntegerv(GL_BLEND_SRC_RGB, &blend_[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &blend_[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_[3]);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_.data());
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  depth_mask_ = mask;
  for (std::size_t i = 0; i < kSwitches.size(); ++i) switches_[i] = glIsEnabled(kSwitches[i]);
}

SavedState::~SavedState() {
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
  glBlendFuncSeparate(static_cast<GLenum>(blend_[0]), static_cast<GLenum>(blend_[1]), static_cast<GLenum>(blend_[2]),
                      static_cast<GLenum>(blend_[3]));
  glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
  glDepthMask(static_cast<GLboolean>(depth_mask_));
  for (std::size_t i = 0; i < kSwitches.size(); ++i) {
    if (switches_[i]) glEnable(kSwitches[i]);
    else glDisable(kSwitches[i]);
  }
}

}  // namespace vx::render_gl
