#pragma once
// The count of messages sent to the session writer thread and not yet handled, process-wide: the exit
// path and the crash handler wait for it to reach zero so that recovery copies are complete.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace vx::app {

inline std::atomic<std::uint64_t> pending_saves{0};

// Waits, 5 ms between looks, until pending_saves is zero; false once the time since the call, on the
// monotonic clock, passed `deadline`. Safe in a signal handler (an atomic load, clock_gettime and nanosleep).
bool wait_for_pending_saves(std::chrono::milliseconds deadline) noexcept;

}  // namespace vx::app
