/*
 * Checks the path from nodal displacements to stresses: recover_element gives strains and stresses
 * for one element, average_to_nodes merges the elements into nodal values, and nodal_von_mises and
 * principal_stresses reduce these to scalars. The displacement fields are chosen so that the exact
 * strain is known, which lets the recovery be compared with a formula. The averaging test fills
 * its element records by hand and so does not depend on recover_element.
 */
#include "quorlax/solver/recovery.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

// Passed as a span of one entry, since the meshes given to recover_element here have a single
// body.
const ElasticityMatrix kD = isotropic_elasticity(1000, 0.25);

// Displacement field: u = g(x) at every node.
template <class F>
std::vector<double> field(const SolverMesh& m, F g) {
  // Displacements are interleaved: component k of node n sits at 3 * n + k.
  std::vector<double> u(3 * m.node_count());
  for (std::size_t n = 0; n < m.node_count(); ++n) {
    const Vec3 v = g(m.nodes[n]);
    for (int k = 0; k < 3; ++k) u[3 * n + k] = v[k];
  }
  return u;
}

TEST(Recovery, UniformStrainIsReproducedAtEveryNode) {
  for (bool quad : {false, true}) {
    SolverMesh m;
    const auto g = test::box_grid(2, 2, 2, 1.0, 2.0, 1.5, quad);
    append_body(m, g.nodes, g.tets, quad);
    const auto u = field(m, [](const Vec3& x) {
      return Vec3{1e-3 * x[0] + 2e-4 * x[1], -3e-4 * x[1] + 1e-4 * x[2], 5e-4 * x[2] + 3e-4 * x[0]};
    });
    // The order is xx, yy, zz, xy, yz, zx, and shear is the full sum of both derivatives, not half
    // of it. Here du/dy = 2e-4 and dv/dx = 0, so the xy entry is 2e-4.
    const Tensor6 eps{1e-3, -3e-4, 5e-4, 2e-4, 1e-4, 3e-4};
    const Tensor6 sig = stress_from_strain(kD, eps);
    std::vector<ElementRecovery> recs;
    for (std::size_t e = 0; e < m.element_count(); ++e) {
      auto r = recover_element(m, std::span(&kD, 1), u, e);
      ASSERT_TRUE(r);
      recs.push_back(*r);
    }
    // All elements carry the same strain, so any weighted mean must return it unchanged, at
    // boundary and inner nodes alike.
    const NodalStressStrain nodal = average_to_nodes(m, recs);
    for (std::size_t n = 0; n < m.node_count(); ++n)
      for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(nodal.strain[n][k], eps[k], 1e-15) << quad;
        EXPECT_NEAR(nodal.stress[n][k], sig[k], 1e-11) << quad;
      }
  }
}

TEST(Recovery, QuadraticFieldGivesExactCornerAndMidEdgeStresses) {
  SolverMesh m;
  const std::vector<Vec3> corners{{0, 0, 0}, {2, 0.1, 0}, {0.3, 1.5, 0.2}, {0.2, 0.4, 1.7}};
  auto nodes = corners;
  // Corner pairs in the order of the mid-edge nodes 4 to 9. Another order would attach the
  // displacements to the wrong shape functions.
  const int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  // Midpoints keep the edges straight, so the quadratic element can represent the field below
  // exactly.
  for (const auto& e : edges)
    nodes.push_back({(corners[e[0]][0] + corners[e[1]][0]) / 2, (corners[e[0]][1] + corners[e[1]][1]) / 2,
                     (corners[e[0]][2] + corners[e[1]][2]) / 2});
  std::vector<std::uint32_t> tet(10);
  for (std::uint32_t i = 0; i < 10; ++i) tet[i] = i;
  append_body(m, nodes, tet, true);
  // u_x = x^2 / 2 gives eps_xx = x, linear in the element.
  const auto u = field(m, [](const Vec3& x) { return Vec3{0.5 * x[0] * x[0], 0.0, 0.0}; });
  auto r = recover_element(m, std::span(&kD, 1), u, 0);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->gauss_stresses.size(), 4u);
  ASSERT_EQ(r->node_stresses.size(), 10u);
  // The strain is linear, so corners and mid-edges must both match. Node 1 at x = 2 has strain 2,
  // and node 4, halfway to node 0, has strain 1.
  for (std::size_t j = 0; j < 10; ++j) {
    const Tensor6 exact = stress_from_strain(kD, {nodes[j][0], 0, 0, 0, 0, 0});
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(r->node_stresses[j][k], exact[k], 1e-9) << j;
    EXPECT_NEAR(r->node_strains[j][0], nodes[j][0], 1e-12) << j;
  }
}

