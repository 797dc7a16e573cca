#pragma once
// Pipes: a round, square or triangular section built at the start of a path, normal to it, and swept
// along the path (corrected Frenet frame). An inner size that is positive and below the size makes a
// hollow section of the same shape.
//
// Face history: (2, 0) outer wall, (2, 1) bore, (3, 0) start section, (3, 1) end section. `ok` is cleared
// on entry and set only when a shape is returned.
#include <cstdint>
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

// Section codes; any other value is built as TriangleIn.
enum class SectionShape : std::int32_t { Circle = 0, Square = 1, TriangleOut = 2, TriangleIn = 3 };

Shape vextrel_pipe(std::span<const double> path, std::int32_t section, double size, double inner_size,
                   FaceHistory& history, bool& ok) noexcept;

}  // namespace vx::kernel::model
