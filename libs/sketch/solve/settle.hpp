#pragma once
// The sketch solve's geometry without its report.
#include "sketch/solve/solve.hpp"

namespace vx::sketch {

// What solve_sketch writes back, without the rank analysis of its report: for a caller that solves
// again for the report (a drag holds its points in this one, then lets them go).
void settle_sketch(Sketch& s, const SolveOptions& options = default_solve_options);

}  // namespace vx::sketch
