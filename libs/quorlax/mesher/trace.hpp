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

// A line's time since a stage's start: the clock is read when the line is formatted, after every
// other argument is evaluated, so a step called in the same line's arguments is inside its time (as
// an argument of its own, the reading could come before the step ran); off, it is never read.
struct Elapsed {
  Clock::time_point start;
};
inline Elapsed since(Clock::time_point start) { return {start}; }

template <typename... Args>
void line(fmt::format_string<Args...> format, Args&&... args) {
  if (!enabled()) return;
  write_line(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace vx::quorlax::trace

template <>
struct fmt::formatter<vx::quorlax::trace::Elapsed> : fmt::formatter<double> {
  template <typename Context>
  auto format(const vx::quorlax::trace::Elapsed& e, Context& context) const {
    return fmt::formatter<double>::format(vx::quorlax::trace::seconds_since(e.start), context);
  }
};
