// The OpenGL uploader on a headless EGL context: what the cache hands out is a real texture holding the
// rasterised pixels.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "pennox/core/texture_cache.hpp"

namespace {

class GlTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto get_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ASSERT_NE(get_display, nullptr);
    display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context));
  }
  void TearDown() override {
    if (context != EGL_NO_CONTEXT) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    // The display stays initialised: terminating it unloads Mesa's driver, and what the driver still holds
    // would then show as leaks of a module no longer known when the GL tests run in one process.
  }
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

constexpr const char* kDoc =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
    "<rect width=\"4\" height=\"8\" fill=\"#FFFFFF\"/></svg>";

TEST_F(GlTexture, UploadsThePixelsAndReleasesTheTexture) {
  const auto bitmap = vx::pennox::rasterise_svg(kDoc, 13);  // odd rows test the unpack alignment
  ASSERT_TRUE(bitmap.has_value());
  auto uploader = vx::pennox::gl_texture_uploader();
  GLuint before = 0;
  glGenTextures(1, &before);
  glBindTexture(GL_TEXTURE_2D, before);
  const auto texture = uploader->upload(*bitmap);
  ASSERT_TRUE(texture.has_value()) << texture.error();
  EXPECT_EQ(texture->width, 13);
  EXPECT_EQ(texture->height, 13);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), before);  // the caller's binding is left as it was

  const auto name = static_cast<GLuint>(texture->id);
  ASSERT_TRUE(glIsTexture(name));
  std::vector<std::uint8_t> back(bitmap->rgba.size(), 7);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back, bitmap->rgba);
  glBindTexture(GL_TEXTURE_2D, before);

  uploader->release(*texture);
  EXPECT_FALSE(glIsTexture(name));
  glDeleteTextures(1, &before);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTexture, TheCacheKeepsOneTexturePerUriAndSize) {
  auto uploader = vx::pennox::gl_texture_uploader();
  std::vector<GLuint> names;
  {
    vx::pennox::TextureCache cache(*uploader);
    const auto a = cache.texture("bytes://t/a.svg", kDoc, 16);
    const auto again = cache.texture("bytes://t/a.svg", kDoc, 16);
    const auto larger = cache.texture("bytes://t/a.svg", kDoc, 32);
    ASSERT_TRUE(a && again && larger);
    EXPECT_EQ(*a, *again);
    EXPECT_NE(a->id, larger->id);
    names = {static_cast<GLuint>(a->id), static_cast<GLuint>(larger->id)};
    for (GLuint n : names) EXPECT_TRUE(glIsTexture(n));
  }
  for (GLuint n : names) EXPECT_FALSE(glIsTexture(n));  // the cache's end deletes its textures
}

}  // namespace
