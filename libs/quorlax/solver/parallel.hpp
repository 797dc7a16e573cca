#pragma once
// Data-parallel loops of the solver on the process pool. Private to the module's sources.
//
// Sums use fixed chunks whose partial sums are added in chunk order, so a reduction gives the same
// bits whatever the number of threads.
#include <cstddef>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace vx::quorlax::detail {

inline constexpr std::size_t kReduceChunk = 4096;

// f(i) for every i in [0, n), on the pool.
template <class F>
void parallel_for_each(std::size_t n, F&& f, std::size_t grain = 512) {
  if (n == 0) return;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) f(i);
  });
}

// f(begin, end) for pieces of [0, n).
template <class F>
void parallel_ranges(std::size_t n, F&& f, std::size_t grain = 512) {
  if (n == 0) return;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain),
                    [&](const tbb::blocked_range<std::size_t>& r) { f(r.begin(), r.end()); });
}

// Sum of term(i) over [0, n): chunks of kReduceChunk summed in index order, partials in chunk order.
template <class F>
double chunked_sum(std::size_t n, F&& term) {
  if (n == 0) return 0.0;
  const std::size_t chunks = (n + kReduceChunk - 1) / kReduceChunk;
  if (chunks == 1) {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) s += term(i);
    return s;
  }
  std::vector<double> partial(chunks, 0.0);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunks, 1), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t c = r.begin(); c != r.end(); ++c) {
      const std::size_t b = c * kReduceChunk;
      const std::size_t e = b + kReduceChunk < n ? b + kReduceChunk : n;
      double s = 0.0;
      for (std::size_t i = b; i < e; ++i) s += term(i);
      partial[c] = s;
    }
  });
  double s = 0.0;
  for (double p : partial) s += p;
  return s;
}

// Results of f(i) collected in index order.
template <class T, class F>
std::vector<T> parallel_map(std::size_t n, F&& f, std::size_t grain = 256) {
  std::vector<T> out(n);
  parallel_for_each(n, [&](std::size_t i) { out[i] = f(i); }, grain);
  return out;
}

}  // namespace vx::quorlax::detail
