#include "quorlax/solver/system.hpp"

namespace vx::quorlax {

SolverMesh build_solver_mesh(std::span<const SolveBody> bodies) {
  SolverMesh m;
  for (const SolveBody& b : bodies) append_body(m, b.mesh->nodes, b.mesh->elements, b.mesh->quadratic);
  return m;
}

std::vector<ElasticityMatrix> elasticity_matrices(std::span<const SolveBody> bodies) {
  std::vector<ElasticityMatrix> out;
  out.reserve(bodies.size());
  for (const SolveBody& b : bodies) out.push_back(isotropic_elasticity(b.material->e, b.material->nu));
  return out;
}

std::vector<ElasticConstants> elastic_constants(std::span<const SolveBody> bodies) {
  std::vector<ElasticConstants> out;
  out.reserve(bodies.size());
  for (const SolveBody& b : bodies) out.push_back({b.material->e, b.material->nu, b.material->density});
  return out;
}

std::expected<StaticSolution, SolverError> solve_linear_static(std::span<const SolveBody> bodies,
                                                               std::span<const PrescribedValue> prescribed,
                                                               std::span<const NodeConstraint> constraints,
                                                               std::span<const LoadCase> cases,
                                                               const StaticSolveOptions& options,
                                                               const ProgressFn& progress) {
  const SolverMesh mesh = build_solver_mesh(bodies);
  const std::vector<ElasticConstants> materials = elastic_constants(bodies);
  return solve_linear_merged(mesh, materials, prescribed, constraints, cases, options, progress);
}

}  // namespace vx::quorlax
