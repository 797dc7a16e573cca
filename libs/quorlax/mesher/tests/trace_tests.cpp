#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "quorlax/mesher/trace.hpp"

namespace vx::quorlax {
namespace {

TEST(Trace, SwitchIsReadOnceAndLinesCarryThePrefix) {
  // A fresh process, so that the switch is decided inside it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUORLAX_MESH_TRACE", "", 1);
        trace::line("peau : tour {}, {} noeuds, {:.2f} s", 0, 12, 0.5);
        unsetenv("QUORLAX_MESH_TRACE");
        trace::line("retournees {}", 3);  // still on: the variable is not read again
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^\\[mailleur\\] peau : tour 0, 12 noeuds, 0\\.50 s\n\\[mailleur\\] retournees 3\n$");
  EXPECT_EXIT(
      {
        unsetenv("QUORLAX_MESH_TRACE");
        trace::line("peau : {} plis defaits", 2);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^$");
  EXPECT_EQ(trace::seconds_since(trace::Clock::now() + std::chrono::hours(1)), 0);
}

TEST(Trace, ALineTimeIsReadAfterTheStepInItsArguments) {
  // The step waits for the monotonic clock to pass 50 ms after the start: read with the line's
  // formatting, the time includes it, whatever order the arguments are evaluated in.
  const auto start = trace::Clock::now();
  const auto step = [&] {
    while (trace::Clock::now() < start + std::chrono::milliseconds(50)) {
    }
    return 3;
  };
  const std::string text = fmt::format("retournees {}, {:.3f} s", step(), trace::since(start));
  ASSERT_TRUE(text.starts_with("retournees 3, ")) << text;
  EXPECT_GE(std::stod(text.substr(14)), 0.05) << text;
  EXPECT_EQ(fmt::format("{:.2f}", trace::since(trace::Clock::now() + std::chrono::hours(1))), "0.00");
}

}  // namespace
}  // namespace vx::quorlax
