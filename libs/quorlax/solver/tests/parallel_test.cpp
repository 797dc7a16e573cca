#include "quorlax/solver/parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>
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
    kept = loop_threads(8) == 2 && loop_arena(2) != nullptr && loop_cap() >= 2;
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
  if (!kept) GTEST_SKIP() << "a pool of fewer than five threads runs two-thread loops in the caller's arena, or the "
                              "machine's other sessions leave this process one core";
  EXPECT_FALSE(names.empty()) << "no worker joined the loops";
  for (const std::string& name : names) EXPECT_EQ(name, jobs::kPoolWorkerName);
}

// Loops held narrower than the pool run on threads kept for their width: every index once, on the same few
// threads loop after loop, a piece's failure reaching the caller, a loop within a piece on its thread, and
// a second caller meanwhile told that the threads are busy (it runs nothing).
TEST(SolverLoops, KeptThreadsRunEveryIndexOnceOnTheSameFewThreads) {
  struct Case {
    std::size_t width, n, grain;
  };
  for (const Case c : {Case{2, 1, 1}, Case{2, 7, 1}, Case{3, 1000, 64}, Case{4, 100003, 1}, Case{4, 100003, 5000},
                       Case{8, 4096, 512}}) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", " << c.n << " indices, grain " << c.grain);
    std::vector<std::atomic<int>> hits(c.n);
    std::mutex m;
    std::set<std::thread::id> ids;
    for (int round = 0; round < 20; ++round) {
      auto body = [&](std::size_t b, std::size_t e) {
        ASSERT_LE(b, e);
        ASSERT_LE(e, c.n);
        for (std::size_t i = b; i < e; ++i) hits[i].fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(m);
        ids.insert(std::this_thread::get_id());
      };
      ASSERT_TRUE(on_kept_threads(c.width, c.n, c.grain, body));
    }
    for (std::size_t i = 0; i < c.n; ++i) ASSERT_EQ(hits[i].load(), 20) << i;
    EXPECT_LE(ids.size(), c.width);
  }

  // Many short loops one after another, as a solve's passes come: a wake lost between a loop's last piece
  // and its caller's sleep, or between a loop's start and its helpers' sleep, leaves this waiting for ever.
  std::atomic<std::size_t> total{0};
  auto short_loop = [&](std::size_t b, std::size_t e) { total += e - b; };
  for (int round = 0; round < 20000; ++round) ASSERT_TRUE(on_kept_threads(4, 64, 1, short_loop));
  EXPECT_EQ(total.load(), 20000u * 64u);

  // A piece that throws: the caller gets the error once every piece is done, and the threads serve on.
  std::atomic<std::size_t> ran{0};
  auto failing = [&](std::size_t b, std::size_t e) {
    ran += e - b;
    if (b == 0) throw std::runtime_error("piece failed");
  };
  EXPECT_THROW((void)on_kept_threads(3, 10000, 16, failing), std::runtime_error);
  EXPECT_EQ(ran.load(), 10000u);
  std::atomic<std::size_t> after{0};
  auto counting = [&](std::size_t b, std::size_t e) { after += e - b; };
  EXPECT_TRUE(on_kept_threads(3, 10000, 16, counting));
  EXPECT_EQ(after.load(), 10000u);

  // A loop within a piece runs there, on the piece's thread.
  std::atomic<int> inner_elsewhere{0};
  std::atomic<std::size_t> inner_done{0};
  auto outer = [&](std::size_t b, std::size_t e) {
    const std::thread::id self = std::this_thread::get_id();
    auto inner = [&](std::size_t ib, std::size_t ie) {
      if (std::this_thread::get_id() != self) ++inner_elsewhere;
      inner_done += ie - ib;
    };
    for (std::size_t i = b; i < e; ++i) EXPECT_TRUE(on_kept_threads(2, 100, 1, inner));
  };
  EXPECT_TRUE(on_kept_threads(2, 64, 1, outer));
  EXPECT_EQ(inner_elsewhere.load(), 0);
  EXPECT_EQ(inner_done.load(), 64u * 100u);

  // Two callers at once: each loop either runs whole or not at all.
  auto caller = [](std::size_t& whole, std::size_t& refused) {
    for (int round = 0; round < 200; ++round) {
      std::atomic<std::size_t> count{0};
      auto body = [&](std::size_t b, std::size_t e) { count += e - b; };
      if (on_kept_threads(2, 5000, 8, body)) {
        whole += count.load() == 5000 ? 1 : 0;
      } else {
        refused += count.load() == 0 ? 1 : 0;
      }
    }
  };
  std::size_t whole_a = 0, refused_a = 0, whole_b = 0, refused_b = 0;
  std::thread a([&] { caller(whole_a, refused_a); });
  std::thread b([&] { caller(whole_b, refused_b); });
  a.join();
  b.join();
  EXPECT_EQ(whole_a + refused_a, 200u);
  EXPECT_EQ(whole_b + refused_b, 200u);
}

