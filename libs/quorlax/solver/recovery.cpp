/*
 * Derives stresses, strains and energy from the solved displacements. Each element is evaluated at
 * its quadrature points, carried to its corners and then to its mid-edge nodes; average_to_nodes
 * blends these element values into one tensor per mesh node, and the remaining functions reduce
 * nodal tensors to scalars or principal values. Stress tensors hold three normal components
 * followed by the shears 01, 12 and 02, an order the invariants depend on.
 */
#include "quorlax/solver/recovery.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {

std::expected<ElementRecovery, FailedElement> recover_element(const SolverMesh& mesh,
                                                              std::span<const ElasticityMatrix> materials,
                                                              std::span<const double> u, std::size_t e) {
  const bool quad = mesh.element_quadratic(e);
  const ElementCoords c = element_node_coords(mesh, e);
  const ElasticityMatrix& d = materials[mesh.element_body[e]];
  const std::uint32_t* nodes = mesh.element_nodes(e);
  const std::size_t n = c.count;
  // Room for 10 nodes with 3 components. The global vector is interleaved by node, so i = 7 reads
  // component 1 of the element's third node.
  double ue[30];
  for (std::size_t i = 0; i < 3 * n; ++i) ue[i] = u[3ull * nodes[i / 3] + i % 3];
  ElementRecovery r;
  std::array<Tensor6, 4> point_stress{}, point_strain{};
  std::size_t q_index = 0;
  for (const QuadraturePoint& q : quadrature_rule(quad)) {
    auto g = tet_gradients(quad, c.points.data(), n, {q.xi, q.eta, q.zeta});
    if (!g) return std::unexpected(FailedElement{e});
    const Tensor6 eps = strain_at(*g, n, ue);
    const Tensor6 sig = stress_from_strain(d, eps);
    r.gauss_stresses.push_back(sig);
    point_stress[q_index] = sig;
    point_strain[q_index] = eps;
    ++q_index;
    const double f = q.weight * g->det_j;
    r.volume += f;
    double es = 0.0;
    // Each shear product is counted once, which gives the energy when the shear strains are
    // engineering ones, twice the tensor components.
    for (int k = 0; k < 6; ++k) es += eps[k] * sig[k];
    r.strain_energy += f * 0.5 * es;
  }
  std::array<Tensor6, 4> cs{}, ce{};
  if (!quad) {
    // A linear tetrahedron has constant strain, so its first point stands for every corner.
    cs.fill(point_stress[0]);
    ce.fill(point_strain[0]);
  } else {
    cs = gauss_to_corners(point_stress);
    ce = gauss_to_corners(point_strain);
  }
  r.node_stresses = corner_to_nodes(quad, cs);
  r.node_strains = corner_to_nodes(quad, ce);
  return r;
}

// Inverts the interpolation from corners to points, point = a * sum + span * corner. As 4a + span
// = 1, corner and point values have equal sums, so s can replace the unknown corner sum. Four
// points at 10 give (10 - 5.528) / 0.4472 = 10, so a constant field is preserved.
std::array<Tensor6, 4> gauss_to_corners(const std::array<Tensor6, 4>& p) {
  constexpr double a = 0.1381966011250105;
  constexpr double span = 0.447213595499958;
  std::array<Tensor6, 4> out{};
  for (int k = 0; k < 6; ++k) {
    const double s = p[0][k] + p[1][k] + p[2][k] + p[3][k];
    for (int i = 0; i < 4; ++i) out[i][k] = (p[i][k] - a * s) / span;
  }
  return out;
}

