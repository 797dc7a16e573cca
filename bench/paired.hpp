#pragma once
// Our side and a plain one timed in alternated pairs, by wall clock (parallel code included), one pair per
// benchmark iteration with ours first in every other pair, so neither side always runs on a cold or a warm
// machine. The counters are the medians of the pairs: ours_ms, plain_ms and ratio (the median of the
// pairs' own ratios), with the peak memory each side adds (one more run of each, measured apart).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace vx::bench {

template <class F>
double wall_seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

namespace detail {
// A field of /proc/self/status in KiB (VmRSS, VmHWM); 0 where it cannot be read.
inline double status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string key;
  double value = 0;
  while (in >> key) {
    if (key == field + ":") {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}
}  // namespace detail

// The resident memory one call adds at its peak, in MiB: freed heap is handed back first and the peak
// mark reset, so the figure is the call's growth over what the process held before it.
template <class F>
double peak_mib(F&& work) {
  malloc_trim(0);
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const double before = detail::status_kib("VmRSS");
  work();
  const double peak = detail::status_kib("VmHWM");
  return std::max(0.0, peak - before) / 1024.0;
}

// The wall times of every pair, in seconds, and each pair's ratio ours / plain.
struct PairTimes {
  std::vector<double> ours, plain, ratios;
};

// One pair per benchmark iteration, the side that runs first alternating; `reset` runs untimed before
// every call of either side (emptying caches, removing output files).
template <class Ours, class Plain, class Reset>
PairTimes time_pairs(benchmark::State& state, Ours&& ours, Plain&& plain, Reset&& reset) {
  PairTimes times;
  bool ours_first = true;
  for (auto _ : state) {
    double o = 0, p = 0;
    for (int k = 0; k < 2; ++k) {
      reset();
      if ((k == 0) == ours_first) {
        o = wall_seconds(ours);
      } else {
        p = wall_seconds(plain);
      }
    }
    ours_first = !ours_first;
    times.ours.push_back(o);
    times.plain.push_back(p);
    times.ratios.push_back(p > 0 ? o / p : 0);
    state.SetIterationTime(o + p);
  }
  return times;
}

// The medians as ours_ms, <plain>_ms and ratio, and the number of pairs when asked.
inline void pair_counters(benchmark::State& state, const PairTimes& times, const std::string& plain = "plain",
                          bool count = false) {
  state.counters["ours_ms"] = 1e3 * median(times.ours);
  state.counters[plain + "_ms"] = 1e3 * median(times.plain);
  state.counters["ratio"] = median(times.ratios);
  if (count) state.counters["pairs"] = double(times.ours.size());
}

template <class Ours, class Plain, class Reset>
void alternate(benchmark::State& state, Ours&& ours, Plain&& plain, Reset&& reset) {
  pair_counters(state, time_pairs(state, ours, plain, reset));
  reset();
  const double ours_peak = peak_mib(ours);
  reset();
  const double plain_peak = peak_mib(plain);
  state.counters["ours_MiB"] = ours_peak;
  state.counters["plain_MiB"] = plain_peak;
}

template <class Ours, class Plain>
void alternate(benchmark::State& state, Ours&& ours, Plain&& plain) {
  alternate(state, ours, plain, [] {});
}

}  // namespace vx::bench
