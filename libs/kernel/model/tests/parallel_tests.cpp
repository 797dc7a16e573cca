#include "kernel/model/base/parallel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

namespace vx::kernel::model {
namespace {

struct Recorder {
  std::mutex mutex;
  std::vector<std::int32_t> order;
  std::set<std::thread::id> threads;
  void operator()(std::int32_t i) {
    std::lock_guard lock(mutex);
    order.push_back(i);
    threads.insert(std::this_thread::get_id());
  }
};

auto standard_start = []<class Body>(Body&& body) { return std::thread(std::forward<Body>(body)); };

struct Case {
  unsigned hardware;
  std::int32_t first, end, grain;
  int workers;
};

TEST(ParallelFor, StartsWorkersByHardwareAndGrainAndRunsEveryIndexOnce) {
  const Case cases[] = {
      {8, 0, 10, 4, 2},   // 3 chunks: the caller and 2 workers
      {8, 5, 5, 1, 0},    // empty range
      {8, 7, 3, 1, 0},    // inverted range
      {8, 0, 1, 1, 0},    // one item
      {8, 0, 6, 6, 0},    // grain covers the range
      {1, 0, 50, 1, 0},   // one hardware thread
      {4, 0, 100, 0, 3},  // grain 0 is grain 1
      {4, -3, 9, -5, 3},  // negative grain is grain 1
  };
  for (const Case& c : cases) {
    Recorder recorder;
    const auto stats = detail::parallel_for_with(c.hardware, c.first, c.end, recorder, c.grain,
                                                 standard_start);
    EXPECT_EQ(stats.workers_started, c.workers) << c.first << ".." << c.end << " grain " << c.grain;
    EXPECT_FALSE(stats.start_failed);
    std::multiset<std::int32_t> seen(recorder.order.begin(), recorder.order.end());
    std::multiset<std::int32_t> expected;
    for (std::int32_t i = c.first; i < c.end; ++i) expected.insert(i);
    EXPECT_EQ(seen, expected);
    if (c.workers == 0) {
      // On the calling thread, in increasing order.
      std::vector<std::int32_t> sorted(expected.begin(), expected.end());
      EXPECT_EQ(recorder.order, sorted);
      if (!recorder.threads.empty()) {
        EXPECT_EQ(*recorder.threads.begin(), std::this_thread::get_id());
      }
    }
  }
}

TEST(ParallelFor, ClaimsNeverWrapPastTheLargestEnd) {
  Recorder recorder;
  const std::int32_t end = std::numeric_limits<std::int32_t>::max();
  detail::parallel_for_with(8, end - 20, end, recorder, 1, standard_start);
  ASSERT_EQ(recorder.order.size(), 20u);
  for (const std::int32_t i : recorder.order) EXPECT_GE(i, end - 20);
}

TEST(ParallelFor, AWorkerThatCannotStartJoinsTheOthersAndReportsFailure) {
  Recorder recorder;
  int started = 0;
  auto failing_start = [&]<class Body>(Body&& body) {
    if (started == 2) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++started;
    return std::thread(std::forward<Body>(body));
  };
  const auto stats = detail::parallel_for_with(8, 0, 64, recorder, 1, failing_start);
  EXPECT_TRUE(stats.start_failed);
  EXPECT_EQ(stats.workers_started, 2);
  EXPECT_EQ(recorder.order.size(), 64u);
}

// Run alone first: cheap work ends on the calling thread; work that outlasts the serial start gets
// workers for what is left, and every index still runs exactly once.
TEST(ParallelFor, SerialStartKeepsCheapWorkOnTheCallingThread) {
  Recorder cheap;
  // A window far above what 500 recorded calls take, so a test process held off the processor for a
  // while on a busy machine still ends inside it.
  const auto quick = detail::parallel_for_with(8, 0, 500, cheap, 1, standard_start, std::chrono::seconds(5));
  EXPECT_EQ(quick.workers_started, 0);
  std::vector<std::int32_t> in_order(500);
  std::iota(in_order.begin(), in_order.end(), 0);
  EXPECT_EQ(cheap.order, in_order);
  EXPECT_EQ(cheap.threads, std::set<std::thread::id>{std::this_thread::get_id()});

  Recorder slow;
  auto sleepy = [&](std::int32_t i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    slow(i);
  };
  const auto spread = detail::parallel_for_with(8, 0, 60, sleepy, 1, standard_start, std::chrono::milliseconds(3));
  EXPECT_GE(spread.workers_started, 1);
  EXPECT_LE(spread.workers_started, 7);
  std::multiset<std::int32_t> seen(slow.order.begin(), slow.order.end());
  std::multiset<std::int32_t> expected;
  for (std::int32_t i = 0; i < 60; ++i) expected.insert(i);
  EXPECT_EQ(seen, expected);
  // The items before the first worker ran on the calling thread, from the first index on.
  EXPECT_EQ(slow.order.front(), 0);
}

TEST(ParallelFor, PublicEntryRunsEveryIndex) {
  std::vector<int> hits(1000, 0);
  EXPECT_TRUE(parallel_for(0, 1000, [&](std::int32_t i) { ++hits[static_cast<std::size_t>(i)]; }, 1));
  EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), 1000);
}

}  // namespace
}  // namespace vx::kernel::model

#include <OSD.hxx>

#include <chrono>
#include <csignal>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {
namespace {

// A fault inside a guarded item becomes that item's failure, on the workers as on the calling thread,
// once the program has installed the kernel's signal handlers; the call itself is unaffected.
int fault_in_every_item() {
  OSD::SetSignal(OSD_SignalMode_Set, false);
  std::vector<int> ok(8, -1);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  auto item = [&](std::int32_t i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // lets every worker claim something
    {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    ok[static_cast<std::size_t>(i)] = kernel_guard([] { std::raise(SIGSEGV); });
  };
  const auto stats = detail::parallel_for_with(4, 0, 8, item, 1, standard_start);
  if (stats.workers_started != 3) return 3;
  if (threads.size() < 2) return 2;
  return ok == std::vector<int>(8, 0) ? 0 : 1;
}

TEST(ParallelForDeathTest, AFaultInAnItemBecomesItsFailureOnEveryThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(fault_in_every_item()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vx::kernel::model
