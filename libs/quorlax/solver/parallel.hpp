#pragma once
// Data-parallel loops of the solver on the process pool. Private to the module's sources.
//
// Sums use fixed chunks whose partial sums are added in chunk order, so a reduction gives the same
// bits whatever the number of threads.
//
// A loop is given threads by its size, not the whole pool: one per few pieces of its grain (the least
// work worth another thread), so that a small structure's loops run on the calling thread or a few, and
// the pool's other threads neither wake for them nor wait on them afterwards.
//
// Beside busy programs in sessions of their own, where the scheduler shares the processors between
// sessions (autogroup), the process may be given one core's worth in all, and a loop on fifteen threads
// then waits at its end for every descheduled one: every loop is held to the cores the process's group
// can be given (loop_cap). On an idle machine, or one whose load the scheduler shares per thread, that is
// the whole pool.
#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace vx::quorlax::detail {

inline constexpr std::size_t kReduceChunk = 4096;
inline constexpr std::size_t kPiecesPerThread = 4;

// The threads a loop of `pieces` pieces runs on: 1 (the calling thread alone) below two threads' worth,
// at most the arena the caller runs in.
std::size_t loop_threads(std::size_t pieces);
// The kept arena for that many threads (the next power of two), or none when the loop runs in the
// caller's own arena (half of its threads or more).
tbb::task_arena* loop_arena(std::size_t threads);

// The kept arena of `threads` threads (the next power of two), made on first use.
tbb::task_arena* kept_arena(std::size_t threads);

// The threads worth running in loops beside the machine's other work, from the process listing at `proc`
// (a /proc): with autogroup on, the other sessions' runnable threads and this process's pool (`pool`, of
// process `own_pid` in `own_session`) share the `cores` processors group by group, each group at most one
// core per runnable thread, and this is this group's share rounded up, 1 to `pool`. With autogroup off, no
// other session busy, other runnable work in our own session (shared per thread) or an unreadable
// listing: the whole pool.
std::size_t group_width(const std::filesystem::path& proc, long own_pid, long own_session, std::size_t cores,
                        std::size_t pool);
// The width every loop is held to: group_width of this machine, read again once half a second old (a scan
// costs a few milliseconds; an optimisation solves many times a second).
std::size_t loop_cap();
// Whether `cap` (loop_cap's width) holds the loops to fewer threads than the pool has.
bool loops_held(std::size_t cap);

// A loop held narrower than the pool runs on threads kept for that width: the caller and width - 1
// helpers of its own, which take pieces of at least `grain` one after another from a shared count (a
// thread the scheduler takes away holds one piece, and the others take the rest) and sleep between loops
// rather than spin, which beside busy sessions would only take share from the threads at work. The same
// threads serve every such loop, so the scheduler's share stays with the cores they run on. Returns false,
// having run nothing, where another caller holds those threads; a loop within a piece runs on its thread.
using RangeRun = void (*)(void* body, std::size_t begin, std::size_t end);
bool run_on_kept_threads(std::size_t width, std::size_t n, std::size_t grain, RangeRun run, void* body);
template <class F>
bool on_kept_threads(std::size_t width, std::size_t n, std::size_t grain, F& f) {
  return run_on_kept_threads(
      width, n, grain, [](void* body, std::size_t b, std::size_t e) { (*static_cast<F*>(body))(b, e); }, &f);
}

// f(begin, end) for pieces of [0, n).
template <class F>
void parallel_ranges(std::size_t n, F&& f, std::size_t grain = 512) {
  if (n == 0) return;
  if (grain == 0) grain = 1;
  const std::size_t threads = loop_threads((n + grain - 1) / grain);
  if (threads <= 1) return f(std::size_t{0}, n);
  const std::size_t cap = loop_cap();
  const std::size_t width = std::min(threads, cap);
  if (width <= 1) return f(std::size_t{0}, n);
  if (loops_held(cap) && on_kept_threads(width, n, grain, f)) return;
  auto body = [&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain),
                      [&](const tbb::blocked_range<std::size_t>& r) { f(r.begin(), r.end()); });
  };
  // Held narrower than its size asks, a loop takes the kept arena of that width.
  if (tbb::task_arena* arena = width == threads ? loop_arena(threads) : kept_arena(width)) {
    arena->execute(body);
  } else {
    body();
  }
}

// f(i) for every i in [0, n), on the pool.
template <class F>
void parallel_for_each(std::size_t n, F&& f, std::size_t grain = 512) {
  parallel_ranges(
      n,
      [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i != e; ++i) f(i);
      },
      grain);
}

// K sums over [0, n) at once, for a pass that also writes vectors: chunk(b, e) does the work of the
// indices [b, e) in order and returns their K sums; the chunks are kReduceChunk long and their sums are
// added in chunk order, so the bits are those of K separate chunked_sum calls, in one parallel step.
template <std::size_t K, class F>
std::array<double, K> chunked_sums(std::size_t n, F&& chunk) {
  std::array<double, K> total{};
  if (n == 0) return total;
  const std::size_t chunks = (n + kReduceChunk - 1) / kReduceChunk;
  if (chunks == 1) return chunk(std::size_t{0}, n);
  std::vector<std::array<double, K>> partial(chunks);
  parallel_ranges(
      chunks,
      [&](std::size_t first, std::size_t last) {
        for (std::size_t c = first; c != last; ++c) {
          const std::size_t b = c * kReduceChunk;
          partial[c] = chunk(b, b + kReduceChunk < n ? b + kReduceChunk : n);
        }
      },
      1);
  for (const std::array<double, K>& p : partial)
    for (std::size_t j = 0; j < K; ++j) total[j] += p[j];
  return total;
}

// Sum of term(i) over [0, n): chunks of kReduceChunk summed in index order, partials in chunk order.
template <class F>
double chunked_sum(std::size_t n, F&& term) {
  return chunked_sums<1>(n, [&](std::size_t b, std::size_t e) {
    double s = 0.0;
    for (std::size_t i = b; i < e; ++i) s += term(i);
    return std::array<double, 1>{s};
  })[0];
}

// Results of f(i) collected in index order.
template <class T, class F>
std::vector<T> parallel_map(std::size_t n, F&& f, std::size_t grain = 256) {
  std::vector<T> out(n);
  parallel_for_each(n, [&](std::size_t i) { out[i] = f(i); }, grain);
  return out;
}

}  // namespace vx::quorlax::detail