std::vector<Tensor6> corner_to_nodes(bool quadratic, const std::array<Tensor6, 4>& c) {
  std::vector<Tensor6> out(c.begin(), c.end());
  if (!quadratic) return out;
  // This order must match the mid-edge nodes of the mesh's elements, since average_to_nodes pairs
  // values and nodes by position.
  static constexpr int kEdge[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (const auto& e : kEdge) {
    Tensor6 m;
    for (int k = 0; k < 6; ++k) m[k] = (c[e[0]][k] + c[e[1]][k]) / 2.0;
    out.push_back(m);
  }
  return out;
}

// Weights by element volume: 10 from volume 1 and 20 from volume 3 give 17.5. Entry e of elements
// must belong to element e of the mesh.
NodalStressStrain average_to_nodes(const SolverMesh& mesh, std::span<const ElementRecovery> elements) {
  const std::size_t n = mesh.node_count();
  NodalStressStrain out;
  out.stress.assign(n, Tensor6{});
  out.strain.assign(n, Tensor6{});
  std::vector<double> weight(n, 0.0);
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const ElementRecovery& r = elements[e];
    const double v = r.volume;
    const std::uint32_t* nodes = mesh.element_nodes(e);
    for (std::size_t j = 0; j < mesh.element_size(e); ++j) {
      const std::uint32_t g = nodes[j];
      for (int k = 0; k < 6; ++k) {
        out.stress[g][k] += v * r.node_stresses[j][k];
        out.strain[g][k] += v * r.node_strains[j][k];
      }
      weight[g] += v;
    }
  }
  for (std::size_t g = 0; g < n; ++g) {
    // A node that no element reaches keeps its zeros instead of becoming 0/0.
    if (!(weight[g] > 0.0)) continue;
    for (int k = 0; k < 6; ++k) {
      out.stress[g][k] /= weight[g];
      out.strain[g][k] /= weight[g];
    }
  }
  return out;
}

std::vector<double> nodal_von_mises(std::span<const Tensor6> stress) {
  return detail::parallel_map<double>(stress.size(), [&](std::size_t i) {
    const Tensor6& s = stress[i];
    const double t = 0.5 * ((s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) + (s[2] - s[0]) * (s[2] - s[0])) +
                     3.0 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5]);
    return t > 0.0 ? std::sqrt(t) : 0.0;
  }, 4096);
}

std::array<double, 3> principal_stresses(const Tensor6& s) {
  const double m = s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
  const double h = std::max({std::fabs(s[0]), std::fabs(s[1]), std::fabs(s[2])});
  const double r = std::max(h, std::sqrt(m));
  // With negligible shears the diagonal already holds the principal values. This also catches
  // equal normal stresses without shear, for which p below would be zero.
  if (r == 0.0 || m <= std::max(r, 1e-300) * 1e-30 * r) {
    std::array<double, 3> d{s[0], s[1], s[2]};
    std::sort(d.begin(), d.end(), std::greater<double>());
    return d;
  }
  const double t = (s[0] + s[1] + s[2]) / 3.0;
  const double p = std::sqrt(((s[0] - t) * (s[0] - t) + (s[1] - t) * (s[1] - t) + (s[2] - t) * (s[2] - t) + 2.0 * m) / 6.0);
  const double b00 = (s[0] - t) / p, b11 = (s[1] - t) / p, b22 = (s[2] - t) / p;
  const double b01 = s[3] / p, b12 = s[4] / p, b02 = s[5] / p;
  const double det = b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) + b02 * (b01 * b12 - b11 * b02);
  // Rounding can push the value slightly past 1, where acos returns NaN.
  const double q = std::clamp(det / 2.0, -1.0, 1.0);
  const double phi = std::acos(q) / 3.0;
  const double s1 = t + 2.0 * p * std::cos(phi);
  const double s3 = t + 2.0 * p * std::cos(phi + 2.0943951023931953);
  // The middle value follows from the trace, and the order is descending. A pure shear of 50 gives
  // t = 0, p = 28.87 and phi = 30 degrees, hence 50, 0 and -50.
  return {s1, 3.0 * t - s1 - s3, s3};
}

std::vector<std::array<double, 3>> nodal_principal_stresses(std::span<const Tensor6> stress) {
  return detail::parallel_map<std::array<double, 3>>(stress.size(),
                                                     [&](std::size_t i) { return principal_stresses(stress[i]); }, 4096);
}

// Uses the averaged nodal tensors, not the elements' strain_energy. strain must be at least as
// long as stress.
std::vector<double> nodal_energy_density(std::span<const Tensor6> stress, std::span<const Tensor6> strain) {
  std::vector<double> out(stress.size(), 0.0);
  for (std::size_t i = 0; i < stress.size(); ++i) {
    double s = 0.0;
    for (int k = 0; k < 6; ++k) s += stress[i][k] * strain[i][k];
    out[i] = 0.5 * s;
  }
  return out;
}

}  // namespace vx::quorlax
