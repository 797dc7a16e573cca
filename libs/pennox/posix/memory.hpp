#pragma once
// How much memory the machine gives this process: for refusing work that could never fit before it
// starts, instead of being killed by the system halfway through.
#include <cstdint>
#include <optional>

namespace vx::posix {

// The physical memory, or the lowest of the control group's limit and the process's own limits on its
// address space and data when one is lower; none when none is known.
std::optional<std::uint64_t> memory_limit_bytes();

// What can still be taken without pushing other memory out: the system's available memory, or what the
// control group's limit or the process's own limits leave when that is less; none when nothing is known.
std::optional<std::uint64_t> available_memory_bytes();

}  // namespace vx::posix
