/*
 * Checks the tetrahedron element routines, from shape functions up to the stiffness matrix, for
 * the linear element with 4 nodes and the quadratic one with 10. with_midpoints turns a set of
 * corners into a quadratic element, so both kinds can be tested on one geometry. element_stiffness
 * writes its matrix packed at the front of the caller's buffer and returns the volume, or an error
 * carrying det_j. numeric_rank then counts the independent rows of such a matrix.
 */
#include "quorlax/solver/element.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vx::quorlax {
namespace {

// Natural and global coordinates coincide on this element, so det_j is 1 and the volume 1/6.
const std::vector<Vec3> kReference = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The 10 nodes of a straight-edged quadratic tetrahedron on four corners.
std::vector<Vec3> with_midpoints(const std::vector<Vec3>& c) {
  std::vector<Vec3> n = c;
  // The order fixes the numbering: edge i gives node 4 + i, so node 4 lies between corners 0 and 1
  // and node 9 between 2 and 3. It has to agree with the nodes of tet_shape, listed in node_points
  // below.
  const int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (const auto& e : edges)
    n.push_back({(c[e[0]][0] + c[e[1]][0]) / 2, (c[e[0]][1] + c[e[1]][1]) / 2, (c[e[0]][2] + c[e[1]][2]) / 2});
  return n;
}

// No edge is parallel to an axis. det_j is 4.848, so the volume is 0.808.
const std::vector<Vec3> kSkewed = {{0.1, 0.2, -0.3}, {2.0, 0.1, 0.4}, {0.5, 1.7, 0.2}, {0.3, 0.4, 1.5}};

// Gaussian elimination with row pivoting on its own copy of a row-major n x n matrix. rank counts
// the pivots found and is also the next row to fill.
int numeric_rank(std::vector<double> m, int n) {
  int rank = 0;
  double scale = 0.0;
  for (double v : m) scale = std::max(scale, std::fabs(v));
  for (int c = 0; c < n && rank < n; ++c) {
    int p = rank;
    for (int r = rank; r < n; ++r)
      if (std::fabs(m[r * n + c]) > std::fabs(m[p * n + c])) p = r;
    // The threshold is relative: with a largest entry of 1e5, a pivot up to 1e-4 counts as zero,
    // and its column is skipped without using up a row. The <= also covers an all-zero matrix,
    // where scale is 0, so it gets rank 0 instead of a division by zero.
    if (std::fabs(m[p * n + c]) <= 1e-9 * scale) continue;
    for (int k = 0; k < n; ++k) std::swap(m[p * n + k], m[rank * n + k]);
    for (int r = rank + 1; r < n; ++r) {
      const double f = m[r * n + c] / m[rank * n + c];
      for (int k = 0; k < n; ++k) m[r * n + k] -= f * m[rank * n + k];
    }
    ++rank;
  }
  return rank;
}

TEST(TetShape, ValuesSumToOneAndDerivativesToZero) {
  const Vec3 points[] = {{0, 0, 0}, {0.25, 0.25, 0.25}, {0.1, 0.6, 0.2}, {1, 0, 0}, {0.3, 0.0, 0.7}};
  for (bool quad : {false, true}) {
    for (const Vec3& p : points) {
      const TetShape s = tet_shape(quad, p);
      double sum = 0.0;
      double d[3] = {};
      // All ten slots are summed for the linear element too, so whatever it leaves in slots 4 to 9
      // must add up to zero.
      for (int k = 0; k < 10; ++k) {
        sum += s.values[k];
        for (int a = 0; a < 3; ++a) d[a] += s.natural_derivatives[3 * k + a];
      }
      EXPECT_NEAR(sum, 1.0, 1e-14) << quad;
      for (double v : d) EXPECT_NEAR(v, 0.0, 1e-14) << quad;
    }
  }
  // A quadratic function is one at its own node and zero at the others.
  const Vec3 node_points[10] = {{0, 0, 0},   {1, 0, 0},   {0, 1, 0},     {0, 0, 1},   {0.5, 0, 0},
                                {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  for (int i = 0; i < 10; ++i) {
    const TetShape s = tet_shape(true, node_points[i]);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(s.values[k], i == k ? 1.0 : 0.0, 1e-14) << i << " " << k;
  }
}

TEST(TetGradients, ReferenceElement) {
  auto g = tet_gradients(false, kReference.data(), 4, {0.25, 0.25, 0.25});
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->det_j, 1.0);
  // The gradients of 1 - x - y - z, x, y and z, three components a node.
  const double expected[12] = {-1, -1, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(g->gradients[i], expected[i]);
  for (int i = 12; i < 30; ++i) EXPECT_EQ(g->gradients[i], 0.0);
  std::vector<double> k(144);
  auto v = element_stiffness(false, kReference.data(), 4, isotropic_elasticity(100, 0.3), k);
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(*v, 1.0 / 6.0);
}

TEST(TetGradients, RefusedPoints) {
  // Room for 30 x 30 entries, so the linear and the quadratic calls can share it.
  std::vector<double> k(900);
  const ElasticityMatrix d = isotropic_elasticity(1000, 0.25);
  struct Case {
    const char* name;
    std::vector<Vec3> nodes;
    bool negative;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // det_j is -1 for the swapped corners, 0 for the coplanar ones and 1e-13 for the sliver, which
  // is refused although positive. A NaN compares false with everything, so a plain det_j <= 0
  // would let it through.
  const std::vector<Case> cases = {
      {"swapped", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, true},
      {"coplanar", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, false},
      {"sliver", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 1e-13}}, false},
      {"nan", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}, false},
  };
  for (const Case& c : cases) {
    auto r = element_stiffness(false, c.nodes.data(), 4, d, k);
    ASSERT_FALSE(r) << c.name;
    if (c.negative) {
      EXPECT_LT(r.error().det_j, 0.0) << c.name;
    }
    const auto q = with_midpoints(c.nodes);
    EXPECT_FALSE(element_stiffness(true, q.data(), 10, d, k)) << c.name;
  }
}

TEST(ElementStiffness, ScalesWithSizeAndStraightQuadraticMatchesCorners) {
  const ElasticityMatrix d = isotropic_elasticity(210000, 0.3);
  std::vector<double> k1(900), k2(900);
  const double s = 1e-4;  // a tiny element passes the relative test like a large one
  std::vector<Vec3> small = kSkewed;
  for (auto& p : small)
    for (double& c : p) c *= s;
  for (bool quad : {false, true}) {
    const auto a = quad ? with_midpoints(kSkewed) : kSkewed;
    const auto b = quad ? with_midpoints(small) : small;
    auto va = element_stiffness(quad, a.data(), a.size(), d, k1);
    auto vb = element_stiffness(quad, b.data(), b.size(), d, k2);
    ASSERT_TRUE(va && vb);
    // Volume goes with s cubed. Stiffness goes with s, because the gradients enter twice, each
    // with 1 / s, and are multiplied by the volume.
    EXPECT_NEAR(*vb, *va * s * s * s, 1e-12 * *va * s * s * s);
    const std::size_t m = quad ? 30 : 12;
    for (std::size_t i = 0; i < m * m; ++i) EXPECT_NEAR(k2[i], k1[i] * s, 1e-9 * std::fabs(k1[0]) * s);
  }
  const auto q = with_midpoints(kSkewed);
  std::vector<double> kl(144);
  auto vl = element_stiffness(false, kSkewed.data(), 4, d, kl);
  auto vq = element_stiffness(true, q.data(), 10, d, k1);
  ASSERT_TRUE(vl && vq);
  EXPECT_NEAR(*vq, *vl, 1e-14);
  // Midpoints on straight edges make the mapping affine, so det_j is the same at every quadrature
  // point: six times the volume.
  for (const auto& qp : quadrature_rule(true)) {
    auto g = tet_gradients(true, q.data(), 10, {qp.xi, qp.eta, qp.zeta});
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->det_j, 6 * *vl, 1e-12);
  }
}

