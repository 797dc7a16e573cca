#include "quorlax/solver/parallel.hpp"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// Whether the scheduler shares the processors between sessions (autogroup): each session's threads form
// one group, and the groups share alike.
bool autogroup_on(const std::filesystem::path& proc) {
  std::ifstream in(proc / "sys/kernel/sched_autogroup_enabled");
  int on = 0;
  return in >> on && on != 0;
}

// The state, the session and the thread count of a stat line ("pid (comm) state ppid pgrp session ...";
// the name may hold spaces and parentheses: the last ')' ends it).
struct Stat {
  char state = 0;
  long session = 0, threads = 1;
};
std::optional<Stat> read_stat(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  Stat s;
  long ppid = 0, pgrp = 0;
  if (!(fields >> s.state >> ppid >> pgrp >> s.session)) return std::nullopt;
  std::string field;
  for (int i = 7; i <= 19; ++i) fields >> field;
  if (!(fields >> s.threads)) s.threads = 1;
  return s;
}

bool numeric(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The cores this process may run on: all of them unless it is pinned to fewer.
std::size_t machine_cores() {
  static const std::size_t n = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<std::size_t>(CPU_COUNT(&set));
    return static_cast<std::size_t>(std::max(::sysconf(_SC_NPROCESSORS_ONLN), 1L));
  }();
  return n;
}

constexpr std::chrono::steady_clock::duration kCapAge = std::chrono::milliseconds(500);
std::atomic<std::size_t> cap{0};
std::atomic<std::chrono::steady_clock::rep> cap_read_at{0};
std::mutex cap_reading;

// Sleeping on a word until it is no longer `seen`, and waking its sleepers, on the kernel's futex itself:
// every wake is a call, where the library's atomic notify skips it when its own count of sleepers reads
// none, a read the word's release store just before may pass, so that a helper counting itself in then
// could sleep through its loop. The futex's wait checks the word as it sleeps, so no wake is lost.
void sleep_while(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}
void wake_all(std::atomic<std::uint32_t>& word) {
  (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

// The threads kept for loops of one width: width - 1 helpers, started with the first such loop and kept
// for the process's life (as the arenas), asleep on `call` between loops. A loop is published as a new
// `call`; its pieces are claimed from `claim` (the loop's number, high half, beside the next piece), so a
// helper that wakes late for a loop already done claims nothing, and the loop's fields stay as written
// until its last claimed piece is done.
class KeptThreads {
 public:
  explicit KeptThreads(std::size_t width) : width_(width) {
    // A thread refused (the process's limit) leaves fewer helpers, not a throw that would free this
    // object under the ones already started: the caller and those helpers take every piece.
    try {
      for (std::size_t i = 1; i < width; ++i) std::thread([this] { serve(); }).detach();
    } catch (const std::system_error&) {
    }
  }

  bool run(std::size_t n, std::size_t grain, RangeRun body_run, void* body) {
    std::unique_lock lock(calling_, std::try_to_lock);
    if (!lock) return false;
    // A few pieces a thread, so that the pieces a descheduled thread holds are a small part.
    const std::size_t piece = std::max(grain, (n + 8 * width_ - 1) / (8 * width_));
    const auto pieces = static_cast<std::uint32_t>((n + piece - 1) / piece);
    run_ = body_run, body_ = body, n_ = n, piece_ = piece;
    pieces_.store(pieces, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    error_ = nullptr;
    const std::uint32_t number = call_.load(std::memory_order_relaxed) + 1;
    claim_.store(std::uint64_t{number} << 32, std::memory_order_release);
    call_.store(number, std::memory_order_release);
    wake_all(call_);
    work(number);
    for (std::uint32_t d = done_.load(std::memory_order_acquire); d != pieces; d = done_.load(std::memory_order_acquire))
      sleep_while(done_, d);
    if (error_) std::rethrow_exception(error_);
    return true;
  }

  // Whether this thread is running a piece of a loop on kept threads.
  static bool inside() { return in_piece_; }

 private:
  void serve() {
    (void)pthread_setname_np(pthread_self(), std::string(jobs::kPoolWorkerName).c_str());
    std::uint32_t seen = 0;
    for (;;) {
      sleep_while(call_, seen);
      const std::uint32_t now = call_.load(std::memory_order_acquire);
      if (now == seen) continue;
      seen = now;
      work(seen);
    }
  }

  void work(std::uint32_t number) {
    for (;;) {
      std::uint64_t c = claim_.load(std::memory_order_acquire);
      std::uint32_t index = 0;
      do {
        // Another loop's word, or every piece taken: nothing left here.
        if (static_cast<std::uint32_t>(c >> 32) != number) return;
        index = static_cast<std::uint32_t>(c);
        if (index >= pieces_.load(std::memory_order_relaxed)) return;
      } while (!claim_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire));
      const std::size_t begin = index * piece_, end = std::min(n_, begin + piece_);
      in_piece_ = true;
      try {
        run_(body_, begin, end);
      } catch (...) {
        std::lock_guard lock(error_lock_);
        if (!error_) error_ = std::current_exception();
      }
      in_piece_ = false;
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces_.load(std::memory_order_relaxed))
        wake_all(done_);
    }
  }

  const std::size_t width_;
  std::mutex calling_;
  std::atomic<std::uint32_t> call_{0};
  std::atomic<std::uint64_t> claim_{0};
  std::atomic<std::uint32_t> pieces_{0}, done_{0};
  RangeRun run_ = nullptr;
  void* body_ = nullptr;
  std::size_t n_ = 0, piece_ = 1;
  std::mutex error_lock_;
  std::exception_ptr error_;
  static thread_local bool in_piece_;
};
thread_local bool KeptThreads::in_piece_ = false;

std::array<std::atomic<KeptThreads*>, kMostThreads + 1> kept_threads{};

}  // namespace

