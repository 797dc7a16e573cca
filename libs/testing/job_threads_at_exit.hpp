#pragma once
// Included by one file of every test program whose cases start job threads (a rebuild, a drawing's
// projection, a part's refinement, a simulation): the program ends only once those threads have ended.
// A worker still releasing its shapes while the exit frees the kernel's allocator and the program's
// statics reads freed memory, after every case has passed.
#include <gtest/gtest.h>

#include <chrono>

#include "jobs/thread.hpp"

namespace vx::testing {

class JobThreadsAtExit final : public ::testing::Environment {
 public:
  void TearDown() override {
    // Only a guard against a thread that never ends: a slow machine takes what it needs.
    EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(120))) << "a job thread never ended";
  }
};

// Registered once however many files include this.
[[maybe_unused]] inline ::testing::Environment* const job_threads_at_exit =
    ::testing::AddGlobalTestEnvironment(new JobThreadsAtExit);

}  // namespace vx::testing
