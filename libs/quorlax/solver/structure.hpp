#pragma once
// The static problem prepared once for topology optimisation and re-solved with one stiffness factor
// per element: numbering, pattern, load vectors, constants and the symbolic factorisation are kept.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "quorlax/solver/assembly.hpp"
#include "quorlax/solver/driver.hpp"
#include "quorlax/solver/linsys.hpp"
#include "quorlax/solver/system.hpp"

namespace vx::quorlax {

struct Structure {
  StaticSolveOptions options;
  SolverMesh mesh;
  std::vector<ElasticityMatrix> materials;
  DofMap dofs;
  CoupledElements coupled;
  SparseMatrix pattern;
  std::vector<std::vector<double>> load_vectors;
  std::vector<double> constants;
  std::vector<std::uint64_t> constant_elements;
  std::vector<std::vector<double>> previous_solutions;
  std::vector<double> element_volumes;
  SolveStatistics statistics;
  std::shared_ptr<const SymbolicCholesky> symbolic;
  // The last factorisation's memory, refactorised by the next solve.
  std::optional<CholeskyFactor> factor;
  SolveMethod method = SolveMethod::Direct;
  // The elements' stiffness scattered into the pattern, made by the first solve when it fits its budget
  // (then every later assembly only scales it).
  std::optional<AssemblyScatter> scatter;
  bool scatter_tried = false;
};

// `stop` gives up the analysis that chooses the method of a large system (Cancelled); the analysis it
// made is kept for the direct method's factorisations.
std::expected<Structure, SolverError> build_topology_structure(std::span<const SolveBody> bodies,
                                                               std::span<const PrescribedValue> prescribed,
                                                               std::span<const NodeConstraint> constraints,
                                                               std::span<const LoadCase> cases,
                                                               const StaticSolveOptions& options,
                                                               const FactorStop& stop = {});

// The same from a merged mesh and its materials.
std::expected<Structure, SolverError> build_structure_merged(SolverMesh mesh,
                                                             std::span<const ElasticConstants> materials,
                                                             std::span<const PrescribedValue> prescribed,
                                                             std::span<const NodeConstraint> constraints,
                                                             std::span<const LoadCase> cases,
                                                             const StaticSolveOptions& options,
                                                             const FactorStop& stop = {});

// One full displacement vector (3N) per load case.
std::expected<std::vector<std::vector<double>>, SolverError> solve_with_factors(Structure& s,
                                                                                std::span<const double> factors,
                                                                                const ProgressFn& progress);

// u_e^T K_e u_e with the unscaled stiffness.
double element_compliance(const Structure& s, std::span<const double> displacements, std::size_t e);

Vec3 element_centroid(const Structure& s, std::size_t e);

double element_volume(const SolverMesh& mesh, std::size_t e);

}  // namespace vx::quorlax
