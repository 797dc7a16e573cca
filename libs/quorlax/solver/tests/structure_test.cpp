/*
 * Checks the reusable structure meant for repeated solves: build_structure_merged prepares it
 * once, then solve_with_factors solves it with one stiffness factor per element. The structure
 * keeps state between solves, namely the symbolic analysis, the numeric factor and the previous
 * solutions, so the tests run solves in sequence and look at what survives a change of factors, a
 * failure or a cancellation. References come from solve_linear_merged or from a newly built
 * structure.
 */
#include "quorlax/solver/structure.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

// A 40 x 5 x 5 bar clamped at x = 0 and pulled along -z at x = 40. It owns all the inputs of a
// build, so a test can build several structures from the same data.
struct Beam {
  SolverMesh mesh;
  std::vector<PrescribedValue> clamp;
  std::vector<LoadCase> cases;
  std::vector<ElasticConstants> mats{{70000, 0.33, 2.7e-9}};
  explicit Beam(bool quad) {
    const auto g = test::box_grid(8, 2, 2, 40, 5, 5, quad);
    append_body(mesh, g.nodes, g.tets, quad);
    // The last three nodes have no force entry, so the solves also cover a short list. The loop
    // below must therefore test n against forces.size() before writing.
    LoadCase c{"Cas 1", std::vector<Vec3>(mesh.node_count() - 3)};  // shorter than the node count
    for (std::uint32_t n = 0; n < mesh.node_count(); ++n) {
      if (mesh.nodes[n][0] == 0.0)
        for (std::uint8_t k = 0; k < 3; ++k) clamp.push_back({0.0, n, k});
      if (mesh.nodes[n][0] == 40.0 && n < c.forces.size()) c.forces[n][2] = -10.0;
    }
    cases = {c};
  }
};

TEST(Structure, UnitFactorsMatchTheLinearSolve) {
  for (SolveMethod m : {SolveMethod::Auto, SolveMethod::PcgCpu}) {
    Beam b(true);
    StaticSolveOptions o;
    o.method = m;
    // Tight enough for the iterative solutions to agree within the 1e-9 asked below.
    o.tolerance = 1e-12;
    auto s = build_structure_merged(b.mesh, b.mats, b.clamp, {}, b.cases, o);
    ASSERT_TRUE(s);
    // Auto must have been resolved to a concrete method by the time the structure is built.
    EXPECT_EQ(s->method, m == SolveMethod::Auto ? SolveMethod::Direct : m);
    // A factor of 1 leaves each element's stiffness as it is, so the result must equal the
    // ordinary linear solve.
    const std::vector<double> ones(b.mesh.element_count(), 1.0);
    auto u = solve_with_factors(*s, ones, nullptr);
    ASSERT_TRUE(u);
    auto ref = solve_linear_merged(b.mesh, b.mats, b.clamp, {}, b.cases, o, nullptr);
    ASSERT_TRUE(ref);
    const auto& d = ref->cases[0].displacements;
    for (std::size_t n = 0; n < d.size(); ++n)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR((*u)[0][3 * n + k], d[n][k], 1e-9);
    // Compliance: twice the strain energy, scaling with the square of the displacements.
    double total = 0.0;
    for (std::size_t e = 0; e < b.mesh.element_count(); ++e) total += element_compliance(*s, (*u)[0], e);
    EXPECT_NEAR(total, 2.0 * ref->cases[0].strain_energy, 1e-9 * total);
    std::vector<double> twice = (*u)[0];
    for (double& x : twice) x *= 2;
    // Compliance is quadratic in the displacements: doubling them multiplies it by 4.
    EXPECT_NEAR(element_compliance(*s, twice, 0), 4 * element_compliance(*s, (*u)[0], 0), 1e-12);
    EXPECT_EQ(element_compliance(*s, std::vector<double>(twice.size(), 0.0), 0), 0.0);
    if (m == SolveMethod::PcgCpu) {
      // The second solve starts from the first solution.
      const std::uint64_t first = s->statistics.pcg_iterations;
      auto again = solve_with_factors(*s, ones, nullptr);
      ASSERT_TRUE(again);
      // pcg_iterations must describe the latest solve alone: a running total could not fall below
      // half of the first count.
      EXPECT_LT(2 * s->statistics.pcg_iterations, first);
    }
  }
}