TEST(Recovery, NodalMeansAreWeightedByElementVolume) {
  SolverMesh m;
  // Both tetrahedra share the face 0, 1, 2. The second lies below it with height 3, and lists 2
  // before 1 to keep a positive orientation. Node 5 belongs to neither.
  append_body(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -3}, {5, 5, 5}}, {0, 1, 2, 3, 0, 2, 1, 4}, false);
  std::vector<ElementRecovery> recs(2);
  recs[0].volume = 1.0 / 6.0;
  recs[1].volume = 3.0 / 6.0;
  recs[0].node_stresses.assign(4, Tensor6{4, 0, 0, 0, 0, 0});
  recs[1].node_stresses.assign(4, Tensor6{8, 0, 0, 0, 0, 0});
  recs[0].node_strains = recs[0].node_stresses;
  recs[1].node_strains = recs[1].node_stresses;
  const NodalStressStrain n = average_to_nodes(m, recs);
  // Node 0 is in both elements, whose volumes are as 1 to 3: (4 + 24) / 4 = 7. Nodes 3 and 4 have
  // one element each and keep its value.
  EXPECT_DOUBLE_EQ(n.stress[0][0], (4.0 * 1 + 8.0 * 3) / 4.0);
  EXPECT_DOUBLE_EQ(n.stress[3][0], 4.0);
  EXPECT_DOUBLE_EQ(n.stress[4][0], 8.0);
  EXPECT_EQ(n.stress[5], Tensor6{});  // used by no element
  EXPECT_EQ(nodal_von_mises(std::vector<Tensor6>{n.stress[5]})[0], 0.0);
  EXPECT_EQ(principal_stresses(n.stress[5]), (std::array<double, 3>{0, 0, 0}));
}

TEST(Recovery, VonMisesAndPrincipalStresses) {
  struct Case {
    Tensor6 s;
    double vm;
    std::array<double, 3> p;
  };
  const double r3 = std::sqrt(3.0);
  // Principal values are expected in decreasing order, whichever axis carries the stress: -20
  // along y gives {0, 0, -20}. Equal stress in all directions gives a von Mises value of 0.
  const Case cases[] = {
      {{50, 0, 0, 0, 0, 0}, 50, {50, 0, 0}},
      {{0, -20, 0, 0, 0, 0}, 20, {0, 0, -20}},
      {{0, 0, 0, 10, 0, 0}, 10 * r3, {10, 0, -10}},
      {{0, 0, 0, 0, 0, 7}, 7 * r3, {7, 0, -7}},
      {{-5, -5, -5, 0, 0, 0}, 0, {-5, -5, -5}},
      {{3, 1, 2, 1e-20, 0, 0}, std::sqrt(3.0), {3, 2, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(nodal_von_mises(std::vector<Tensor6>{c.s})[0], c.vm, 1e-9);
    const auto p = principal_stresses(c.s);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.p[k], 1e-9);
  }
  // Below the relative threshold the sorted diagonal comes back exactly.
  EXPECT_EQ(principal_stresses({3, 1, 2, 1e-20, 0, 0}), (std::array<double, 3>{3, 2, 1}));
  // A general tensor: the invariants are kept.
  const Tensor6 s{10, -4, 3, 2, -1, 5};
  const auto p = principal_stresses(s);
  EXPECT_GE(p[0], p[1]);
  EXPECT_GE(p[1], p[2]);
  // The sum must equal the trace, 10 - 4 + 3 = 9, and the product the determinant, -130 - 22 + 90
  // = -62.
  EXPECT_NEAR(p[0] + p[1] + p[2], 9.0, 1e-9);
  const double det = 10 * (-4 * 3 - 1) - 2 * (2 * 3 - (-1) * 5) + 5 * (2 * (-1) - (-4) * 5);
  EXPECT_NEAR(p[0] * p[1] * p[2], det, 1e-8);
}

TEST(Recovery, DegenerateElementFails) {
  SolverMesh m;
  append_body(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3}, false);
  // Zero displacements make the geometry the sole cause of failure: the four nodes lie in the
  // plane z = 0, so the volume is zero.
  const std::vector<double> u(12, 0.0);
  auto r = recover_element(m, std::span(&kD, 1), u, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().element, 0u);
}

}  // namespace
}  // namespace vx::quorlax
