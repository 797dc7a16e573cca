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
  std::optional<std::uint64_t> memory_budget;  // bytes the solve may use; none: what the process may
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

// The memory the direct method may use: the budget given, else half of what the process may have (the
// physical memory or a lower limit of its control group or its own), else 8 GiB.
std::uint64_t direct_memory_budget(const StaticSolveOptions& options);
// What the whole solve may take: the budget given, else what the process may still take; none when
// unknown.
std::optional<std::uint64_t> solve_memory_available(const StaticSolveOptions& options);
// The iterative method's peak for a lower-triangle pattern of `entries` over n equations.
std::uint64_t pcg_memory_need(std::uint64_t entries, std::uint64_t n);
// A solve refused from the size of its pattern, before its matrix is allocated, when it cannot fit in
// what it may take: the iterations' need where they are the only method, else the assembled matrix's.
std::optional<SolverError> assembly_memory_refusal(const StaticSolveOptions& options, std::uint64_t n,
                                                  std::uint64_t entries, std::optional<std::uint64_t> available);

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
