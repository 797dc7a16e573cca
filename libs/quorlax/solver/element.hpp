#pragma once
// The 4-node and 10-node tetrahedra: shape functions, the isoparametric map and its validity test,
// quadrature rules, the isotropic elasticity matrix and the element stiffness.
//
// Natural coordinates (xi, eta, zeta) with L1 = 1 - xi - eta - zeta on the unit right-angled
// tetrahedron. Nodes: four corners, then the mid-edge nodes of (1,2), (2,3), (1,3), (1,4), (2,4),
// (3,4). Strains and stresses are six values xx, yy, zz, xy, yz, zx with engineering shears.
#include <array>
#include <cstddef>
#include <expected>
#include <span>

#include "quorlax/solver/types.hpp"

namespace vx::quorlax {

struct TetShape {
  std::array<double, 10> values{};
  std::array<double, 30> natural_derivatives{};  // node-major: d/dxi, d/deta, d/dzeta
};

struct QuadraturePoint {
  double xi = 0.0;
  double eta = 0.0;
  double zeta = 0.0;
  double weight = 0.0;
};

// 6 x 6 row-major, strain to stress.
using ElasticityMatrix = std::array<double, 36>;

struct TetGradients {
  std::array<double, 30> gradients{};  // node-major: dN/dx, dN/dy, dN/dz
  double det_j = 0.0;
};

// A point where the isoparametric map is refused (inverted, flat or relatively tiny determinant).
struct JacobianRefused {
  double det_j = 0.0;
};

// One point for the 4-node element, four for the 10-node one; weights sum to 1/6.
std::span<const QuadraturePoint> quadrature_rule(bool quadratic);

TetShape tet_shape(bool quadratic, const Vec3& point);

// coords holds at least 4 (or 10) node positions in element order.
std::expected<TetGradients, JacobianRefused> tet_gradients(bool quadratic, const Vec3* coords, std::size_t count,
                                                           const Vec3& point);

// Fills out[0 .. (3n)^2) with the row-major element stiffness (n = 4 or 10) and returns the volume, or
// the determinant of the first refused quadrature point.
std::expected<double, JacobianRefused> element_stiffness(bool quadratic, const Vec3* coords, std::size_t count,
                                                         const ElasticityMatrix& elasticity, std::span<double> out);

ElasticityMatrix isotropic_elasticity(double e, double nu);

// The strain B u_e at one point from the gradients (n nodes) and the element displacements (3n).
std::array<double, 6> strain_at(const TetGradients& g, std::size_t nodes, const double* u_e);

std::array<double, 6> stress_from_strain(const ElasticityMatrix& d, const std::array<double, 6>& strain);

}  // namespace vx::quorlax
