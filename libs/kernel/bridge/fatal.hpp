#pragma once
// Broken invariants end the program through the one crash hook of the thread layer (jobs/fatal.hpp),
// so kernel calls and background threads report the same way.
#include <cstddef>

#include "jobs/fatal.hpp"

namespace vx::kernel::bridge {

using jobs::CrashHook;
using jobs::fatal_error;
using jobs::set_crash_hook;

// An index checked against a length: fatal when it is outside.
inline std::size_t checked_index(std::size_t n, std::size_t size) noexcept {
  if (n >= size) fatal_error("assertion failed: n < this->size()");
  return n;
}

}  // namespace vx::kernel::bridge
