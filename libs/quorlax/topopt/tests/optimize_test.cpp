#include "quorlax/topopt/optimize.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <memory>

#include "quorlax/topopt/tests/slab.hpp"

namespace vx::quorlax {
namespace {

TopologyOptions plain_options(double radius, std::uint64_t iterations) {
  TopologyOptions o;
  o.volume_fraction = 0.5;
  o.penalty = 3.0;
  o.filter_radius = radius;
  o.max_iterations = iterations;
  o.projection = false;
  return o;
}

bool solid(const test::Slab& s, const std::vector<double>& rho, int i, int j) {
  return s.cell_density(rho, i, j) > 0.5;
}

// Andreassen, Clausen, Schevenels, Lazarov and Sigmund, "Efficient topology optimization in MATLAB
// using 88 lines of code", Struct Multidisc Optim 43 (2011) 1-16: the half MBB beam of 60 x 20 unit
// elements, volume fraction 0.5, penalty 3, density filter of radius 2.4 (top88(60,20,0.5,3,2.4,2)),
// optimality criteria without projection, a unit load, E = 1, nu = 0.3; Fig. 2 shows the design. The
// compliance 233.71 is the value quoted for that figure when this test was written; the copies of the
// paper's text at hand (its method and code sections) do not print it, so it is held to 5 %. Our slab
// of linear tetrahedra one element thick stands in for their bilinear plane-stress squares.
TEST(OptimizeTopology, MbbBeamMatchesThePublishedDensityFilterDesign) {
  test::Slab s(60, 20);
  test::make_mbb(s);
  auto r = optimize_topology(s.problem, plain_options(2.4, 60), nullptr);
  ASSERT_TRUE(r);
  const IterationRecord& last = r->history.back();
  EXPECT_NEAR(last.compliance, 233.71, 0.05 * 233.71);
  EXPECT_NEAR(last.volume_fraction, 0.5, 1e-4);
  // Compliance falls from the uniform start by a factor of four.
  EXPECT_GT(r->history.front().compliance, 4 * last.compliance);
  // The layout of the figure: full top chord from the load, full bottom chord to the roller, a
  // triangular hole under the top chord, the top corner above the roller empty, and struts between.
  const auto& rho = r->densities;
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(solid(s, rho, i, 19)) << i;
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(solid(s, rho, i, 0)) << i;
  EXPECT_FALSE(solid(s, rho, 20, 10));
  EXPECT_FALSE(solid(s, rho, 57, 18));
  EXPECT_FALSE(solid(s, rho, 40, 6));
  EXPECT_TRUE(solid(s, rho, 38, 14));
  EXPECT_TRUE(solid(s, rho, 59, 3));
}

// The same method on a cantilever: the two-chord layout with diagonals, and MMA meets the optimality
// criteria at the same compliance.
TEST(OptimizeTopology, CantileverLayoutAndMmaAgreeWithOptimalityCriteria) {
  test::Slab s(32, 16);
  test::make_cantilever(s);
  auto oc = optimize_topology(s.problem, plain_options(1.5, 50), nullptr);
  ASSERT_TRUE(oc);
  TopologyOptions mo = plain_options(1.5, 50);
  mo.use_mma = true;
  auto mma = optimize_topology(s.problem, mo, nullptr);
  ASSERT_TRUE(mma);
  const double c_oc = oc->history.back().compliance, c_mma = mma->history.back().compliance;
  EXPECT_NEAR(c_mma, c_oc, 0.05 * c_oc);
  EXPECT_NEAR(mma->history.back().volume_fraction, 0.5, 0.01);
  for (const auto* r : {&*oc, &*mma}) {
    const auto& rho = r->densities;
    // Chords along the clamped edge's ends, void in the middle of the clamp, material at the load.
    EXPECT_TRUE(solid(s, rho, 0, 0));
    EXPECT_TRUE(solid(s, rho, 0, 15));
    EXPECT_FALSE(solid(s, rho, 0, 8));
    EXPECT_TRUE(solid(s, rho, 31, 8));
    // Symmetric about the load's line, as the problem is, up to the tetrahedra's own bias.
    int differ = 0;
    for (int i = 0; i < 32; ++i)
      for (int j = 0; j < 8; ++j) differ += solid(s, rho, i, j) != solid(s, rho, i, 15 - j);
    EXPECT_LT(differ, 26);
  }
}

TEST(OptimizeTopology, SameResultOnOneAndEightThreads) {
  auto run = [](int threads, bool mma) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    test::Slab s(16, 8);
    test::make_cantilever(s);
    TopologyOptions o = plain_options(1.5, 12);
    o.projection = true;
    o.use_mma = mma;
    auto r = optimize_topology(s.problem, o, nullptr);
    EXPECT_TRUE(r);
    for (auto& rec : r->history) rec.seconds = 0;
    return std::make_pair(r->densities, r->history);
  };
  for (bool mma : {false, true}) {
    const auto one = run(1, mma), eight = run(8, mma);
    EXPECT_EQ(one.first, eight.first);
    EXPECT_EQ(one.second, eight.second);
  }
}

TEST(OptimizeTopology, SharpnessDoublesAndGatesConvergence) {
  test::Slab s(12, 6);
  test::make_cantilever(s);
  TopologyOptions o = plain_options(1.5, 60);
  o.projection = true;
  o.tolerance = 0.05;
  std::vector<IterationRecord> seen;
  auto r = optimize_topology(s.problem, o, [&](const IterationRecord& rec, std::span<const double> rho) {
    seen.push_back(rec);
    EXPECT_EQ(rho.size(), s.mesh.element_count());
    return true;
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(seen, r->history);
  EXPECT_EQ(r->history.front().sharpness, 1.0);
  // Beta only doubles, after 25 steps or a small change, and tops out at 8.
  for (std::size_t j = 1; j < r->history.size(); ++j) {
    const double a = r->history[j - 1].sharpness, b = r->history[j].sharpness;
    EXPECT_TRUE(b == a || (b == 2 * a && b <= 8.0)) << j;
    if (b == 2 * a) {
      EXPECT_TRUE(r->history[j - 1].change < 2 * o.tolerance || j >= 25) << j;
    }
  }
  EXPECT_EQ(r->history.back().sharpness, 8.0);
  EXPECT_LT(r->history.back().compliance, 0.5 * r->history.front().compliance);
  // Every change small: beta doubles at each step, and the run stops once it has stood at 8 and
  // six iterations are done.
  o.tolerance = 0.5;
  auto fast = optimize_topology(s.problem, o, nullptr);
  ASSERT_TRUE(fast);
  EXPECT_TRUE(fast->converged);
  std::vector<double> betas;
  for (const auto& h : fast->history) betas.push_back(h.sharpness);
  EXPECT_EQ(betas, (std::vector<double>{1, 2, 4, 8, 8, 8}));
  // Without projection the earliest stop is the sixth iteration too.
  TopologyOptions p = plain_options(1.5, 60);
  p.tolerance = 10.0;
  auto q = optimize_topology(s.problem, p, nullptr);
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->converged);
  EXPECT_EQ(q->history.size(), 6u);
  EXPECT_EQ(q->history.back().sharpness, 0.0);
}

TEST(OptimizeTopology, KeptElementsStayFullAndStopsEndTheRunEarly) {
  test::Slab s(12, 6);
  test::make_cantilever(s);
  const std::size_t n = s.mesh.element_count();
  // The clamped column of cells is kept; the list is one short, the last element is design.
  s.problem.design.assign(n - 1, 1);
  for (int j = 0; j < 6; ++j)
    for (int t = 0; t < 6; ++t) s.problem.design[6 * (j * 12) + t] = 0;
  TopologyOptions o = plain_options(1.5, 0);  // counts as one
  int calls = 0;
  auto r = optimize_topology(s.problem, o, [&](const IterationRecord&, std::span<const double> rho) {
    ++calls;
    for (std::size_t e = 0; e + 1 < n; ++e)
      if (!s.problem.design[e]) {
        EXPECT_EQ(rho[e], 1.0);
      }
    return true;
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r->history.size(), 1u);
  EXPECT_FALSE(r->converged);
  for (std::size_t e = 0; e + 1 < n; ++e)
    if (!s.problem.design[e]) {
      EXPECT_EQ(r->densities[e], 1.0);
    }
  // A callback that stops at once: one record, and the densities already hold that update.
  auto stopped = optimize_topology(s.problem, plain_options(1.5, 50),
                                   [](const IterationRecord&, std::span<const double>) { return false; });
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->history.size(), 1u);
  EXPECT_FALSE(stopped->converged);
  EXPECT_NE(stopped->densities, std::vector<double>(n, 0.5));
  EXPECT_EQ(stopped->stats.method, SolveMethod::Direct);
  EXPECT_EQ(stopped->history[0].solver_iterations, 0u);
}

TEST(OptimizeTopology, FailuresComeBackAsValues) {
  test::Slab s(4, 2);
  test::make_cantilever(s);
  s.problem.design.assign(s.mesh.element_count(), 0);
  int calls = 0;
  auto counting = [&](const IterationRecord&, std::span<const double>) { return ++calls > 0; };
  auto r = optimize_topology(s.problem, plain_options(1.5, 10), counting);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<TopologyError::NothingToOptimize>());
  EXPECT_EQ(calls, 0);
  // An unheld slab is a mechanism: the solver's error, unchanged.
  test::Slab loose(4, 2);
  loose.load(4, 1, -1.0);
  auto m = optimize_topology(loose.problem, plain_options(1.5, 10), counting);
  ASSERT_FALSE(m);
  ASSERT_TRUE(m.error().is<TopologyError::Solver>());
  EXPECT_TRUE(std::get<TopologyError::Solver>(m.error().value).error.is<SolverError::Mechanism>());
  test::Slab bad(4, 2);
  test::make_cantilever(bad);
  bad.material.e = -1;
  auto b = optimize_topology(bad.problem, plain_options(1.5, 10), counting);
  ASSERT_FALSE(b);
  EXPECT_TRUE(std::get<TopologyError::Solver>(b.error().value).error.is<SolverError::InvalidMaterial>());
  EXPECT_EQ(calls, 0);
}

// A radius that takes in the whole mesh makes a filter of every element pair: refused with its size and
// the memory there is, before it is built and before any iteration.
TEST(OptimizeTopology, AFilterTooLargeForTheMemoryIsRefusedBeforeItIsBuilt) {
  test::Slab s(20, 10);
  test::make_cantilever(s);
  const std::uint64_t n = s.mesh.element_count();
  s.problem.memory_available = 8 * n * n / 2;
  int calls = 0;
  auto counting = [&](const IterationRecord&, std::span<const double>) { return ++calls > 0; };
  auto r = optimize_topology(s.problem, plain_options(1e6, 10), counting);
  ASSERT_FALSE(r);
  ASSERT_TRUE(r.error().is<TopologyError::FilterTooLarge>());
  const auto& e = std::get<TopologyError::FilterTooLarge>(r.error().value);
  EXPECT_EQ(e.entries, n * n);
  EXPECT_GE(e.need_bytes, 8 * n * n);
  EXPECT_EQ(e.available_bytes, 8 * n * n / 2);
  EXPECT_EQ(calls, 0);
  // The same memory holds a filter of a few elements' reach.
  auto small = optimize_topology(s.problem, plain_options(1.5, 1), counting);
  ASSERT_TRUE(small);
  EXPECT_EQ(calls, 1);
}

TEST(MeanElementSize, RegularTetrahedronAndGrids) {
  EXPECT_EQ(mean_element_size({}), 1.0);
  FemMesh tet;
  const double a = 3.0;
  tet.nodes = {{0, 0, 0},
               {a, 0, 0},
               {a / 2, a * std::sqrt(3.0) / 2, 0},
               {a / 2, a * std::sqrt(3.0) / 6, a * std::sqrt(2.0 / 3.0)}};
  tet.elements = {0, 1, 2, 3};
  const FemMesh* one[] = {&tet};
  EXPECT_NEAR(mean_element_size(one), a, 1e-12);
  // Cubes of side 2 in six tetrahedra of volume 8/6, quadratic meshes read their corners.
  const FemMesh box = test::fem_mesh(test::box_grid(2, 1, 1, 4, 2, 2, true));
  const FemMesh* two[] = {&box, &tet};
  const double l = std::cbrt(8.0 / 6.0 * 8.485281374238571);
  EXPECT_NEAR(mean_element_size(two), (12 * l + a) / 13, 1e-12);
}

TEST(KeptElementMask, SeedsAndDepth) {
  const FemMesh a = test::fem_mesh(test::box_grid(4, 1, 1, 4, 1, 1, false));
  const FemMesh b = test::fem_mesh(test::box_grid(4, 1, 1, 4, 1, 1, true));
  const FemMesh* meshes[] = {&a, &b};
  const std::uint32_t far = static_cast<std::uint32_t>(a.nodes.size() + b.nodes.size());
  // Node 0 of the first mesh and the first mesh's last node number + 1 = node 0 of the second.
  const std::vector<std::uint32_t> seeds{0, static_cast<std::uint32_t>(a.nodes.size()), far, far + 7};
  const auto touch = kept_element_mask(meshes, seeds, 0.0);
  ASSERT_EQ(touch.size(), a.element_count() + b.element_count());
  for (std::size_t e = 0; e < a.element_count(); ++e) {
    const auto el = a.element(e);
    EXPECT_EQ(touch[e], std::find(el.begin(), el.end(), 0u) != el.end()) << e;
  }
  for (std::size_t e = 0; e < b.element_count(); ++e) {
    const auto el = b.element(e);
    EXPECT_EQ(touch[a.element_count() + e], std::find(el.begin(), el.end(), 0u) != el.end()) << e;
  }
  // With depth: every element whose corner centroid lies within 1.6 of node 0 at the origin.
  const auto deep = kept_element_mask(meshes, std::vector<std::uint32_t>{0}, 1.6);
  for (std::size_t e = 0; e < a.element_count(); ++e) {
    const auto el = a.element(e);
    Point c{};
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 3; ++j) c[j] += a.nodes[el[k]][j] / 4;
    const bool near = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) <= 1.6;
    EXPECT_EQ(deep[e], near || touch[e]) << e;
  }
  // The second mesh shares the space: its elements near the seed's position are kept too.
  for (std::size_t e = 0; e < b.element_count(); ++e) {
    const auto el = b.element(e);
    Point c{};
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 3; ++j) c[j] += b.nodes[el[k]][j] / 4;
    EXPECT_EQ(deep[a.element_count() + e], std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) <= 1.6) << e;
  }
}

}  // namespace
}  // namespace vx::quorlax
