#include "pennox/posix/thread_policy.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// This program links OpenBLAS, as the window program and the benchmarks do: it is loaded, its pool
// started from the environment, before main.
extern "C" int openblas_get_num_threads();
extern "C" int openblas_thread_timeout();
extern "C" void openblas_set_num_threads(int);

namespace vx::posix {
namespace {

constexpr const char* kChild = "VX_THREAD_POLICY_CHILD";

std::size_t task_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Run as this program's child, under the library's own defaults at load (three threads, or one per core
// on a smaller machine, and the long poll).
TEST(ThreadPolicy, Child) {
  if (!std::getenv(kChild)) GTEST_SKIP() << "runs only as the child of the thread policy test";
  const int started = openblas_get_num_threads();
  ASSERT_GE(started, 1);
  ASSERT_LE(started, 3);
  ASSERT_EQ(openblas_thread_timeout(), 28);
  const std::size_t before = task_count();
  const std::size_t pool = static_cast<std::size_t>(started - 1);  // the calling thread is the first
  set_thread_policy();
  // The pool started at load is gone, and the settings are read again: threads a factorisation asks for
  // later poll for the least time before they sleep.
  EXPECT_EQ(task_count(), before - pool);
  EXPECT_EQ(openblas_get_num_threads(), 1);
  EXPECT_EQ(openblas_thread_timeout(), 4);
  EXPECT_STREQ(std::getenv("OPENBLAS_THREAD_TIMEOUT"), "4");
  EXPECT_STREQ(std::getenv("OMP_WAIT_POLICY"), "PASSIVE");
  // Asked for again, the threads come back; a second call ends them again.
  openblas_set_num_threads(started);
  EXPECT_EQ(task_count(), before);
  set_thread_policy();
  EXPECT_EQ(task_count(), before - pool);
}

TEST(ThreadPolicy, AnOpenBlasLoadedAtStartUpTakesThePolicyAndEndsItsPool) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // A sharded or reporting run would hand its settings to the child, which would then skip its one case.
  const std::string command = std::string("env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE ") +
                              "-u GTEST_OUTPUT " + kChild + "=1 OPENBLAS_NUM_THREADS=3 OPENBLAS_THREAD_TIMEOUT=28 '" +
                              self + "' --gtest_filter=ThreadPolicy.Child 2>&1";
  std::string output;
  std::FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;) output.append(buffer, n);
  EXPECT_EQ(::pclose(child), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace vx::posix
