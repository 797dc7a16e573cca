/*
 * Copies RGBA bitmaps into OpenGL 2D textures and deletes them again, behind the TextureUploader
 * interface. An upload leaves the texture binding and unpack alignment as it found them, so other
 * drawing in the same context carries on undisturbed. Both operations need that context current on
 * the calling thread.
 */
#include <GL/gl.h>

#include "pennox/core/texture_cache.hpp"

namespace vx::pennox {
namespace {

class GlUploader final : public TextureUploader {
 public:
  TextureResult upload(const Bitmap& bitmap) override {
    if (bitmap.width < 1 || bitmap.height < 1 ||
        bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
      return std::unexpected(std::string("malformed bitmap"));
    // Errors left by earlier calls are drained, or the check after glTexImage2D would blame this
    // upload for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint bound = 0;
    GLint alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return std::unexpected(std::string("no OpenGL texture name"));
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed: under an alignment of 8, a row 3 pixels wide (12 bytes) would be
    // read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bitmap.rgba.data());
    const GLenum error = glGetError();
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (error != GL_NO_ERROR) {
      glDeleteTextures(1, &name);
      return std::unexpected("OpenGL error " + std::to_string(error) + " uploading a texture");
    }
    return Texture{name, bitmap.width, bitmap.height};
  }

  void release(const Texture& texture) override {
    const auto name = static_cast<GLuint>(texture.id);
    if (name != 0) glDeleteTextures(1, &name);
  }
};

}  // namespace

std::unique_ptr<TextureUploader> gl_texture_uploader() { return std::make_unique<GlUploader>(); }

}  // namespace vx::pennox
