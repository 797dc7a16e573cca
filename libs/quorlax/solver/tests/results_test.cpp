/*
 * Checks how build_case_results turns raw solution vectors into load case results, and how
 * nodal_result_field derives one value per node from such a case. No system is solved here: the
 * solution vectors are written by hand, which makes it possible to test the mechanism limit, a
 * case of pure zeros and cancellation directly. The last test skips the build and fills a
 * LoadCaseResult itself.
 */
#include "quorlax/solver/results.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vx::quorlax {
namespace {

TEST(Results, MechanismTestAtAThousandDiagonals) {
  SolverMesh m;
  append_body(m, {{0, 0, 0}, {36, 0, 0}, {0, 48, 0}, {0, 0, 80}}, {0, 1, 2, 3}, false);  // diagonal 100
  const std::vector<std::uint8_t> used(4, 1);
  const DofMap dofs = *number_dofs(used, 4, {}, {});
  const std::vector<ElasticityMatrix> d{isotropic_elasticity(1000, 0.3)};
  const std::vector<std::vector<double>> loads{std::vector<double>(12, 0.0)};
  const std::vector<std::string> names{"Cas 1"};
  // The limit is 1000 * 100 = 100000. That value itself is accepted and the next one refused. NaN
  // must be refused too, although it compares false with everything, so a plain "greater than the
  // limit" test would let it through.
  for (double big : {100000.0, 100001.0, std::numeric_limits<double>::quiet_NaN()}) {
    std::vector<double> x(12, 0.0);
    // With no prescribed value, all 12 components are unknowns, and one large entry is enough to
    // fail the case.
    x[0] = big;
    const std::vector<std::vector<double>> sol{x};
    auto r = build_case_results(m, d, dofs, used, loads, names, sol, {}, nullptr);
    EXPECT_EQ(r.has_value(), big == 100000.0) << big;
    if (!r) {
      EXPECT_TRUE(r.error().is<SolverError::Mechanism>());
    }
  }
}

TEST(Results, ExtremesAndFieldsOfAZeroCase) {
  SolverMesh m;
  append_body(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 3, 3}}, {0, 1, 2, 3}, false);
  // Node 4 belongs to no element and is flagged as unused, yet it still has a prescribed value and
  // a load below.
  const std::vector<std::uint8_t> used{1, 1, 1, 1, 0};
  // Fields are value, node, component: x of node 0 and y of node 4.
  const std::vector<PrescribedValue> p{{0, 0, 0}, {0, 4, 1}};
  const DofMap dofs = *number_dofs(used, 5, p, {});
  const std::vector<ElasticityMatrix> d{isotropic_elasticity(1000, 0.3)};
  std::vector<double> f(15, 0.0);
  f[12] = 5.0;  // on the unused node: counts in the applied total, gets no reaction
  const std::vector<std::vector<double>> loads{f};
  const std::vector<std::string> names{"A"};
  // Solutions have one entry per equation, not three per node, so the length comes from dofs.
  const std::vector<std::vector<double>> sol{std::vector<double>(dofs.equation_count, 0.0)};
  int stage4 = 0;
  auto r = build_case_results(m, d, dofs, used, loads, names, sol, {}, [&](std::uint8_t s, float) {
    stage4 += s == 4;
    return true;
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(stage4, 2);
  const LoadCaseResult& c = r->cases[0];
  EXPECT_EQ(c.max_displacement, 0.0);
  // When all values tie at zero, the first node is reported.
  EXPECT_EQ(c.max_displacement_node, 0u);
  EXPECT_EQ(c.max_von_mises_node, 0u);
  ASSERT_EQ(c.reactions.size(), 1u);  // node 0 only; node 4 is unused
  EXPECT_EQ(c.reactions[0].node, 0u);
  EXPECT_EQ(c.applied_total, (Vec3{5, 0, 0}));
  EXPECT_EQ(r->element_volumes.size(), 1u);
  // The case has no contact pressures, and the field is then filled with zeros, one per node.
  EXPECT_EQ(nodal_result_field(c, ResultQuantity::ContactPressure, r->body_node_offsets, {}),
            std::vector<double>(5, 0.0));
  const std::vector<double> fy{250};
  // Zero stress gives an infinite safety factor rather than a division by zero.
  for (double s : nodal_result_field(c, ResultQuantity::Safety, r->body_node_offsets, fy)) EXPECT_TRUE(std::isinf(s));
  // Cancelled at the start of the results.
  auto cancelled = build_case_results(m, d, dofs, used, loads, names, sol, {}, [](std::uint8_t, float) { return false; });
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().is<SolverError::Cancelled>());
}

TEST(Results, NodalResultFields) {
  LoadCaseResult c;
  c.displacements = {{3, 4, 0}, {0, 0, -1}, {1, 1, 1}};
  c.von_mises = {10, 0, 1e-13};
  c.principal = {{5, 1, -3}, {0, 0, 0}, {2, 2, 2}};
  c.energy_density = {0.5, 0, 0};
  // Body b owns nodes offsets[b] up to offsets[b + 1]: node 0 is in body 0, nodes 1 and 2 in body
  // 1.
  const std::vector<std::uint32_t> offsets{0, 1, 3};
  struct Case {
    ResultQuantity q;
    std::vector<double> expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Tresca is the largest minus the smallest principal value, 5 - (-3) = 8. Safety is 250 / 10 =
  // 25 at node 0, and a stress as small as 1e-13 counts as none, hence infinity.
  const std::vector<Case> cases = {
      {ResultQuantity::Displacement, {5, 1, std::sqrt(3.0)}},
      {ResultQuantity::DisplacementX, {3, 0, 1}},
      {ResultQuantity::DisplacementZ, {0, -1, 1}},
      {ResultQuantity::VonMises, {10, 0, 1e-13}},
      {ResultQuantity::MaxPrincipal, {5, 0, 2}},
      {ResultQuantity::MinPrincipal, {-3, 0, 2}},
      {ResultQuantity::Tresca, {8, 0, 0}},
      {ResultQuantity::EnergyDensity, {0.5, 0, 0}},
      {ResultQuantity::Safety, {25, inf, inf}},
  };
  // One entry only, so body 1 has no yield strength. Its nodes still give infinity above because
  // they are practically free of stress.
  const std::vector<double> fy{250};
  for (const Case& k : cases) EXPECT_EQ(nodal_result_field(c, k.q, offsets, fy), k.expected) << int(k.q);
  // A body without a yield strength: 0 at its stressed nodes.
  c.von_mises = {10, 2, 0};
  EXPECT_EQ(nodal_result_field(c, ResultQuantity::Safety, offsets, fy), (std::vector<double>{25, 0, inf}));
  c.contact_pressure = {1, 2, 3};
  EXPECT_EQ(nodal_result_field(c, ResultQuantity::ContactPressure, offsets, fy), c.contact_pressure);
}

}  // namespace
}  // namespace vx::quorlax
