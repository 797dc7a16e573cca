#pragma once
// The short waits of a call's hand-off between a connection thread and the thread that runs it.
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "jobs/channel.hpp"

namespace vx::control {

// Waiting awake pays only while the waiting thread keeps its processor. When every processor is busy, a
// yield hands it to another program's task for a whole time slice (milliseconds, on every call); a thread
// that sleeps instead is woken ahead of such tasks. So a yield that comes back late makes every such wait
// in the process sleep at once for a while before they try waiting awake again. Late means longer than a
// ping takes on the thread that answers: another task had the processor.
class AwakeWaits {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds kLateYield{1000};
  static constexpr std::chrono::milliseconds kAsleepFor{50};

  static bool allowed(Clock::time_point now) {
    return now.time_since_epoch().count() >= asleep_until().load(std::memory_order_relaxed);
  }
  static void yield_came_back_late(Clock::time_point now) {
    asleep_until().store((now + kAsleepFor).time_since_epoch().count(), std::memory_order_relaxed);
  }

 private:
  static std::atomic<std::int64_t>& asleep_until() {
    static std::atomic<std::int64_t> until{0};
    return until;
  }
};

// Looks for a message for at most `spin`, giving the processor up between looks: the thread that will
// send it often shares this processor on a loaded machine, and a wait that only spins would keep it off
// until the spin ends. The message, or nothing when none came in that time, the channel ended (then
// `ended` is set, when given) or waiting awake does not pay at the moment (see AwakeWaits).
template <class T>
std::optional<T> yield_for(jobs::Receiver<T>& receiver, std::chrono::microseconds spin,
                           std::optional<jobs::RecvError>* ended = nullptr) {
  auto now = AwakeWaits::Clock::now();
  const auto until = now + spin;
  bool awake = AwakeWaits::allowed(now);
  for (;;) {
    auto message = receiver.try_recv();
    if (message) return std::move(*message);
    if (message.error() == jobs::RecvError::Disconnected) {
      if (ended) *ended = message.error();
      return std::nullopt;
    }
    if (!awake || now >= until) return std::nullopt;
    ::sched_yield();
    const auto after = AwakeWaits::Clock::now();
    if (after - now >= AwakeWaits::kLateYield) {
      AwakeWaits::yield_came_back_late(after);
      awake = false;  // one more look, then sleep
    }
    now = after;
  }
}

}  // namespace vx::control
