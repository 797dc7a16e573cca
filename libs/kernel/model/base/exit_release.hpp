#pragma once
// The kernel's process-wide caches are never destroyed (worker jobs may still reach them while the
// process ends), but the shapes they hold are let go once `exit` runs: otherwise the last shapes of every
// document stay alive to the end, and the leak checker, which cannot follow the kernel arrays' offset data
// pointers, reports their curves, surfaces and meshes as lost.
#include <cstdlib>
#include <mutex>

namespace vx::kernel::model {

// Registers, once per cache, emptying `Get()`'s entries at exit under its lock. A cache still locked
// then (a worker inside it, or `exit` called with the lock held) keeps its entries rather than waiting.
template <auto Get>
void empty_at_exit() noexcept {
  std::atexit([] {
    auto& cache = Get();
    const std::unique_lock lock(cache.mutex, std::try_to_lock);
    if (lock.owns_lock()) cache.entries.clear();
  });
}

}  // namespace vx::kernel::model
