#pragma once
// A main for the benchmarks that compare two runs of one program: the usual console output, then one line
// per pair that both ran, "ours / theirs = ratio", of their real times or of one counter each (per
// tetrahedron, per ray), or, for a pair whose sides alternate inside one run, "run: ours / peer = ratio"
// from that run's ratio counter. Below 1, ours is faster. The load average is printed above the ratios, as
// the machine is shared. Runs are named by function and arguments, without the suffixes Google Benchmark
// adds ("iterations:1", "real_time", "manual_time"), e.g. "BM_Quorlax/20". A pair of which a side was
// skipped with an error prints that error in place of its ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::bench {

struct RatioPair {
  RatioPair(std::string a, std::string b, std::string c = {})
      : ours(std::move(a)), theirs(std::move(b)), counter(std::move(c)) {}
  std::string ours;
  std::string theirs;
  std::string counter;  // empty: the real time per iteration
  bool in_run = false;  // `ours` names the run, `theirs` the peer, `counter` the run's ratio

  // A pair timed within one run: its counter `counter` is already ours / peer.
  static RatioPair within(std::string run, std::string peer, std::string counter = "ratio") {
    RatioPair p(std::move(run), std::move(peer), std::move(counter));
    p.in_run = true;
    return p;
  }
};

inline std::string load_average_line() {
  std::string line;
  std::getline(std::ifstream("/proc/loadavg"), line);
  return line;
}

inline std::string run_key(const std::string& name) {
  std::string key;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    const bool suffix = part == "real_time" || part == "manual_time" || part.starts_with("iterations:") ||
                        part.starts_with("repeats:") || part.starts_with("min_time:") || part.starts_with("threads:");
    if (!suffix && !part.empty()) {
      if (!key.empty()) key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Seen {
    double seconds = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Seen> runs;
  std::map<std::string, std::string> skipped;  // run: its error

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports) {
      if (r.error_occurred) {
        skipped[run_key(r.run_name.str())] = r.error_message;
        continue;
      }
      // Single runs, or the median when repeated.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      Seen& seen = runs[run_key(r.run_name.str())];
      seen.seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      for (const auto& [name, c] : r.counters) seen.counters[name] = c.value;
    }
    ConsoleReporter::ReportRuns(reports);
  }

  void print_ratios(const std::vector<RatioPair>& pairs) const {
    std::printf("ratios, ours / peer (below 1: ours faster), load average %s\n", load_average_line().c_str());
    for (const RatioPair& p : pairs) {
      const std::string* why = nullptr;
      for (const std::string* side : {&p.ours, &p.theirs})
        if (auto e = skipped.find(*side); e != skipped.end() && !why) why = &e->second;
      if (why) {
        std::printf("%s / %s: none, %s\n", p.ours.c_str(), p.theirs.c_str(), why->c_str());
        continue;
      }
      if (p.in_run) {
        auto a = runs.find(p.ours);
        if (a == runs.end()) continue;
        auto c = a->second.counters.find(p.counter);
        if (c == a->second.counters.end()) continue;
        std::printf("%s: ours / %s = %.3f\n", p.ours.c_str(), p.theirs.c_str(), c->second);
        continue;
      }
      auto a = runs.find(p.ours), b = runs.find(p.theirs);
      if (a == runs.end() || b == runs.end()) continue;
      double x = a->second.seconds, y = b->second.seconds;
      if (!p.counter.empty()) {
        auto ca = a->second.counters.find(p.counter), cb = b->second.counters.find(p.counter);
        if (ca == a->second.counters.end() || cb == b->second.counters.end()) continue;
        x = ca->second;
        y = cb->second;
      }
      if (y == 0) continue;
      std::printf("%s / %s%s%s = %.3f\n", p.ours.c_str(), p.theirs.c_str(), p.counter.empty() ? "" : " in ",
                  p.counter.c_str(), x / y);
    }
    std::fflush(stdout);
  }
};

inline int run_with_ratios(int argc, char** argv, const std::vector<RatioPair>& pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(pairs);
  benchmark::Shutdown();
  return 0;
}

}  // namespace vx::bench
