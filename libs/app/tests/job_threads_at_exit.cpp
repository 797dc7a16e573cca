// Every test process ends only once the job threads its test started have finished: a rebuild still
// inside the kernel while the process tears down its statics crashes after the test has passed.
#include <gtest/gtest.h>

#include <chrono>

#include "jobs/thread.hpp"

namespace {

class JobThreadsAtExit : public ::testing::Environment {
 public:
  void TearDown() override {
    using namespace std::chrono_literals;
    EXPECT_TRUE(vx::jobs::wait_for_threads(120s)) << "job threads still running when the tests ended";
  }
};

[[maybe_unused]] ::testing::Environment* const job_threads_at_exit =
    ::testing::AddGlobalTestEnvironment(new JobThreadsAtExit);

}  // namespace
