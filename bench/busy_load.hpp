#pragma once
// A parallel load of one busy process per core, for the pairs that time our work on a machine that is
// not idle (a user's rarely is): the processes spin on the processor alone, touching no memory, and are
// ended with the scope. By default each runs in a session of its own, as the programs a user starts apart
// do: where the scheduler shares the processors between sessions (autogroup), a parallel program then gets
// about one core's worth in all (each of its threads shares its core as one session among two). Kept in
// the benchmark's own session (`Sessions::Shared`) the scheduler is fair per thread instead, as it is
// without autogroup or for a load started from the same terminal.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vx::bench {

// The cores this process may run on (all of them unless pinned with taskset or a cpuset): one busy
// process or spinner per core of those.
inline unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

class BusyLoad {
 public:
  enum class Sessions { Own, Shared };
  explicit BusyLoad(Sessions sessions = Sessions::Own, unsigned processes = usable_cores()) {
    for (unsigned i = 0; i < processes; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        // The child only spins: no lock, no allocation, nothing the parent's threads may hold.
        if (sessions == Sessions::Own) (void)::setsid();
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
    // The scheduler has them running before the timed work starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~BusyLoad() {
    for (pid_t pid : children_) (void)::kill(pid, SIGKILL);
    for (pid_t pid : children_) (void)::waitpid(pid, nullptr, 0);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;
  std::size_t size() const { return children_.size(); }

 private:
  std::vector<pid_t> children_;
};

// The one-minute load average of the machine, as `uptime` shows it.
inline double load_average() {
  double load = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// The processor time of this process's own threads (not of the busy processes, its children), in seconds:
// beside the wall time, the share of the processors a side was given, and what spinning would add.
inline double process_cpu_seconds() {
  struct rusage u {};
  if (::getrusage(RUSAGE_SELF, &u) != 0) return 0;
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// What the scheduler did with this process's threads, from each thread's /proc/self/task/N/schedstat: the
// time they ran and the time they waited runnable, summed, and how many of them ran at all.
struct SchedTimes {
  double run_s = 0, wait_s = 0;
  std::map<long, double> run_by_thread;
};
inline SchedTimes sched_times() {
  SchedTimes t;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double run_ns = 0, wait_ns = 0;
    if (!(in >> run_ns >> wait_ns)) continue;
    t.run_s += run_ns * 1e-9, t.wait_s += wait_ns * 1e-9;
    t.run_by_thread[std::stol(task.path().filename().string())] = run_ns * 1e-9;
  }
  return t;
}

// The fair-share floor of a parallel run: the wall time its processor time would take if every thread that
// worked had stayed runnable throughout and got the share of a core the scheduler gave it while runnable
// (run / (run + wait)). A run at its floor lost time only to the scheduler's fairness; above it, its threads
// waited on each other (barriers, coarse chunks) while they could have run.
struct FairShare {
  double floor_s = 0, runnable_share = 0;
  int threads = 0;
};
inline FairShare fair_share(const SchedTimes& before, const SchedTimes& after, double cpu_s) {
  FairShare f;
  const double run = after.run_s - before.run_s, wait = after.wait_s - before.wait_s;
  for (const auto& [tid, ran] : after.run_by_thread) {
    const auto was = before.run_by_thread.find(tid);
    if (ran - (was == before.run_by_thread.end() ? 0.0 : was->second) > 1e-3) ++f.threads;
  }
  f.runnable_share = run + wait > 0 ? run / (run + wait) : 0;
  if (f.threads > 0 && f.runnable_share > 0) f.floor_s = cpu_s / (f.threads * f.runnable_share);
  return f;
}

// The cores the scheduler gives this process's group now, whatever the work's own width: one thread per
// core spinning for `span`, their processor time over the wall time. A floor taken against it (a run's
// processor time on these cores) holds a run on the whole pool and one held to fewer threads on purpose to
// the same measure, where fair_share's counts only the threads that worked.
inline double group_cores(std::chrono::milliseconds span = std::chrono::milliseconds(250)) {
  const unsigned n = usable_cores();
  std::atomic<bool> stop{false};
  std::vector<double> cpu(n, 0.0);
  std::vector<std::thread> spinners;
  const auto t0 = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < n; ++i)
    spinners.emplace_back([&, i] {
      volatile unsigned long spin = 0;
      while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
      timespec ts{};
      if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
        cpu[i] = static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
    });
  std::this_thread::sleep_for(span);
  stop = true;
  for (std::thread& t : spinners) t.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double total = 0;
  for (double c : cpu) total += c;
  return wall > 0 ? total / wall : 0;
}

}  // namespace vx::bench
