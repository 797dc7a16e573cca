#include "pennox/posix/memory.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <charconv>
#include <fstream>
#include <string>

namespace vx::posix {
namespace {

std::uint64_t own_data_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmData:")) {
      const std::size_t digits = line.find_first_of("0123456789");
      std::uint64_t kb = 0;
      std::from_chars(line.data() + digits, line.data() + line.size(), kb);
      return kb * 1024;
    }
  return 0;
}

// A process started under `ulimit -d` (or -v) is refused past its limit whatever the machine has: the
// limit and what it leaves of what the process holds count as the memory it may use.
TEST(MemoryLimits, TheProcesssOwnDataLimitBoundsTheLimitAndWhatIsLeft) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_DATA, &saved), 0);
  const std::uint64_t held = own_data_bytes();
  ASSERT_GT(held, 0u);
  constexpr std::uint64_t kRoom = std::uint64_t{1} << 30;
  rlimit lowered = saved;
  lowered.rlim_cur = held + kRoom;
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < lowered.rlim_cur) GTEST_SKIP() << "hard limit below the test's";
  ASSERT_EQ(::setrlimit(RLIMIT_DATA, &lowered), 0);
  const auto limit = memory_limit_bytes();
  const auto left = available_memory_bytes();
  ::setrlimit(RLIMIT_DATA, &saved);
  ASSERT_TRUE(limit.has_value());
  ASSERT_TRUE(left.has_value());
  EXPECT_LE(*limit, held + kRoom);
  // What the process took between the two readings is all that may differ.
  EXPECT_LE(*left, kRoom);
  EXPECT_GT(*left, kRoom / 2);
}

}  // namespace
}  // namespace vx::posix
