#pragma once
// A parallel load of one busy process per core, for the pairs that time our work on a machine that is
// not idle (a user's rarely is): the processes spin on the processor alone, touching no memory, and are
// ended with the scope.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace vx::bench {

class BusyLoad {
 public:
  explicit BusyLoad(unsigned processes = std::thread::hardware_concurrency()) {
    for (unsigned i = 0; i < processes; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        // The child only spins: no lock, no allocation, nothing the parent's threads may hold.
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

}  // namespace vx::bench
