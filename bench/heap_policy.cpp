// Linked into every benchmark program: they run under the programs' heap policy.
#include "pennox/posix/heap.hpp"

namespace {
[[maybe_unused]] const bool heap_policy_set = (vx::posix::keep_freed_heap(), true);
}  // namespace
