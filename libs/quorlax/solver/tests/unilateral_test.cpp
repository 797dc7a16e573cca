#include "quorlax/solver/unilateral.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorlax/solver/tests/fem_grid.hpp"

namespace vx::quorlax {
namespace {

EntityRef face(std::uint64_t body, std::uint32_t id) { return {body, id, EntityKind::Face}; }

// Two stacked 10 mm cubes: the lower one clamped below, the upper one guided by normal supports on
// its faces x = 0 and y = 0 and resting on the lower one through a contact of the given kind.
struct Stack {
  std::vector<FemMesh> meshes;
  std::vector<const FemMesh*> refs;
  FemStudy study{2};
  std::vector<SimMaterial> materials{{"Acier", 210000, 0.3, 7.85e-9, 250}, {"Acier", 210000, 0.3, 7.85e-9, 250}};
  std::vector<SolveBody> bodies;

  Stack(ContactType kind, double top_pressure, double gap = 0.0) {
    for (int b = 0; b < 2; ++b) {
      auto g = test::box_grid(3, 3, 2, 10, 10, 10, false);
      for (auto& n : g.nodes) n[2] += b * (10.0 + gap);
      meshes.push_back(test::fem_mesh(g));
    }
    for (const auto& m : meshes) refs.push_back(&m);
    for (int b = 0; b < 2; ++b) bodies.push_back({&meshes[b], &materials[b]});
    study.supports.push_back({"Bas", {face(0, 4)}, doc::support_type::Fixed{}});
    study.supports.push_back({"Guide", {face(1, 0), face(1, 2)}, doc::support_type::Normal{}});
    study.contacts.push_back({"Appui", {face(0, 5)}, {face(1, 4)}, 0.1, kind, 1});  // the lower part is the master
    study.loads.push_back({"Presse", {face(1, 5)}, FemLoadKind::Pressure, false, {top_pressure, 0, 0}, 0});
  }

  std::expected<StaticSolution, SolverError> solve() const {
    auto p = prepare_static_problem(study, refs);
    EXPECT_TRUE(p);
    std::vector<LoadCase> cases;
    for (std::size_t c = 0; c < p->load_cases.size(); ++c) cases.push_back({"Cas", p->load_cases[c]});
    return solve_static(bodies, p->prescribed, p->constraints, p->contacts, cases, {}, nullptr);
  }
};

TEST(Unilateral, PressedPartsSettleAtOnceWithTheAppliedPressure) {
  Stack s(ContactType::Unilateral, 1.0);
  auto r = s.solve();
  ASSERT_TRUE(r) << solver_error_text(r.error());
  EXPECT_EQ(r->statistics.contact_iterations, 1u);
  const LoadCaseResult& c = r->cases[0];
  ASSERT_EQ(c.contact_pressure.size(), c.displacements.size());
  // Away from the edges the contact carries the 1 MPa of the top face.
  const std::uint32_t off = static_cast<std::uint32_t>(s.meshes[0].nodes.size());
  int inner = 0;
  for (std::uint32_t n = 0; n < s.meshes[1].nodes.size(); ++n) {
    const Vec3& x = s.meshes[1].nodes[n];
    if (x[2] != 10.0 || x[0] <= 0.0 || x[0] >= 10.0 || x[1] <= 0.0 || x[1] >= 10.0) continue;
    EXPECT_NEAR(c.contact_pressure[off + n], 1.0, 0.15) << n;
    ++inner;
  }
  EXPECT_EQ(inner, 4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.reaction_total[k], -c.applied_total[k], 1e-6);
}

TEST(Unilateral, PullingApartLeavesAPartFree) {
  Stack s(ContactType::Unilateral, -1.0);
  auto r = s.solve();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<SolverError::PartsSeparate>()) << solver_error_text(r.error());
}

TEST(Unilateral, OpenGapNodesCloseWhenTheyPenetrate) {
  // A 0.001 mm gap that the load closes: the first state (all at the same gap closed) already holds.
  Stack s(ContactType::Unilateral, 1.0, 0.001);
  auto r = s.solve();
  ASSERT_TRUE(r) << solver_error_text(r.error());
  EXPECT_GE(r->statistics.contact_iterations, 1u);
}

TEST(Unilateral, BondedContactIsOneLinearSolveWithPressures) {
  Stack s(ContactType::Bonded, -1.0);
  auto r = s.solve();
  ASSERT_TRUE(r) << solver_error_text(r.error());
  EXPECT_EQ(r->statistics.contact_iterations, 0u);
  const LoadCaseResult& c = r->cases[0];
  const std::uint32_t off = static_cast<std::uint32_t>(s.meshes[0].nodes.size());
  for (std::uint32_t n = 0; n < s.meshes[1].nodes.size(); ++n) {
    const Vec3& x = s.meshes[1].nodes[n];
    if (x[2] == 10.0 && x[0] > 0 && x[0] < 10 && x[1] > 0 && x[1] < 10) {
      EXPECT_NEAR(c.contact_pressure[off + n], -1.0, 0.15);  // tension
    }
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.reaction_total[k], -c.applied_total[k], 1e-6);
}

TEST(Unilateral, NoCaseFailsWithNoElement) {
  Stack s(ContactType::Unilateral, 1.0);
  auto p = prepare_static_problem(s.study, s.refs);
  ASSERT_TRUE(p);
  auto r = solve_static(s.bodies, p->prescribed, p->constraints, p->contacts, {}, {}, nullptr);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<SolverError::NoElement>());
}

}  // namespace
}  // namespace vx::quorlax
