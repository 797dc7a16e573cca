#include "app/session/pending_saves.hpp"

#include <time.h>

namespace vx::app {
namespace {

// The monotonic clock in nanoseconds; clock_gettime is async-signal-safe.
long long monotonic_ns() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

bool wait_for_pending_saves(std::chrono::milliseconds deadline) noexcept {
  // The clock, not a count of pauses, ends the wait: every pause may oversleep, and on a loaded machine
  // thousands of them would run far past the deadline.
  const long long start = monotonic_ns();
  const long long limit = static_cast<long long>(deadline.count()) * 1'000'000LL;
  for (;;) {
    if (pending_saves.load() == 0) return true;
    if (monotonic_ns() - start > limit) return false;
    timespec pause{0, 5'000'000};
    while (::nanosleep(&pause, &pause) != 0) {}
  }
}

}  // namespace vx::app
