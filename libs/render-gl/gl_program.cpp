/*
 * Builds a linked GL program from lists of source texts, then ties its uniform blocks and samplers
 * to fixed slots. Each stage is compiled on its own, and the first failure ends the work with the
 * driver's log after the program's label. GL objects made along the way are deleted on the failure
 * paths, so the caller owns only a program that linked.
 */
#include "render-gl/gl_program.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <vector>

namespace vx::render_gl {

namespace {

std::expected<GLuint, std::string> compile(GLenum kind, std::initializer_list<const char*> parts) {
  // GLSL wants the version directive ahead of everything else, so the parts must not bring their
  // own.
  std::vector<const char*> texts{"#version 330 core\n"};
  texts.insert(texts.end(), parts.begin(), parts.end());
  const GLuint shader = glCreateShader(kind);
  // Null lengths mean that each text is read up to its terminating zero.
  glShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    return std::unexpected(std::string(log));
  }
  return shader;
}

}  // namespace

std::expected<unsigned, std::string> link_program(const char* label, std::initializer_list<const char*> vertex,
                                                  std::initializer_list<const char*> fragment,
                                                  std::span<const NamedSlot> blocks,
                                                  std::span<const NamedSlot> samplers) {
  const auto failed = [&](const std::string& log) { return std::unexpected(std::string(label) + " : " + log); };
  auto vs = compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return failed(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    glDeleteShader(*vs);
    return failed(fs.error());
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, *vs);
  glAttachShader(p, *fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; it lives until the program goes, so deleting the
  // program later frees all three.
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    return failed(log);
  }
  for (const auto& [block, binding] : blocks)
    if (GLuint index = glGetUniformBlockIndex(p, block); index != GL_INVALID_INDEX)
      glUniformBlockBinding(p, index, binding);
  if (!samplers.empty()) {
    // glUniform1i acts on the program in use. Whatever program was bound before is not put back:
    // after this step none is.
    glUseProgram(p);
    for (const auto& [name, unit] : samplers)
      if (GLint location = glGetUniformLocation(p, name); location >= 0) glUniform1i(location, static_cast<GLint>(unit));
    glUseProgram(0);
  }
  return p;
}

}  // namespace vx::render_gl
