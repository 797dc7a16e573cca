// The painter on a headless EGL context: a frame's shapes drawn into a framebuffer, checked by sampled
// pixels: a panel's fill, a text's glyphs and an icon's texture tinted.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pennox/core/panels.hpp"
#include "pennox/core/renderer.hpp"
#include "pennox/core/texture_cache.hpp"

namespace vx::pennox {
namespace {

constexpr int W = 200, H = 100;

class GlRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto get_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ASSERT_NE(get_display, nullptr);
    display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context));
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }
  void TearDown() override {
    if (fbo != 0) glDeleteFramebuffers(1, &fbo);
    if (colour != 0) glDeleteRenderbuffers(1, &colour);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    // The display stays initialised: terminating it unloads Mesa's driver, and what the driver kept from
    // ImGui's shaders would then show as leaks of a module no longer known.
  }
  // The pixel at (x, y) from the top left.
  std::array<int, 4> pixel(int x, int y) {
    unsigned char p[4] = {};
    glReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint fbo = 0, colour = 0;
};

// An 8 × 8 white square in a 24-unit frame, as the icons are drawn: its centre is fully covered.
constexpr std::string_view kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
    "<rect x=\"8\" y=\"8\" width=\"8\" height=\"8\" fill=\"#FFFFFF\"/></svg>";

TEST_F(GlRendererTest, PaintsFillsTextAndTintedTexturesIntoTheFramebuffer) {
  Context ctx;
  ctx.set_window({W, H});
  GlRenderer renderer(ctx);
  auto uploader = gl_texture_uploader();
  TextureCache cache(*uploader);
  const auto texture = cache.texture("bytes://test/square.svg", kSquare, 48);
  ASSERT_TRUE(texture.has_value()) << texture.error();
  auto build = [&](Ui& root) {
    PanelOptions bar;
    bar.name = "bar";
    bar.edge = Edge::Bottom;
    bar.default_size = bar.min_size = bar.max_size = 30;
    bar.fill = Color::hex(0x137A4EFF);
    show_panel(root, bar, [](Ui&) {});
    root.paint(Shape::filled({10, 10, 60, 40}, Color{100, 0, 0, 128}));  // premultiplied half red
    Ui row = root.child({100, 10, 200, 60}, Layout::row(Align::Min));
    row.image(texture->id, {48, 48}, Color::hex(0x3366FFFF));
    Ui text = root.child({10, 45, 100, 70}, Layout::row(Align::Min));
    text.label("MMMM", FontId{-1, 13}, kWhite);
  };
  for (int i = 0; i < 2; ++i) {
    ctx.frame(Context::Clock::now(), build);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.render({W, H});
  }
  EXPECT_EQ(pixel(100, 90), (std::array<int, 4>{0x13, 0x7A, 0x4E, 255}));
  const auto half = pixel(35, 25);  // 100 of 128: straight red 199 at half cover over black
  EXPECT_NEAR(half[0], 100, 2);
  EXPECT_EQ(half[1], 0);
  EXPECT_EQ(pixel(124, 34), (std::array<int, 4>{0x33, 0x66, 0xFF, 255}));  // inside the square, tinted
  EXPECT_EQ(pixel(102, 12), (std::array<int, 4>{0, 0, 0, 255}));          // outside it, clear
  int lit = 0;  // the text's glyphs
  for (int x = 10; x < 50; ++x)
    for (int y = 45; y < 60; ++y) lit += pixel(x, y)[0] > 128;
  EXPECT_GT(lit, 20);
  cache.clear();
}

}  // namespace
}  // namespace vx::pennox
