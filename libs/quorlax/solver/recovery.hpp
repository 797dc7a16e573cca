#pragma once
// Strains and stresses from the displacements: at the quadrature points, extrapolated to the element's
// nodes, then volume-weighted means at the mesh nodes; von Mises, principal stresses, energy density.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "quorlax/solver/assembly.hpp"
#include "quorlax/solver/element.hpp"
#include "quorlax/solver/solver_mesh.hpp"

namespace vx::quorlax {

using Tensor6 = std::array<double, 6>;

struct ElementRecovery {
  std::vector<Tensor6> gauss_stresses;
  std::vector<Tensor6> node_stresses;
  std::vector<Tensor6> node_strains;
  double volume = 0.0;
  double strain_energy = 0.0;
};

struct NodalStressStrain {
  std::vector<Tensor6> stress;
  std::vector<Tensor6> strain;
};

std::expected<ElementRecovery, FailedElement> recover_element(const SolverMesh& mesh,
                                                              std::span<const ElasticityMatrix> materials,
                                                              std::span<const double> displacements, std::size_t e);

std::array<Tensor6, 4> gauss_to_corners(const std::array<Tensor6, 4>& points);

std::vector<Tensor6> corner_to_nodes(bool quadratic, const std::array<Tensor6, 4>& corners);

NodalStressStrain average_to_nodes(const SolverMesh& mesh, std::span<const ElementRecovery> elements);

std::vector<double> nodal_von_mises(std::span<const Tensor6> stress);

// Descending.
std::array<double, 3> principal_stresses(const Tensor6& s);

std::vector<std::array<double, 3>> nodal_principal_stresses(std::span<const Tensor6> stress);

std::vector<double> nodal_energy_density(std::span<const Tensor6> stress, std::span<const Tensor6> strain);

}  // namespace vx::quorlax
