// Linked into every benchmark program: they run under the programs' heap and thread policies.
#include "pennox/posix/heap.hpp"
#include "pennox/posix/thread_policy.hpp"

namespace {
[[maybe_unused]] const bool heap_policy_set = (vx::posix::keep_freed_heap(), true);
// Before main, as the programs do first thing, and after the libraries' own start-up (OpenBLAS's pool).
[[maybe_unused]] const bool thread_policy_set = (vx::posix::set_thread_policy(), true);
}  // namespace