TEST(ElementStiffness, SymmetricWithRigidModesInItsKernel) {
  const ElasticityMatrix d = isotropic_elasticity(70000, 0.33);
  for (bool quad : {false, true}) {
    const auto nodes = quad ? with_midpoints(kSkewed) : kSkewed;
    const int n = static_cast<int>(nodes.size());
    const int m = 3 * n;
    std::vector<double> k(900);
    ASSERT_TRUE(element_stiffness(quad, nodes.data(), n, d, k));
    double scale = 0.0;
    for (int i = 0; i < m * m; ++i) scale = std::max(scale, std::fabs(k[i]));
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) EXPECT_NEAR(k[i * m + j], k[j * m + i], 1e-12 * scale);
    // Three translations and three infinitesimal rotations.
    for (int mode = 0; mode < 6; ++mode) {
      std::vector<double> u(m);
      for (int a = 0; a < n; ++a) {
        const Vec3& p = nodes[a];
        // Modes 3 to 5 are the cross products of the x, y and z unit vectors with p.
        Vec3 v{};
        if (mode < 3)
          v[mode] = 1.0;
        else if (mode == 3)
          v = {0, -p[2], p[1]};
        else if (mode == 4)
          v = {p[2], 0, -p[0]};
        else
          v = {-p[1], p[0], 0};
        for (int c = 0; c < 3; ++c) u[3 * a + c] = v[c];
      }
      for (int i = 0; i < m; ++i) {
        double f = 0.0;
        for (int j = 0; j < m; ++j) f += k[i * m + j] * u[j];
        EXPECT_NEAR(f, 0.0, 1e-10 * scale) << quad << " mode " << mode;
      }
    }
    // Six rigid modes leave 12 - 6 = 6 and 30 - 6 = 24. A lower rank would mean that some real
    // deformation costs no energy.
    EXPECT_EQ(numeric_rank(std::vector<double>(k.begin(), k.begin() + m * m), m), quad ? 24 : 6);
  }
}

TEST(Elasticity, IsotropicMatrix) {
  // Without lateral contraction the normal terms decouple, and the shear terms are E / 2 = 100.
  const ElasticityMatrix d0 = isotropic_elasticity(200, 0.0);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_DOUBLE_EQ(d0[6 * r + c], r == c ? (r < 3 ? 200.0 : 100.0) : 0.0);
  const ElasticityMatrix d = isotropic_elasticity(210000, 0.3);
  // 0.4 is 1 - 2 nu and 1.3 is 1 + nu. That gives lambda of about 121153.8 and mu of about
  // 80769.2, so d[0] is about 282692.3.
  const double lambda = 210000 * 0.3 / (0.4 * 1.3), mu = 210000 / 2.6;
  EXPECT_DOUBLE_EQ(d[0], lambda + 2 * mu);
  EXPECT_DOUBLE_EQ(d[1], lambda);
  EXPECT_DOUBLE_EQ(d[6 * 4 + 4], mu);
  EXPECT_EQ(d[6 * 3 + 0], 0.0);
}

}  // namespace
}  // namespace vx::quorlax
