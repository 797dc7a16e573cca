#pragma once
// The solve's minimisation without the rank analysis that follows it.
#include "solver/least_squares.hpp"

namespace vx::solver {

// The point solve_least_squares reaches, without its analysis: x, max_residual, iterations and the
// unsatisfied residuals as it gives them, the status OverConstrained or Solved, no rank, dependent
// residuals or degrees of freedom. For a caller that needs only where the variables go.
SolveResult minimise_least_squares(const LeastSquaresProblem& problem, const SolveOptions& options);

}  // namespace vx::solver
