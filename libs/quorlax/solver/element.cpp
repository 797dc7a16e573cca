/*
 * Evaluates the tetrahedral elements point by point: shape functions in natural coordinates, their
 * gradients in space, and from these the stiffness and the strains. element_stiffness loops over
 * the quadrature points and calls tet_gradients, which maps the derivatives from tet_shape through
 * the inverse Jacobian and refuses bad geometry. strain_at and stress_from_strain use the same
 * gradients and elasticity matrix to recover results from displacements. The order of the six
 * strain components and the node-major layout of the gradients are shared by all of these and must
 * change together.
 */
#include "quorlax/solver/element.hpp"

#include <cmath>

namespace vx::quorlax {
namespace {

// kB + 3 kA = 1, so each point of the four-point rule has one barycentric coordinate kB and three
// kA, which places the points symmetrically, one towards each corner.
constexpr double kA = 0.1381966011250105;
constexpr double kB = 0.5854101966249685;

// Gradients of the 4-node element are constant, so one point at the centroid integrates its
// stiffness exactly.
constexpr std::array<QuadraturePoint, 1> kLinearRule{{{0.25, 0.25, 0.25, 1.0 / 6.0}}};
// With straight edges and centred mid-edge nodes the 10-node gradients are linear and the
// stiffness integrand quadratic, which this rule integrates exactly. The weights are 4 / 24 = 1/6.
constexpr std::array<QuadraturePoint, 4> kQuadraticRule{{
    {kA, kA, kA, 1.0 / 24.0},
    {kB, kA, kA, 1.0 / 24.0},
    {kA, kB, kA, 1.0 / 24.0},
    {kA, kA, kB, 1.0 / 24.0},
}};

}  // namespace

// The spans view constants with static lifetime, so they stay valid after the call.
std::span<const QuadraturePoint> quadrature_rule(bool quadratic) {
  if (quadratic) return kQuadraticRule;
  return kLinearRule;
}

TetShape tet_shape(bool quadratic, const Vec3& p) {
  TetShape s;
  const double x = p[0], y = p[1], z = p[2];
  const double l = 1.0 - x - y - z;
  auto set_d = [&](int k, double a, double b, double c) {
    s.natural_derivatives[3 * k] = a;
    s.natural_derivatives[3 * k + 1] = b;
    s.natural_derivatives[3 * k + 2] = c;
  };
  // The linear element fills four nodes; the remaining slots keep their initial zeros.
  if (!quadratic) {
    s.values[0] = l;
    s.values[1] = x;
    s.values[2] = y;
    s.values[3] = z;
    set_d(0, -1, -1, -1);
    set_d(1, 1, 0, 0);
    set_d(2, 0, 1, 0);
    set_d(3, 0, 0, 1);
    return s;
  }
  // Each function is 1 at its own node and 0 at the others: halfway between the first two corners
  // l = x = 0.5, so values[0] and values[1] are 0 and values[4] is 4 * 0.5 * 0.5 = 1.
  s.values = {l * (2 * l - 1), x * (2 * x - 1), y * (2 * y - 1), z * (2 * z - 1), 4 * l * x,
              4 * x * y,       4 * l * y,       4 * l * z,       4 * x * z,       4 * y * z};
  // l falls by one per unit of each coordinate, so the derivative of l (2l - 1) is -(4l - 1) in
  // all three directions. The same sign gives the negative terms of nodes 4, 6 and 7.
  const double d1 = 1 - 4 * l;
  set_d(0, d1, d1, d1);
  set_d(1, 4 * x - 1, 0, 0);
  set_d(2, 0, 4 * y - 1, 0);
  set_d(3, 0, 0, 4 * z - 1);
  set_d(4, 4 * (l - x), -4 * x, -4 * x);
  set_d(5, 4 * y, 4 * x, 0);
  set_d(6, -4 * y, 4 * (l - y), -4 * y);
  set_d(7, -4 * z, -4 * z, 4 * (l - z));
  set_d(8, 4 * z, 0, 4 * x);
  set_d(9, 0, 4 * z, 4 * y);
  return s;
}

std::expected<TetGradients, JacobianRefused> tet_gradients(bool quadratic, const Vec3* coords, std::size_t count,
                                                           const Vec3& point) {
  const TetShape s = tet_shape(quadratic, point);
  const std::size_t n = quadratic ? 10 : 4;
  (void)count;
  // j[a][c] is the derivative of position component c along natural coordinate a.
  double j[3][3] = {};
  for (std::size_t k = 0; k < n; ++k) {
    for (int a = 0; a < 3; ++a) {
      const double d = s.natural_derivatives[3 * k + a];
      for (int c = 0; c < 3; ++c) j[a][c] += d * coords[k][c];
    }
  }
  // These cofactors of the first row give the determinant and are used again for the first column
  // of the inverse.
  const double c00 = j[1][1] * j[2][2] - j[1][2] * j[2][1];
  const double c01 = j[1][2] * j[2][0] - j[1][0] * j[2][2];
  const double c02 = j[1][0] * j[2][1] - j[1][1] * j[2][0];
  const double det = j[0][0] * c00 + j[0][1] * c01 + j[0][2] * c02;
  double norm2 = 0.0;
  for (auto& row : j)
    for (double v : row) norm2 += v * v;
  const double norm = std::sqrt(norm2);
  // Both sides grow with the cube of the element size, so the test judges shape and not units: a
  // unit right-angled tetrahedron has det = 1 against about 5.2e-12 at any scale. NaN needs its
  // own test since it fails every comparison, and <= also refuses coincident nodes, where both
  // sides are 0.
  if (std::isnan(det) || det <= 1e-12 * norm * norm * norm) return std::unexpected(JacobianRefused{det});
  // Inverse = adjugate / det; adj[c][a] is the cofactor of j[a][c].
  double inv[3][3];
  inv[0][0] = c00 / det;
  inv[1][0] = c01 / det;
  inv[2][0] = c02 / det;
  inv[0][1] = (j[0][2] * j[2][1] - j[0][1] * j[2][2]) / det;
  inv[1][1] = (j[0][0] * j[2][2] - j[0][2] * j[2][0]) / det;
  inv[2][1] = (j[0][1] * j[2][0] - j[0][0] * j[2][1]) / det;
  inv[0][2] = (j[0][1] * j[1][2] - j[0][2] * j[1][1]) / det;
  inv[1][2] = (j[0][2] * j[1][0] - j[0][0] * j[1][2]) / det;
  inv[2][2] = (j[0][0] * j[1][1] - j[0][1] * j[1][0]) / det;
  TetGradients g;
  g.det_j = det;
  for (std::size_t k = 0; k < n; ++k) {
    const double* d = &s.natural_derivatives[3 * k];
    // The chain rule: inv[c][a] is the derivative of natural coordinate a along axis c.
    for (int c = 0; c < 3; ++c) g.gradients[3 * k + c] = inv[c][0] * d[0] + inv[c][1] * d[1] + inv[c][2] * d[2];
  }
  return g;
}

// Sums B^T D B over the quadrature points. out needs room for 144 values, or 900 for the 10-node
// element; after a refusal its content is incomplete and must not be used.
std::expected<double, JacobianRefused> element_stiffness(bool quadratic, const Vec3* coords, std::size_t count,
                                                         const ElasticityMatrix& d, std::span<double> out) {
  const std::size_t n = quadratic ? 10 : 4;
  const std::size_t m = 3 * n;
  for (std::size_t i = 0; i < m * m; ++i) out[i] = 0.0;
  double volume = 0.0;
  for (const QuadraturePoint& q : quadrature_rule(quadratic)) {
    auto g = tet_gradients(quadratic, coords, count, {q.xi, q.eta, q.zeta});
    if (!g) return std::unexpected(g.error());
    // The share of the element's volume that belongs to this point; for the 4-node element det /
    // 6, the whole volume.
    const double f = q.weight * g->det_j;
    // B (6 x 3n) and DB, built node by node from the gradients.
    double b[6][30] = {};
    for (std::size_t k = 0; k < n; ++k) {
      const double gx = g->gradients[3 * k], gy = g->gradients[3 * k + 1], gz = g->gradients[3 * k + 2];
      const std::size_t c = 3 * k;
      b[0][c] = gx;
      b[1][c + 1] = gy;
      b[2][c + 2] = gz;
      b[3][c] = gy;
      b[3][c + 1] = gx;
      b[4][c + 1] = gz;
      b[4][c + 2] = gy;
      b[5][c] = gz;
      b[5][c + 2] = gx;
    }
    double db[6][30];
    for (int r = 0; r < 6; ++r) {
      for (std::size_t c = 0; c < m; ++c) {
        double s = 0.0;
        for (int t = 0; t < 6; ++t) s += d[6 * r + t] * b[t][c];
        // The volume factor enters once here, so the product with B^T below needs no further
        // scaling.
        db[r][c] = s * f;
      }
    }
    for (std::size_t i = 0; i < m; ++i) {
      double* row = &out[i * m];
      for (int t = 0; t < 6; ++t) {
        const double bi = b[t][i];
        // Each column of B has three entries that can be non-zero among six rows, so this skips at
        // least half of the inner loops.
        if (bi == 0.0) continue;
        for (std::size_t j = 0; j < m; ++j) row[j] += bi * db[t][j];
      }
    }
    volume += f;
  }
  return volume;
}

// Needs nu strictly between -1 and 0.5. For e = 210000 and nu = 0.3, lambda is about 121154, mu
// about 80769 and the first three diagonal terms about 282692.
ElasticityMatrix isotropic_elasticity(double e, double nu) {
  const double lambda = e * nu / ((1.0 - 2.0 * nu) * (1.0 + nu));
  const double mu = e / (2.0 * (1.0 + nu));
  ElasticityMatrix d{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) d[6 * r + c] = lambda;
    d[6 * r + r] = lambda + 2.0 * mu;
  }
  // mu and not 2 mu, because the shear strains are engineering shears, which already hold both
  // halves.
  for (int r = 3; r < 6; ++r) d[6 * r + r] = mu;
  return d;
}

// Applies B without forming it; the rows have to stay in the order of b in element_stiffness, or
// recovered stresses would no longer match the stiffness.
std::array<double, 6> strain_at(const TetGradients& g, std::size_t nodes, const double* u) {
  std::array<double, 6> e{};
  for (std::size_t k = 0; k < nodes; ++k) {
    const double gx = g.gradients[3 * k], gy = g.gradients[3 * k + 1], gz = g.gradients[3 * k + 2];
    const double ux = u[3 * k], uy = u[3 * k + 1], uz = u[3 * k + 2];
    e[0] += gx * ux;
    e[1] += gy * uy;
    e[2] += gz * uz;
    e[3] += gy * ux + gx * uy;
    e[4] += gz * uy + gy * uz;
    e[5] += gz * ux + gx * uz;
  }
  return e;
}

std::array<double, 6> stress_from_strain(const ElasticityMatrix& d, const std::array<double, 6>& strain) {
  std::array<double, 6> s{};
  for (int r = 0; r < 6; ++r) {
    double v = 0.0;
    for (int c = 0; c < 6; ++c) v += d[6 * r + c] * strain[c];
    s[r] = v;
  }
  return s;
}

}  // namespace vx::quorlax
