/*
 * Covers refusal through the environment switch, a real context opening and the renderer-name
 * check, which needs no GPU.
 */
#include "egl/headless.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/temp_folder.hpp"

namespace vx::egl {
namespace {

TEST(Headless, OpensACoreContextOrSaysWhyAndHonoursTheNoGpuSwitch) {
  {
    testing::EnvScope off("VEXTREL_NO_GPU", "1");
    auto refused = open_headless_context(3, 3);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "VEXTREL_NO_GPU");
  }
  auto opened = open_headless_context(3, 3);
  if (!opened) {
    // Without a usable GPU the test is skipped, unless VEXTREL_REQUIRE_GPU is set to any value,
    // even an empty one, which turns the skip into a failure.
    if (std::getenv("VEXTREL_REQUIRE_GPU")) FAIL() << opened.error();
    GTEST_SKIP() << opened.error();
  }
  EXPECT_TRUE((*opened)->make_current());
  (*opened)->release();
}

TEST(Headless, SoftwareRasterisersAreRecognised) {
  EXPECT_TRUE(software_renderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(software_renderer("softpipe"));
  EXPECT_FALSE(software_renderer("AMD Radeon RX 6600"));
}

}  // namespace
}  // namespace vx::egl