// The loops' width read from a process listing: a fake /proc of sessions whose processes (and, for those
// of several threads, their threads) are runnable or asleep, beside ours (process 1000, busy on all its
// threads, in session 100) on 15 cores.
TEST(SolverLoops, GroupWidthFollowsTheOtherSessionsRunnableWork) {
  struct Process {
    long session;
    const char* states;  // one per thread; several: a process of several threads, its first thread's listed
  };
  struct Case {
    const char* what;
    const char* autogroup;  // the switch's file, or none
    std::vector<Process> processes;
    std::size_t pool, width;
  };
  const std::vector<Process> busy15(15, Process{0, "R"});
  auto sessions = [](std::vector<Process> ps) {
    for (std::size_t i = 0; i < ps.size(); ++i) ps[i].session = 200 + static_cast<long>(i);
    return ps;
  };
  const std::vector<Case> cases = {
      {"an idle machine", "1", {{200, "S"}, {201, "SS"}, {100, "S"}}, 15, 15},
      {"a busy session per core", "1", sessions(busy15), 15, 1},
      {"eight sessions busy on two threads each", "1", sessions(std::vector<Process>(8, Process{0, "RR"})), 15, 2},
      {"three busy sessions leave twelve cores", "1", sessions(std::vector<Process>(3, Process{0, "R"})), 15, 12},
      {"a smaller pool than the share", "1", sessions(std::vector<Process>(3, Process{0, "R"})), 4, 4},
      {"one session busy on many threads, asleep on its first",
       "1", {{200, "SRRRRRRRRRRRRRRRRRRR"}}, 15, 8},
      {"the same processes in one session", "1", {{200, "R"}, {200, "R"}, {200, "R"}, {200, "R"}, {200, "R"}, {200, "R"}, {200, "R"}}, 15, 8},
      {"busy processes in our own session", "1", std::vector<Process>(15, Process{100, "R"}), 15, 15},
      {"one busy in our own session beside a busy session per core", "1",
       [&] {
         std::vector<Process> ps = sessions(busy15);
         ps.push_back({100, "R"});
         return ps;
       }(),
       15, 15},
      {"the kernel's threads", "1", std::vector<Process>(15, Process{0, "R"}), 15, 15},
      {"autogroup off", "0", sessions(busy15), 15, 15},
      {"no autogroup in the kernel", nullptr, sessions(busy15), 15, 15},
  };
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("vx-group-width-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sys/kernel");
    if (c.autogroup) std::ofstream(root / "sys/kernel/sched_autogroup_enabled") << c.autogroup << "\n";
    std::filesystem::create_directories(root / "self");  // not a process: skipped
    int pid = 1000;
    {
      // Ours, first: never counted against itself.
      std::filesystem::create_directories(root / "1000");
      std::ofstream(root / "1000/stat") << "1000 (solver) R 1 1000 100 0 -1 0 0 0 0 0 0 0 0 0 20 0 15 0 1 1 1\n";
      pid += 100;
    }
    for (const Process& p : c.processes) {
      const std::string states = p.states;
      const std::filesystem::path dir = root / std::to_string(pid);
      auto stat = [&](int id, char state) {
        // The name holds a space and a parenthesis, as a program's may.
        return std::to_string(id) + " (busy) x) " + state + " 1 " + std::to_string(id) + " " + std::to_string(p.session) +
               " 0 -1 4194304 0 0 0 0 100 5 0 0 20 0 " + std::to_string(states.size()) + " 0 123 1000 200\n";
      };
      std::filesystem::create_directories(dir / "task");
      std::ofstream(dir / "stat") << stat(pid, states[0]);
      if (states.size() > 1)
        for (std::size_t t = 0; t < states.size(); ++t) {
          std::filesystem::create_directories(dir / "task" / std::to_string(pid + static_cast<int>(t)));
          std::ofstream(dir / "task" / std::to_string(pid + static_cast<int>(t)) / "stat")
              << stat(pid + static_cast<int>(t), states[t]);
        }
      pid += 100;
    }
    EXPECT_EQ(group_width(root, 1000, 100, 15, c.pool), c.width);
  }
  std::filesystem::remove_all(root);
  // A listing that cannot be read: the whole pool.
  EXPECT_EQ(group_width(root / "absent", 1000, 100, 15, 15), 15u);
  // This machine's: one thread at least, the pool at most.
  EXPECT_GE(loop_cap(), 1u);
  EXPECT_LE(loop_cap(), static_cast<std::size_t>(tbb::info::default_concurrency()));
}

}  // namespace
}  // namespace vx::quorlax::detail
