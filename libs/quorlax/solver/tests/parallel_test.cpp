#include "quorlax/solver/parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <pthread.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include "jobs/catalogue.hpp"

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

// TBB makes its workers from the first thread that hands it work and they bore its name: the solve job's
// were "vextrel-solve". A worker that joins one of the solver's smaller arenas bears the pool's name.
TEST(SolverLoops, PoolWorkersJoiningTheSolversOwnArenasBearThePoolsName) {
  std::mutex m;
  std::set<std::string> names;  // of the threads other than the caller that ran pieces
  bool kept = false;
  std::thread job([&] {
    (void)pthread_setname_np(pthread_self(), std::string(jobs::kSolveThread).c_str());
    const std::thread::id self = std::this_thread::get_id();
    // Eight pieces are worth two threads: a kept arena of two wherever the pool has five threads or more.
    kept = loop_threads(8) == 2 && loop_arena(2) != nullptr;
    if (!kept) return;
    for (int round = 0; round < 20; ++round)
      parallel_ranges(
          8,
          [&](std::size_t, std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // long enough for a worker to take some
            if (std::this_thread::get_id() == self) return;
            char name[16] = {};
            (void)pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard lock(m);
            names.insert(name);
          },
          1);
  });
  job.join();
  if (!kept) GTEST_SKIP() << "a pool of fewer than five threads runs two-thread loops in the caller's arena";
  EXPECT_FALSE(names.empty()) << "no worker joined the loops";
  for (const std::string& name : names) EXPECT_EQ(name, jobs::kPoolWorkerName);
}

// The width of a run of passes, fed the times a machine would give each width: it moves only where a width
// is clearly faster, goes all the way when each step is, and ignores a load that grows or fades while
// every width costs alike. The next run starts a step wider than this one ended; the thread's loops are
// its own again after it.
TEST(SolverLoops, PassWidthsFollowThePassTimes) {
  if (tbb::info::default_concurrency() < 2) GTEST_SKIP() << "one thread: no width to choose";
  std::size_t narrowest = 0;
  while (width_cap(narrowest) > 1) ++narrowest;
  struct Case {
    const char* what;
    double (*seconds)(std::size_t step, int pass);
    bool narrows;
  };
  const Case cases[] = {
      {"the whole pool fastest", [](std::size_t step, int) { return 1.0 + 0.3 * static_cast<double>(step); }, false},
      {"alike, a load growing", [](std::size_t, int pass) { return 1.0 + 0.05 * pass; }, false},
      {"alike, a load fading", [](std::size_t, int pass) { return 10.0 - 0.24 * pass; }, false},
      {"each step narrower faster", [](std::size_t step, int) { return 1.0 / (1.0 + static_cast<double>(step)); }, true},
  };
  constexpr int kPasses = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> steps;
    {
      PassWidths widths;
      for (int pass = 0; pass < kPasses; ++pass) {
        widths.begin_pass();
        steps.push_back(loop_width_step());
        widths.end_pass(c.seconds(loop_width_step(), pass));
      }
    }
    EXPECT_EQ(loop_width_step(), 0u);
    const auto at = [&](std::size_t step) { return std::count(steps.begin(), steps.end(), step); };
    if (c.narrows) {
      // Narrowed a step at a time to the calling thread alone, then stays there but for its probes back.
      EXPECT_LT(std::find(steps.begin(), steps.end(), narrowest) - steps.begin(), kPasses / 2);
      EXPECT_GE(std::count(steps.end() - 10, steps.end(), narrowest), 6);
      PassWidths next;
      next.begin_pass();
      EXPECT_EQ(loop_width_step(), narrowest - 1);
    } else {
      // Only its probes ran a step narrower: a quarter of the passes at most.
      EXPECT_EQ(static_cast<std::size_t>(at(0) + at(1)), steps.size());
      EXPECT_LE(at(1), kPasses / 4);
      PassWidths next;
      next.begin_pass();
      EXPECT_EQ(loop_width_step(), 0u);
    }
  }
}

}  // namespace
}  // namespace vx::quorlax::detail
