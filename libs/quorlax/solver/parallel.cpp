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

std::size_t pool_threads() {
  static const std::size_t n = static_cast<std::size_t>(std::max(tbb::info::default_concurrency(), 1));
  return n;
}

thread_local std::size_t width_step = 0;
// The step the last run of passes ended at.
std::atomic<std::size_t> last_held{0};

}  // namespace

std::size_t width_cap(std::size_t step) {
  if (step == 0) return kMostThreads;
  return std::max<std::size_t>(std::bit_floor(std::max<std::size_t>(pool_threads() - 1, 1)) >> (step - 1), 1);
}

std::size_t loop_width_step() { return width_step; }

PassWidths::PassWidths() : outer_(width_step) {
  // The steps that narrow this thread's loops: none where its arena is already that narrow.
  const std::size_t here = std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(tbb::this_task_arena::max_concurrency(), 1)),
       std::max<std::size_t>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 1),
       std::min(kMostThreads, width_cap(outer_))});
  while (width_cap(narrowest_ + 1) < std::min(here, width_cap(narrowest_)) && width_cap(narrowest_) > 1) ++narrowest_;
  const std::size_t last = last_held.load(std::memory_order_relaxed);
  held_ = current_ = std::min(last > 0 ? last - 1 : 0, narrowest_);
  if (narrowest_ == 0) current_ = outer_;  // nothing to choose: the loops go on as the thread's others
}

PassWidths::~PassWidths() {
  width_step = outer_;
  if (narrowest_ > 0) last_held.store(held_, std::memory_order_relaxed);
}

void PassWidths::begin_pass() {
  width_step = current_;
  start_ = std::chrono::steady_clock::now();
}

void PassWidths::end_pass() {
  end_pass(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
}

void PassWidths::end_pass(double seconds) {
  if (narrowest_ == 0) return;
  switch (phase_) {
    case Phase::Cold:  // the first pass touches its data first: not a fair time
      phase_ = Phase::Before;
      break;
    case Phase::Before: {
      before_s_ = seconds;
      const bool wider = held_ == narrowest_ || (wider_next_ && held_ > 0);
      probed_ = wider ? held_ - 1 : held_ + 1;
      phase_ = Phase::Probe;
      break;
    }
    case Phase::Probe:
      // The first pass at another width hands the pool's threads over to it: its second is timed.
      if (++settled_ < kSettlingPasses) break;
      probe_s_ = seconds;
      settled_ = 0;
      phase_ = Phase::After;
      break;
    case Phase::After:
      if (++settled_ < kSettlingPasses) break;
      settled_ = 0;
      if (probe_s_ < (1.0 - kWinMargin) * 0.5 * (before_s_ + seconds)) {
        wider_next_ = probed_ < held_;  // on the same way at once
        held_ = probed_;
        wait_ = 1;
        phase_ = Phase::Before;
      } else {
        wider_next_ = !wider_next_;
        left_ = wait_;
        wait_ = std::min(2 * wait_, kLongestWait);
        phase_ = Phase::Hold;
      }
      break;
    case Phase::Hold:
      if (--left_ == 0) phase_ = Phase::Before;
      break;
  }
  current_ = phase_ == Phase::Probe ? probed_ : held_;
}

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
  return kept_arena(threads);
}

tbb::task_arena* kept_arena(std::size_t threads) {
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
