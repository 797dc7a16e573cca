/*
 * Holds the data a static solve hands back and the functions that fill and read it. A
 * StaticSolution owns one LoadCaseResult per load case, next to what the cases share: body
 * offsets, element volumes and statistics. Nodal arrays use the merged mesh's node numbers, so the
 * body offsets cut them into per-body pieces.
 */
#pragma once
// Load-case results of a static solve: displacements, nodal stresses and strains, reactions, energies
// and extremes; the mechanism test; one scalar per node for any result quantity.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quorlax/solver/dof.hpp"
#include "quorlax/solver/element.hpp"
#include "quorlax/solver/recovery.hpp"
#include "quorlax/solver/solver_error.hpp"
#include "quorlax/solver/solver_mesh.hpp"

namespace vx::quorlax {

enum class SolveMethod : std::uint8_t { Auto = 0, Direct = 1, PcgCpu = 2, PcgGpu = 3 };

// A support force at one node, listed only for nodes that are prescribed or tied by a relation.
struct NodeReaction {
  std::uint32_t node = 0;
  Vec3 force{};
  bool operator==(const NodeReaction&) const = default;
};

// The nodal arrays run parallel, one entry per mesh node, and the element arrays one per mesh
// element. The node numbers of the maxima mean something only when the maximum is above zero;
// otherwise they stay at 0.
struct LoadCaseResult {
  std::string name;
  std::vector<Vec3> displacements;
  std::vector<Vec3> loads;
  std::vector<Tensor6> stress;
  std::vector<Tensor6> strain;
  std::vector<double> von_mises;
  std::vector<std::array<double, 3>> principal;
  std::vector<double> energy_density;
  // Per element, the stresses at its quadrature points, before any averaging to the nodes.
  std::vector<std::vector<Tensor6>> element_stresses;
  std::vector<double> element_energies;
  std::vector<NodeReaction> reactions;
  // Empty when no contact pressure was filled in; nodal_result_field then reads it as zeros.
  std::vector<double> contact_pressure;
  // NaN as soon as one node's displacement is NaN.
  double max_displacement = 0.0;
  double max_von_mises = 0.0;
  double strain_energy = 0.0;
  // Half the work of the loads and reactions over the displacements, to be compared with
  // strain_energy.
  double external_work = 0.0;
  Vec3 applied_total{};
  Vec3 reaction_total{};
  std::uint32_t max_displacement_node = 0;
  std::uint32_t max_von_mises_node = 0;
};

struct SolveStatistics {
  std::optional<std::string> gpu_device;
  // Why the graphics card was not used or was given up; the method then reads PcgCpu.
  std::optional<std::string> gpu_note;
  std::uint64_t nodes = 0;
  std::uint64_t elements = 0;
  std::uint64_t equations = 0;
  std::uint64_t matrix_nonzeros = 0;
  std::uint64_t orphan_nodes = 0;
  std::uint64_t conflicting_values = 0;
  std::uint64_t skipped_constraints = 0;
  std::uint64_t relations = 0;
  // Summed over the load cases of one solve.
  std::uint64_t pcg_iterations = 0;
  std::uint64_t coarse_size = 0;
  std::uint64_t factor_nonzeros = 0;
  // A direct solve's memory: what was asked of the budget beforehand, and what the matrix and CHOLMOD
  // then held at most.
  std::uint64_t direct_memory_estimate = 0;
  std::uint64_t direct_memory_used = 0;
  double assembly_seconds = 0.0;
  double factor_seconds = 0.0;
  double solve_seconds = 0.0;
  double results_seconds = 0.0;
  std::uint64_t contact_iterations = 0;
  SolveMethod method = SolveMethod::Direct;
};

struct StaticSolution {
  std::vector<std::uint32_t> body_node_offsets;
  std::vector<std::uint32_t> body_element_offsets;
  std::vector<double> element_volumes;
  std::vector<LoadCaseResult> cases;
  SolveStatistics statistics;
};

// The values of the three displacement components are used in arithmetic to pick the axis, so they
// must stay 1, 2 and 3.
enum class ResultQuantity : std::uint8_t {
  Displacement = 0,
  DisplacementX = 1,
  DisplacementY = 2,
  DisplacementZ = 3,
  VonMises = 4,
  MaxPrincipal = 5,
  MinPrincipal = 6,
  Tresca = 7,
  EnergyDensity = 8,
  Safety = 9,
  ContactPressure = 10,
};

// The results step of a linear solve: one result per solution vector, then the mechanism test.
std::expected<StaticSolution, SolverError> build_case_results(
    const SolverMesh& mesh, std::span<const ElasticityMatrix> materials, const DofMap& dofs,
    std::span<const std::uint8_t> node_used, std::span<const std::vector<double>> loads,
    std::span<const std::string> names, std::span<const std::vector<double>> solutions, SolveStatistics statistics,
    const ProgressFn& progress);

std::expected<std::vector<ElementRecovery>, FailedElement> element_results(const SolverMesh& mesh,
                                                                           std::span<const ElasticityMatrix> materials,
                                                                           std::span<const double> displacements);

std::vector<std::uint64_t> elements_with_prescribed(const SolverMesh& mesh, const DofMap& dofs);

std::vector<Vec3> nodal_triples(std::span<const double> v);

std::vector<double> nodal_result_field(const LoadCaseResult& c, ResultQuantity quantity,
                                       std::span<const std::uint32_t> body_node_offsets,
                                       std::span<const double> yield_strengths);

}  // namespace vx::quorlax
