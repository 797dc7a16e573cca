#include "quorlax/solver/parallel.hpp"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <mutex>
#include <string>
#include <utility>

#include <pthread.h>

#include "jobs/catalogue.hpp"

namespace vx::quorlax::detail {
namespace {

constexpr std::size_t kMostThreads = 256;

// One arena per thread count, made when first needed and kept for the process's life: loops may run
// while the program's statics are torn down (work given up), and making an arena per loop would cost
// more than the small loops it serves.
std::array<std::atomic<tbb::task_arena*>, kMostThreads + 1> arenas{};
std::mutex making;

// TBB makes its workers from the first thread that hands it work, and they bear that thread's name: a pool
// worker that joins one of these arenas takes the pool's name, as those joining a job's own arena do.
struct WorkerNames final : tbb::task_scheduler_observer {
  explicit WorkerNames(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena) { observe(true); }
  void on_scheduler_entry(bool worker) override {
    thread_local bool named = false;
    if (!worker || std::exchange(named, true)) return;
    (void)pthread_setname_np(pthread_self(), std::string(jobs::kPoolWorkerName).c_str());
  }
};

struct KeptArena {
  explicit KeptArena(std::size_t threads) : arena(static_cast<int>(threads)) {}
  tbb::task_arena arena;
  WorkerNames names{arena};
};

}  // namespace

std::size_t loop_threads(std::size_t pieces) {
  const std::size_t wanted = pieces / kPiecesPerThread;
  if (wanted <= 1) return 1;
  // Within the arena the caller runs in (a caller that keeps the solver to fewer threads is obeyed)
  // and the process's limit.
  const std::size_t here = static_cast<std::size_t>(std::max(tbb::this_task_arena::max_concurrency(), 1));
  const std::size_t allowed =
      std::max<std::size_t>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 1);
  return std::min({wanted, here, allowed, kMostThreads});
}

tbb::task_arena* loop_arena(std::size_t threads) {
  // A loop worth half the caller's arena or more runs there: the large systems' loops follow one another
  // in one arena instead of handing the pool's threads from arena to arena at every step.
  const std::size_t here = static_cast<std::size_t>(std::max(tbb::this_task_arena::max_concurrency(), 1));
  if (2 * threads >= here) return nullptr;
  // The small ones share few arenas (2, 4, 8, ... threads), for the same reason.
  threads = std::min(std::bit_ceil(std::max<std::size_t>(threads, 2)), kMostThreads);
  std::atomic<tbb::task_arena*>& slot = arenas[threads];
  if (tbb::task_arena* a = slot.load(std::memory_order_acquire)) return a;
  std::lock_guard lock(making);
  if (tbb::task_arena* a = slot.load(std::memory_order_relaxed)) return a;
  tbb::task_arena* a = &(new KeptArena(threads))->arena;
  slot.store(a, std::memory_order_release);
  return a;
}

}  // namespace vx::quorlax::detail
