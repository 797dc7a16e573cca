#include "jobs/stop_signal.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vx::jobs {
namespace {

using namespace std::chrono_literals;

// SIGTERM raised at the process does not end it: the flag comes up and the waker runs, off the handler.
TEST(StopSignal, SigtermRaisesTheFlagAndWakesTheWatcher) {
  std::atomic<int> woken{0};
  std::atomic<bool> on_signal_thread{false};
  const std::thread::id self = std::this_thread::get_id();
  ASSERT_TRUE(watch_stop_signal([&] {
    on_signal_thread = std::this_thread::get_id() == self;
    ++woken;
  }));
  EXPECT_FALSE(stop_signal_received());
  ASSERT_EQ(::raise(SIGTERM), 0);
  for (int i = 0; i < 400 && woken.load() == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(woken.load(), 1);
  EXPECT_TRUE(stop_signal_received());
  EXPECT_FALSE(on_signal_thread.load());
  // A second watch only replaces the waker; the old one is not called again.
  std::atomic<int> again{0};
  ASSERT_TRUE(watch_stop_signal([&] { ++again; }));
  ASSERT_EQ(::raise(SIGTERM), 0);
  for (int i = 0; i < 400 && again.load() == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(again.load(), 1);
  EXPECT_EQ(woken.load(), 1);
  ASSERT_TRUE(watch_stop_signal({}));  // the test's counters go out of scope: nothing may call them
}

}  // namespace
}  // namespace vx::jobs
