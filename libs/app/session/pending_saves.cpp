#include "app/session/pending_saves.hpp"

#include <time.h>

namespace vx::app {

bool wait_for_pending_saves(std::chrono::milliseconds deadline) noexcept {
  const long rounds = static_cast<long>(deadline.count() / 5);
  for (long i = 0;; ++i) {
    if (pending_saves.load() == 0) return true;
    if (i >= rounds) return false;
    timespec pause{0, 5'000'000};
    while (::nanosleep(&pause, &pause) != 0) {}
  }
}

}  // namespace vx::app