bool run_on_kept_threads(std::size_t width, std::size_t n, std::size_t grain, RangeRun run, void* body) {
  if (n == 0) return true;
  // A loop within a piece runs on the piece's thread, whose companions are busy with the outer loop.
  if (KeptThreads::inside()) {
    run(body, 0, n);
    return true;
  }
  if (width < 2 || width > kMostThreads) return false;
  std::atomic<KeptThreads*>& slot = kept_threads[width];
  KeptThreads* kept = slot.load(std::memory_order_acquire);
  if (!kept) {
    std::lock_guard lock(making);
    kept = slot.load(std::memory_order_relaxed);
    if (!kept) {
      kept = new KeptThreads(width);
      slot.store(kept, std::memory_order_release);
    }
  }
  return kept->run(n, std::max<std::size_t>(grain, 1), run, body);
}

std::size_t group_width(const std::filesystem::path& proc, long own_pid, long own_session, std::size_t cores,
                        std::size_t pool) {
  pool = std::max<std::size_t>(pool, 1);
  cores = std::max<std::size_t>(cores, 1);
  if (!autogroup_on(proc)) return pool;
  std::map<long, std::size_t> runnable;  // of each session, kernel threads (session 0) aside
  std::error_code ec;
  for (std::filesystem::directory_iterator it(proc, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!numeric(name) || std::stol(name) == own_pid) continue;
    const std::optional<Stat> s = read_stat(it->path() / "stat");
    if (!s || s->session == 0) continue;
    if (s->threads <= 1) {
      if (s->state == 'R') ++runnable[s->session];
      continue;
    }
    // A process's state is its first thread's: a busy program's workers are counted one by one.
    std::error_code task_ec;
    for (std::filesystem::directory_iterator t(it->path() / "task", task_ec), tend; !task_ec && t != tend;
         t.increment(task_ec)) {
      const std::optional<Stat> ts = read_stat(t->path() / "stat");
      if (ts && ts->state == 'R') ++runnable[s->session];
    }
  }
  // Work of our own session shares our group per thread: there every thread held back is share given up.
  if (runnable.contains(own_session)) return pool;
  if (runnable.empty()) return pool;
  // The groups share the cores alike, but a group runs on one core per runnable thread at most and leaves
  // the rest of its share to the others: the level the groups are filled to.
  std::vector<std::size_t> wants;
  for (const auto& [session, threads] : runnable) wants.push_back(std::min(threads, cores));
  wants.push_back(pool);
  std::sort(wants.begin(), wants.end());
  double left = static_cast<double>(cores), level = left;
  for (std::size_t i = 0; i < wants.size(); ++i) {
    level = left / static_cast<double>(wants.size() - i);
    if (static_cast<double>(wants[i]) >= level) break;
    left -= static_cast<double>(wants[i]);
  }
  // A share within a hundredth of a whole core is that core.
  const auto width = static_cast<std::size_t>(std::ceil(std::min(level, static_cast<double>(pool)) - 0.01));
  return std::clamp<std::size_t>(width, 1, pool);
}

std::size_t loop_cap() {
  const std::chrono::steady_clock::rep now = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto fresh = [&](std::size_t c) {
    return c != 0 && now - cap_read_at.load(std::memory_order_relaxed) < kCapAge.count();
  };
  std::size_t c = cap.load(std::memory_order_relaxed);
  if (fresh(c)) return c;
  // One thread reads the listing; loops started meanwhile keep the width read last.
  std::unique_lock lock(cap_reading, std::try_to_lock);
  if (!lock) return c != 0 ? c : pool_threads();
  c = cap.load(std::memory_order_relaxed);
  if (fresh(c)) return c;
  c = group_width("/proc", static_cast<long>(::getpid()), static_cast<long>(::getsid(0)), machine_cores(),
                  pool_threads());
  cap_read_at.store(now, std::memory_order_relaxed);
  cap.store(c, std::memory_order_relaxed);
  return c;
}

bool loops_held(std::size_t cap) { return cap < pool_threads(); }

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
