/*
 * Checks the GPU health watch at two levels. The pure functions that turn reset statuses and debug
 * messages into results are tested with constants and need no context. The watch itself runs on a
 * headless context, once with real EGL entry points and once with a loader that finds none.
 */
#include "render-gl/gpu_health.hpp"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "gl_fixture.hpp"

namespace vx::render_gl {
namespace {

// Adapts eglGetProcAddress to the loader signature the watch takes; the cast only changes the
// function pointer's type.
GlProc egl_proc(const char* name) { return reinterpret_cast<GlProc>(eglGetProcAddress(name)); }

TEST(GpuHealth, ResetStatusesAndDebugMessages) {
  EXPECT_EQ(gpu_reset_of(GL_NO_ERROR), std::nullopt);
  EXPECT_EQ(gpu_reset_of(GL_GUILTY_CONTEXT_RESET), GpuReset::Guilty);
  EXPECT_EQ(gpu_reset_of(GL_INNOCENT_CONTEXT_RESET), GpuReset::Innocent);
  EXPECT_EQ(gpu_reset_of(GL_UNKNOWN_CONTEXT_RESET), GpuReset::Unknown);
  // An ordinary error code is not a reset status, so it must not be mistaken for one.
  EXPECT_EQ(gpu_reset_of(GL_INVALID_ENUM), std::nullopt);
  EXPECT_EQ(gpu_reset_message(GpuReset::Guilty), "reinitialisation du contexte OpenGL (GL_GUILTY_CONTEXT_RESET)");

  struct Case {
    GLenum source, type;
    const char* text;
    std::optional<std::string> error;
  };
  // Only errors from the API or the window system yield text: performance and deprecation notices,
  // shader compiler errors and the application's own messages are dropped. The trailing newline is
  // stripped, and an empty text falls back to the message id in hexadecimal, here 7 as 0x7.
  const Case cases[] = {
      {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, "GL_INVALID_ENUM in glEnable(0xffff)\n",
       "GL_INVALID_ENUM in glEnable(0xffff)"},
      {GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_TYPE_ERROR, "", "erreur OpenGL 0x7"},
      {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_PERFORMANCE, "slow path", std::nullopt},
      {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "old", std::nullopt},
      {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_ERROR, "0:1: syntax error", std::nullopt},
      {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_ERROR, "ours", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(gpu_error_message(c.source, c.type, 7, c.text), c.error) << c.text;
}

// On a real context: an error of a GL call is told once, on the calling thread, and nothing else is;
// a sound context reports no reset.
TEST(GpuHealth, AnErrorOfAGlCallIsToldOnceAndASoundContextHasNoReset) {
  // The macro skips or fails by returning, so it has to stand in the test body itself; `ctx` then
  // keeps the context alive to the end.
  VX_REQUIRE_GL(ctx);
  auto health = GpuHealth::watch_current_context(&egl_proc);
  if (!health->watch().errors) GTEST_SKIP() << "no KHR_debug on this context";
  EXPECT_TRUE(health->take_errors().empty()) << "the probing leaves nothing";
  // 0xFFFF is no capability, so this raises GL_INVALID_ENUM. The message is expected as soon as
  // the calls return, without a flush.
  glEnable(0xFFFF);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);  // a good call tells nothing
  const std::vector<std::string> errors = health->take_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("GL_INVALID_ENUM"), std::string::npos) << errors[0];
  EXPECT_TRUE(health->take_errors().empty());
  if (health->watch().resets) {
    EXPECT_EQ(health->reset(), std::nullopt);
  }
  // Once the watch is gone the driver has no callback left to call.
  health.reset();
  // `health.reset()` above destroys the watch, unlike `health->reset()`, which queries the status.
  // The loop then drains the error flags raised here.
  glEnable(0xFFFF);
  while (glGetError() != GL_NO_ERROR) {
  }
}

// A loader returning null for every name must still give a usable object, with both watches off
// and no reset reported.
TEST(GpuHealth, WithoutEntryPointsNothingIsWatched) {
  VX_REQUIRE_GL(ctx);
  const auto none = [](const char*) -> GlProc { return nullptr; };
  auto health = GpuHealth::watch_current_context(none);
  EXPECT_FALSE(health->watch().errors);
  EXPECT_FALSE(health->watch().resets);
  EXPECT_EQ(health->reset(), std::nullopt);
}

}  // namespace
}  // namespace vx::render_gl
