#pragma once
// The bodies of a solve and their merge into one numbering, and the solve entries that take them.
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/core/study.hpp"
#include "quorlax/solver/driver.hpp"
#include "quorlax/solver/element.hpp"
#include "quorlax/solver/solver_mesh.hpp"

namespace vx::quorlax {

struct SolveBody {
  const FemMesh* mesh = nullptr;
  const SimMaterial* material = nullptr;
};

SolverMesh build_solver_mesh(std::span<const SolveBody> bodies);

std::vector<ElasticityMatrix> elasticity_matrices(std::span<const SolveBody> bodies);

std::vector<ElasticConstants> elastic_constants(std::span<const SolveBody> bodies);

std::expected<StaticSolution, SolverError> solve_linear_static(std::span<const SolveBody> bodies,
                                                               std::span<const PrescribedValue> prescribed,
                                                               std::span<const NodeConstraint> constraints,
                                                               std::span<const LoadCase> cases,
                                                               const StaticSolveOptions& options,
                                                               const ProgressFn& progress);

}  // namespace vx::quorlax
