#pragma once
// The sketch solve's geometry without its report, and a drag's move that keeps each tangency on its side.
#include <cstdint>
#include <span>
#include <vector>

#include "sketch/solve/solve.hpp"

namespace vx::sketch {

// What solve_sketch writes back, without the rank analysis of its report: for a caller that solves
// again for the report (a drag holds its points in this one, then lets them go).
void settle_sketch(Sketch& s, const SolveOptions& options = default_solve_options);

// One entry per constraint: for a tangent arc at a line, a circle or round tangent to a line, the side of
// the line (+1 left, -1 right, along its first point to its second) that the centre lies on; 0 for the
// other kinds and where the geometry leaves the side undecided.
std::vector<std::int8_t> tangency_sides(const Sketch& s);

// A drag's move: the dragged points move by the offset and are held there while the rest settles. A
// tangency whose side differs from `sides` (taken when the drag began) went over to the other side of its
// line (a quarter arc turned into a hook): the move is made again in smaller steps, each settling from the
// last, and when even those flip it the sketch stays as it was. Whether the points moved.
bool settle_drag(Sketch& s, std::span<const PointId> dragged, DVec2 offset, std::span<const std::int8_t> sides,
                 const SolveOptions& options = default_solve_options);

}  // namespace vx::sketch
