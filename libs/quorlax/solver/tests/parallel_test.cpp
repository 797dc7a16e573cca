#include "quorlax/solver/parallel.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include <tbb/task_arena.h>

namespace vx::quorlax::detail {
namespace {

// The threads that ran a loop's pieces.
std::set<std::thread::id> threads_of(std::size_t n, std::size_t grain) {
  std::mutex m;
  std::set<std::thread::id> ids;
  parallel_ranges(
      n,
      [&](std::size_t b, std::size_t e) {
        volatile double s = 0;
        for (std::size_t i = b; i < e; ++i) s = s + static_cast<double>(i);
        std::lock_guard lock(m);
        ids.insert(std::this_thread::get_id());
      },
      grain);
  return ids;
}

TEST(SolverLoops, SmallLoopsStayOnTheCallingThreadAndTheCallersArenaBoundsTheRest) {
  // Below two threads' worth of pieces: the caller alone, whatever the pool.
  for (const std::size_t n : {1u, 511u, 7u * 512u}) {
    const auto ids = threads_of(n, 512);
    ASSERT_EQ(ids.size(), 1u) << n;
    EXPECT_EQ(*ids.begin(), std::this_thread::get_id()) << n;
  }
  EXPECT_EQ(loop_threads(7), 1u);
  EXPECT_EQ(loop_threads(8), std::min<std::size_t>(2, tbb::this_task_arena::max_concurrency()));
  // A caller that keeps the solver to two threads is obeyed by a loop that could take many.
  tbb::task_arena two(2);
  two.execute([&] {
    EXPECT_LE(loop_threads(4000), 2u);
    EXPECT_LE(threads_of(1u << 20, 64).size(), 2u);
  });
  // Reductions give the same bits on any number of threads.
  auto sum = [] { return chunked_sum(100000, [](std::size_t i) { return 1.0 / (1.0 + static_cast<double>(i)); }); };
  const double pooled = sum();
  double alone = 0;
  tbb::task_arena(1).execute([&] { alone = sum(); });
  EXPECT_EQ(pooled, alone);
}

}  // namespace
}  // namespace vx::quorlax::detail
