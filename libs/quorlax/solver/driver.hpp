#pragma once
// The linear static solve of all load cases with one set of constraints: numbering, assembly, the
// choice between sparse Cholesky and preconditioned conjugate gradients, and the results.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quorlax/solver/assembly.hpp"
#include "quorlax/solver/linsys.hpp"
#include "quorlax/solver/pcg.hpp"
#include "quorlax/solver/results.hpp"
#include "quorlax/solver/solver_error.hpp"
#include "quorlax/solver/solver_mesh.hpp"
#include "quorlax/solver/types.hpp"

namespace vx::quorlax {

struct LoadCase {
  std::string name;
  std::vector<Vec3> forces;  // N, one per global node
};

struct StaticSolveOptions {
  std::optional<std::uint64_t> memory_budget;  // bytes
  std::shared_ptr<GpuBackend> gpu;
  double tolerance = 1e-8;
  std::size_t max_iterations = 5000;
  SolveMethod method = SolveMethod::Auto;
};

// What the solve reads of a body's material.
struct ElasticConstants {
  double e = 0.0;        // MPa
  double nu = 0.0;
  double density = 0.0;  // t/mm^3
};

// e > 0, -1 < nu < 0.5, density >= 0; a NaN fails.
bool valid_material(const ElasticConstants& m);

// The memory the direct method may use: the budget given, else half of the physical memory, else 8 GiB.
std::uint64_t direct_memory_budget(const StaticSolveOptions& options);

std::expected<SolveMethod, SolverError> choose_solve_method(const StaticSolveOptions& options,
                                                            const SparseMatrix& matrix, std::uint64_t n,
                                                            SolveStatistics& statistics);
// The same with the analysis run so that `stop` gives it up (Cancelled); the analysis the choice made,
// if it needed one, is handed to `analysis`. The analysis shares the matrix while it runs.
std::expected<SolveMethod, SolverError> choose_solve_method(const StaticSolveOptions& options,
                                                            std::shared_ptr<const SparseMatrix> matrix,
                                                            std::uint64_t n, SolveStatistics& statistics,
                                                            const FactorStop& stop,
                                                            std::shared_ptr<const SymbolicCholesky>& analysis);

// The solve on an already merged mesh, one material per body.
std::expected<StaticSolution, SolverError> solve_linear_merged(const SolverMesh& mesh,
                                                               std::span<const ElasticConstants> materials,
                                                               std::span<const PrescribedValue> prescribed,
                                                               std::span<const NodeConstraint> constraints,
                                                               std::span<const LoadCase> cases,
                                                               const StaticSolveOptions& options,
                                                               const ProgressFn& progress);

// The full 3N load vector of a case (zero beyond its force list, cut at N).
std::vector<double> full_load_vector(const LoadCase& c, std::size_t node_count);

}  // namespace vx::quorlax
