#pragma once
// The reduced global stiffness T^T K T (lower triangle, compressed columns) and its right-hand sides.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quorlax/solver/dof.hpp"
#include "quorlax/solver/element.hpp"
#include "quorlax/solver/solver_mesh.hpp"

namespace vx::quorlax {

// Per element, the nodes whose equations its stiffness reaches once slaves are eliminated.
struct CoupledElements {
  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint32_t> nodes;
};

// Symmetric matrix by its lower triangle: column j holds rows >= j, ascending, diagonal first.
struct SparseMatrix {
  std::vector<std::uint64_t> col_ptr{0};
  std::vector<std::uint64_t> row_idx;
  std::vector<double> values;
  std::uint64_t n = 0;
  bool operator==(const SparseMatrix&) const = default;
};

// The failing element's global index.
struct FailedElement {
  std::uint64_t element = 0;
};

CoupledElements couple_elements(const SolverMesh& mesh, const DofMap& dofs);

// The pattern alone (no values): the assembly sizes and fills them, in one pass over them.
SparseMatrix build_pattern(const SolverMesh& mesh, const CoupledElements& coupled, const DofMap& dofs);
// The entries of that pattern, counted without holding it: for knowing the size of a matrix before it
// is allocated.
std::uint64_t pattern_entries(const SolverMesh& mesh, const CoupledElements& coupled, const DofMap& dofs);

// Sizes matrix.values to the pattern, cleared, and fills them; factors (one per element) scale each element's stiffness.
std::expected<void, FailedElement> assemble_stiffness(const SolverMesh& mesh, const CoupledElements& coupled,
                                                      const DofMap& dofs, std::span<const ElasticityMatrix> materials,
                                                      std::optional<std::span<const double>> factors,
                                                      SparseMatrix& matrix);

// Each element's stiffness as it lands in a pattern's values (the position and the weight of every
// entry, relation coefficients folded in) with the assembly's colour classes. Made once for a structure
// assembled again and again with other element factors (the topology optimisation), after which each
// assembly is a scaled scatter instead of every element's integration and a search per entry.
// The order the assembly adds the elements in: runs of `chunk` consecutive elements, coloured so that
// the runs of a class share no node. The classes go in order, a class's runs side by side, a run's
// elements in order: every sum's order is fixed whatever the threads, and neighbouring elements (a
// mesh's order is mostly local) write into the same columns while they are cached. Runs of one element
// (the greedy colouring of the elements) where runs would leave too few of them to a class.
struct AssemblyOrder {
  std::vector<std::vector<std::uint32_t>> classes;  // per class, the first element of each of its runs
  std::uint32_t chunk = 1;
  std::uint32_t elements = 0;
};

AssemblyOrder assembly_order(const CoupledElements& coupled, std::size_t node_count);

struct AssemblyScatter {
  AssemblyOrder order;
  std::vector<std::uint64_t> offsets{0};  // per element, into positions and weights
  std::vector<std::uint32_t> positions;
  std::vector<double> weights;
};

// The scatter of the elements into `pattern`; none when its entries would take more than `max_bytes`
// or the pattern holds 2^32 values or more (such a structure keeps integrating at each assembly).
std::expected<std::optional<AssemblyScatter>, FailedElement> assembly_scatter(
    const SolverMesh& mesh, const CoupledElements& coupled, const DofMap& dofs,
    std::span<const ElasticityMatrix> materials, const SparseMatrix& pattern, std::uint64_t max_bytes);

// Sizes, clears and fills matrix.values: the sums assemble_stiffness makes with the same factors, in its order.
void assemble_scattered(const AssemblyScatter& scatter, std::span<const double> factors, SparseMatrix& matrix);

// out[3 node + c] += K_e u_e for every listed element, in list order.
std::expected<void, FailedElement> element_forces(const SolverMesh& mesh, std::span<const ElasticityMatrix> materials,
                                                  std::optional<std::span<const double>> factors,
                                                  std::span<const std::uint64_t> elements, std::span<const double> u,
                                                  std::span<double> out);

std::vector<std::uint64_t> elements_with_constants(const SolverMesh& mesh, std::span<const double> u0);

std::vector<double> reduce_to_equations(const DofMap& dofs, std::span<const double> v);

std::vector<std::vector<double>> reduced_loads(std::span<const std::vector<double>> loads, std::span<const double> f0,
                                               const DofMap& dofs);

// The greedy colouring used by the assembly: one class of ascending elements per colour.
std::vector<std::vector<std::uint32_t>> colour_elements(const CoupledElements& coupled, std::size_t node_count);

}  // namespace vx::quorlax
