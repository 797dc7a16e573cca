#pragma once
// The adapter's kernel lock: serialises the kernel operations that are not safe to run side by side
// (pipe, sweep, coil, loft, thread, blends, draft, shell, thicken, face deletion, the surface operations).
// It guards no data and nothing outside the adapter takes it.
//
// A holder that fails (an exception, however it ends) releases it on unwinding, so later callers take it
// as usual. It is re-entrant on one thread, so a callback that runs while it is held and calls back into
// the adapter cannot deadlock on it.
#include <mutex>
#include <utility>

namespace vx::kernel::adapter {

std::recursive_mutex& kernel_mutex();

// Runs `work` under the kernel lock and returns its result; the lock is released on every path.
template <class Work>
decltype(auto) with_kernel_lock(Work&& work) {
  std::scoped_lock lock(kernel_mutex());
  return std::forward<Work>(work)();
}

}  // namespace vx::kernel::adapter
