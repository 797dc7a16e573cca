#pragma once
// The short waits of a call's hand-off between a connection thread and the thread that runs it.
#include <sched.h>

#include <chrono>
#include <optional>

#include "jobs/channel.hpp"

namespace vx::control {

// Looks for a message for at most `spin`, giving the processor up between looks: the thread that will
// send it often shares this processor on a loaded machine, and a wait that only spins would keep it off
// until the spin ends. The message, or nothing when none came in that time or the channel ended (then
// `ended` is set, when given).
template <class T>
std::optional<T> yield_for(jobs::Receiver<T>& receiver, std::chrono::microseconds spin,
                           std::optional<jobs::RecvError>* ended = nullptr) {
  const auto until = std::chrono::steady_clock::now() + spin;
  for (;;) {
    auto message = receiver.try_recv();
    if (message) return std::move(*message);
    if (message.error() == jobs::RecvError::Disconnected) {
      if (ended) *ended = message.error();
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    ::sched_yield();
  }
}

}  // namespace vx::control
