#include "gui/frame/gpu_watch.hpp"

#include <gtest/gtest.h>

namespace vx::gui {
namespace {

TEST(GpuWatch, ASoundContextGoesOn) { report_gpu_health({}, std::nullopt); }

// The first error reaches the uncaptured-error handler; a reset, which the errors after it only follow
// from, reaches the lost callback as a loss the program did not cause.
TEST(GpuWatchDeathTest, AnErrorOrAResetEndsTheProgramThroughTheDevicesHandlers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(report_gpu_health({"GL_INVALID_VALUE in glViewport", "GL_INVALID_ENUM in glEnable"}, std::nullopt),
               "fatal error: erreur de la carte graphique : GL_INVALID_VALUE in glViewport\n");
  EXPECT_DEATH(report_gpu_health({"GL_CONTEXT_LOST in glClear"}, render_gl::GpuReset::Innocent),
               "fatal error: carte graphique perdue \\(Unknown\\) : reinitialisation du contexte OpenGL "
               "\\(GL_INNOCENT_CONTEXT_RESET\\)\n");
}

}  // namespace
}  // namespace vx::gui
