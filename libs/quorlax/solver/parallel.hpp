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
// A run of identical passes (a solve's iterations) may hold its loops narrower still (PassWidths): beside
// busy programs in sessions of their own the process may be given one core's worth in all, and a pass on
// fifteen threads then waits at each loop's end for every descheduled one, while on an idle machine, or
// one whose load the scheduler shares per thread, the whole pool is fastest.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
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

// The loops' width as a step: 0 is the threads each loop takes by its size; step s > 0 holds a loop to
// width_cap(s) threads, the powers of two below the pool's threads halved at each step (a pool of 15:
// 8, 4, 2, 1, the last the calling thread alone).
std::size_t width_cap(std::size_t step);
// The step of the loops this thread starts: 0 unless a PassWidths holds them.
std::size_t loop_width_step();

// The loop width of a run of identical passes, found by timing them. The passes run at the width held;
// now and then two run a step narrower or wider between two pairs at the width held, and the width moves
// there when the second of them took clearly less time than the mean of the pairs' second passes (the
// first pass at a width hands the pool's threads over to it; a load that grows or fades over them does
// not decide). A probe lost makes the next wait twice as many passes. While one lives, the loops its
// thread starts take its width; a run starts a step wider than the last one ended, so a machine's load is
// remembered from solve to solve but not kept once it has gone.
class PassWidths {
 public:
  PassWidths();
  ~PassWidths();
  PassWidths(const PassWidths&) = delete;
  PassWidths& operator=(const PassWidths&) = delete;

  void begin_pass();
  void end_pass();
  // The pass begun took `seconds` (end_pass() times it so).
  void end_pass(double seconds);

  static constexpr double kWinMargin = 0.1;
  static constexpr unsigned kLongestWait = 64, kSettlingPasses = 2;

 private:
  enum class Phase { Cold, Before, Probe, After, Hold };
  std::size_t narrowest_ = 0, held_ = 0, probed_ = 0, current_ = 0, outer_ = 0;
  Phase phase_ = Phase::Cold;
  bool wider_next_ = false;
  unsigned wait_ = 2, left_ = 0, settled_ = 0;
  double before_s_ = 0, probe_s_ = 0;
  std::chrono::steady_clock::time_point start_{};
};

// f(begin, end) for pieces of [0, n).
template <class F>
void parallel_ranges(std::size_t n, F&& f, std::size_t grain = 512) {
  if (n == 0) return;
  if (grain == 0) grain = 1;
  const std::size_t threads = loop_threads((n + grain - 1) / grain);
  const std::size_t width = std::min(threads, width_cap(loop_width_step()));
  if (width <= 1) return f(std::size_t{0}, n);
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
