#pragma once
// The longest list of a STEP file. The kernel's STEP parser appends each item of a list by walking the
// items before it, so a list of n items costs it n^2 / 2 steps: 10^6 numbers in one point's coordinates
// kept it busy for hours. Such a file is refused before it is parsed.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vx::kernel::adapter {

// The most items one list of a STEP file may hold (about two seconds of the parser's time; the longest
// lists of real models, a B-spline's poles or a shell's faces, hold a few thousand).
inline constexpr std::uint64_t kStepListLimit = 50'000;

struct LongStepList {
  std::uint64_t line = 0;   // where the list opens, counted from 1
  std::uint64_t items = 0;  // counted up to the first past the limit
};

// The first list, outside the file's strings and comments, that holds more than `limit` items; none when
// there is none or the file cannot be read.
std::optional<LongStepList> first_long_step_list(std::string_view path, std::uint64_t limit = kStepListLimit);

}  // namespace vx::kernel::adapter
