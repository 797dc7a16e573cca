#pragma once
// Progress lines of the mesher on standard error, "[mailleur] " first, only when QUORLAX_MESH_TRACE
// exists in the environment (any value, even empty; read once per process). Off, a call costs one
// check: nothing is formatted and no clock is read. Tracing never changes a result.
#include <chrono>
#include <string_view>

#include <fmt/format.h>

namespace vx::quorlax::trace {

using Clock = std::chrono::steady_clock;

bool enabled();
// Writes one line under the standard-error lock.
void write_line(std::string_view message);

// Seconds since `start`, 0 when the clock reads earlier.
double seconds_since(Clock::time_point start);

template <typename... Args>
void line(fmt::format_string<Args...> format, Args&&... args) {
  if (!enabled()) return;
  write_line(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace vx::quorlax::trace