TEST(Structure, SymbolicFactorisationIsKeptAndZeroFactorsAreAMechanism) {
  Beam b(false);
  auto s = build_structure_merged(b.mesh, b.mats, b.clamp, {}, b.cases, {});
  ASSERT_TRUE(s);
  std::vector<double> f(b.mesh.element_count(), 1.0);
  ASSERT_TRUE(solve_with_factors(*s, f, nullptr));
  const SymbolicCholesky* first = s->symbolic.get();
  ASSERT_NE(first, nullptr);
  // Halving every other element changes the values of the matrix but not its pattern, so the
  // symbolic analysis must be kept, which the pointer comparison shows.
  for (std::size_t e = 0; e < f.size(); e += 2) f[e] = 0.5;
  ASSERT_TRUE(solve_with_factors(*s, f, nullptr));
  EXPECT_EQ(s->symbolic.get(), first);
  // Copied before the failing solve, which must leave the stored starting solutions untouched.
  const auto previous = s->previous_solutions;
  std::fill(f.begin(), f.end(), 0.0);
  auto r = solve_with_factors(*s, f, nullptr);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<SolverError::Mechanism>());
  EXPECT_EQ(s->previous_solutions, previous);
  for (std::uint8_t stage : {1, 2}) {
    // The factors are still all zero, so the cancellation has to be reported ahead of the
    // mechanism, at stage 1 as well as at stage 2.
    auto c = solve_with_factors(*s, f, [&](std::uint8_t st, float) { return st != stage; });
    ASSERT_FALSE(c);
    EXPECT_TRUE(c.error().is<SolverError::Cancelled>());
  }
}

// Each solve refactorises the last one's factor in place: after other factors, a failed one and a
// cancelled one, the displacements are those of a structure solving the same factors first.
TEST(Structure, RefactorisedSolvesMatchAFreshFactorisation) {
  for (bool quad : {false, true}) {
    Beam b(quad);
    auto s = build_structure_merged(b.mesh, b.mats, b.clamp, {}, b.cases, {});
    ASSERT_TRUE(s);
    std::vector<double> f(b.mesh.element_count(), 1.0);
    ASSERT_TRUE(solve_with_factors(*s, f, nullptr));
    EXPECT_TRUE(s->factor.has_value());
    ASSERT_FALSE(solve_with_factors(*s, std::vector<double>(f.size(), 0.0), nullptr));
    ASSERT_TRUE(solve_with_factors(*s, f, nullptr));
    // Interrupts at stage 2, after a good solve has left a factor behind; the next solve must not
    // be affected by it.
    ASSERT_FALSE(solve_with_factors(*s, f, [](std::uint8_t st, float) { return st != 2; }));
    // Factors cycle through 0.2, 0.4, 0.6, 0.8 and 1.0, so neighbouring elements differ and a
    // leftover from the uniform solve would show.
    for (std::size_t e = 0; e < f.size(); ++e) f[e] = 0.2 + 0.8 * static_cast<double>(e % 5) / 4.0;
    ASSERT_TRUE(solve_with_factors(*s, f, nullptr));
    auto again = solve_with_factors(*s, f, [](std::uint8_t, float) { return true; });
    ASSERT_TRUE(again);
    auto fresh = build_structure_merged(b.mesh, b.mats, b.clamp, {}, b.cases, {});
    ASSERT_TRUE(fresh);
    auto expected = solve_with_factors(*fresh, f, nullptr);
    ASSERT_TRUE(expected);
    ASSERT_EQ((*again)[0].size(), (*expected)[0].size());
    for (std::size_t d = 0; d < (*expected)[0].size(); ++d) EXPECT_NEAR((*again)[0][d], (*expected)[0][d], 1e-12);
  }
}

TEST(Structure, BuildChecksAndElementQuantities) {
  Beam b(true);
  // A Poisson ratio of 0.5 makes 1 - 2 * nu zero, which isotropic elasticity divides by.
  std::vector<ElasticConstants> bad{{70000, 0.5, 0}};
  auto s = build_structure_merged(b.mesh, bad, b.clamp, {}, b.cases, {});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), (SolverError{SolverError::InvalidMaterial{0}}));
  SolverMesh ref;
  std::vector<Vec3> nodes{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (const auto& e : edges)
    nodes.push_back({(nodes[e[0]][0] + nodes[e[1]][0]) / 2, (nodes[e[0]][1] + nodes[e[1]][1]) / 2,
                     (nodes[e[0]][2] + nodes[e[1]][2]) / 2});
  append_body(ref, nodes, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true);
  // Every component is prescribed and there is no load case, so no unknown is left; the build must
  // still succeed and provide the element quantities.
  std::vector<PrescribedValue> all;
  for (std::uint32_t n = 0; n < 10; ++n)
    for (std::uint8_t k = 0; k < 3; ++k) all.push_back({0.0, n, k});
  auto t = build_structure_merged(ref, b.mats, all, {}, {}, {});
  ASSERT_TRUE(t);
  // The centroid of a straight-edged tetrahedron is the mean of its corners, (0 + 1 + 0 + 0) / 4
  // on each axis.
  EXPECT_EQ(element_centroid(*t, 0), (Vec3{0.25, 0.25, 0.25}));
  EXPECT_NEAR(element_volume(t->mesh, 0), 1.0 / 6, 1e-15);
  EXPECT_NEAR(t->element_volumes[0], 1.0 / 6, 1e-15);
  SolverMesh none;
  EXPECT_FALSE(build_structure_merged(none, b.mats, {}, {}, {}, {}));
}

}  // namespace
}  // namespace vx::quorlax
