/*
 * Checks the expansion of a symmetric matrix from its stored lower triangle to full rows, the
 * preconditioned conjugate gradient solve built on those rows, and the vector kernels beneath it.
 * Matrices come from short triplet lists, from an assembled tetrahedral mesh or from a formula,
 * and are expanded before a solve where only one triangle was stored. Two small preconditioners
 * stand between the tests and the solver, one that counts its calls and one that always fails.
 * Thread-count tests rerun the same work under a TBB parallelism limit and compare the results
 * exactly, so a reduction whose rounding depended on the thread count would show up.
 */
#include "quorlax/solver/pcg.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

// Jacobi, counting its applications.
class Diagonal : public Preconditioner {
 public:
  // Rows without a positive diagonal entry keep the factor 1, so for them the preconditioner hands
  // the residual through unchanged. The negative definite case below relies on this: its breakdown
  // then comes from the matrix and not from the preconditioner.
  explicit Diagonal(const CsrMatrix& a) : inv_(a.n, 1.0) {
    for (std::uint64_t i = 0; i < a.n; ++i)
      for (std::uint64_t p = a.row_ptr[i]; p < a.row_ptr[i + 1]; ++p)
        if (a.cols[p] == i && a.values[p] > 0) inv_[i] = 1.0 / a.values[p];
  }
  std::expected<void, std::string> apply(std::span<const double> r, std::span<double> z) override {
    // Counted so that a test can tell a solve that returned before its first preconditioning from
    // one that got further.
    ++calls;
    for (std::size_t i = 0; i < r.size(); ++i) z[i] = inv_[i] * r[i];
    return {};
  }
  int calls = 0;

 private:
  std::vector<double> inv_;
};

// Reports an error without writing to z, to show that the solver passes a preconditioner's message
// on to its caller.
class Failing : public Preconditioner {
 public:
  std::expected<void, std::string> apply(std::span<const double>, std::span<double>) override {
    return std::unexpected(std::string("device lost"));
  }
};

// Builds compressed columns from (row, column, value) triplets. The entries must come grouped by
// ascending column, and here also by ascending row within one, because rows and values are
// appended in the order given while the column starts are only counted.
SparseMatrix lower(std::uint64_t n, std::vector<std::tuple<std::uint64_t, std::uint64_t, double>> entries) {
  SparseMatrix m;
  m.n = n;
  m.col_ptr.assign(n + 1, 0);
  // Counts go one slot ahead so that the running sum turns them into column starts: entries in
  // columns 0, 0 and 1 give 0, 2, 1 and then 0, 2, 3.
  for (auto& [i, j, v] : entries) ++m.col_ptr[j + 1];
  for (std::uint64_t j = 0; j < n; ++j) m.col_ptr[j + 1] += m.col_ptr[j];
  for (auto& [i, j, v] : entries) {
    m.row_idx.push_back(i);
    m.values.push_back(v);
  }
  return m;
}

// The stiffness matrix of a bar whose nodes at x = 0 have all three displacement components
// prescribed as zero. That holds the bar against rigid motion, without which the matrix would be
// singular and the solve below would have no unique answer.
CsrMatrix clamped_bar(int nx) {
  SolverMesh mesh;
  const auto g = test::box_grid(nx, 2, 2, nx, 1.0, 1.0, true);
  append_body(mesh, g.nodes, g.tets, true);
  std::vector<PrescribedValue> p;
  for (std::uint32_t n = 0; n < g.nodes.size(); ++n)
    if (g.nodes[n][0] == 0.0)
      for (std::uint8_t c = 0; c < 3; ++c) p.push_back({0.0, n, c});
  auto used = node_used_flags(mesh);
  const DofMap dofs = *number_dofs(used, static_cast<std::uint32_t>(mesh.node_count()), p, {});
  const CoupledElements ce = couple_elements(mesh, dofs);
  SparseMatrix k = build_pattern(mesh, ce, dofs);
  const std::vector<ElasticityMatrix> mat{isotropic_elasticity(1000, 0.3)};
  // EXPECT and not ASSERT, since a fatal GoogleTest assertion can only be used in a function that
  // returns void.
  EXPECT_TRUE(assemble_stiffness(mesh, ce, dofs, mat, std::nullopt, k));
  return full_symmetric_matrix(std::move(k));
}

TEST(FullSymmetric, BothTrianglesInAscendingColumns) {
  const CsrMatrix a = full_symmetric_matrix(lower(2, {{0, 0, 4}, {1, 0, 1}, {1, 1, 3}}));
  EXPECT_EQ(a.row_ptr, (std::vector<std::uint64_t>{0, 2, 4}));
  EXPECT_EQ(a.cols, (UnfilledVector<std::uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(a.values, (UnfilledVector<double>{4, 1, 1, 3}));
}

// A stiffness matrix large enough to be split over threads gives the rows of its entries sorted by
// column, each value where it belongs, on one thread and on many.
TEST(FullSymmetric, TheSameArraysOnAnyThreadCount) {
  SolverMesh mesh;
  const auto g = test::box_grid(24, 6, 6, 24, 6.0, 6.0, true);
  append_body(mesh, g.nodes, g.tets, true);
  auto used = node_used_flags(mesh);
  // No prescribed values here: the matrix is only rearranged and never solved with, so it may be
  // singular.
  const DofMap dofs = *number_dofs(used, static_cast<std::uint32_t>(mesh.node_count()), {}, {});
  const CoupledElements ce = couple_elements(mesh, dofs);
  SparseMatrix k = build_pattern(mesh, ce, dofs);
  const std::vector<ElasticityMatrix> mat{isotropic_elasticity(1000, 0.3)};
  ASSERT_TRUE(assemble_stiffness(mesh, ce, dofs, mat, std::nullopt, k));
  // Each entry once per triangle, ordered by row then column.
  std::vector<std::tuple<std::uint64_t, std::uint64_t, double>> entries;
  for (std::uint64_t j = 0; j < k.n; ++j)
    for (std::uint64_t p = k.col_ptr[j]; p < k.col_ptr[j + 1]; ++p) {
      entries.emplace_back(k.row_idx[p], j, k.values[p]);
      // The diagonal is left out of the mirroring, otherwise each diagonal entry would appear
      // twice in its row.
      if (k.row_idx[p] != j) entries.emplace_back(j, k.row_idx[p], k.values[p]);
    }
  std::sort(entries.begin(), entries.end());
  CsrMatrix expected;
  expected.n = k.n;
  expected.row_ptr.assign(k.n + 1, 0);
  for (const auto& [i, j, v] : entries) {
    ++expected.row_ptr[i + 1];
    expected.cols.push_back(static_cast<std::uint32_t>(j));
    expected.values.push_back(v);
  }
  for (std::uint64_t i = 0; i < k.n; ++i) expected.row_ptr[i + 1] += expected.row_ptr[i];
  ASSERT_GT(k.n, 8000u);  // worth several threads
  for (int threads : {1, 3, 0}) {
    SCOPED_TRACE(threads);
    // Declared outside the if so that the limit lasts for the whole round. A count of 0 sets no
    // limit and leaves TBB its default; the limit ends with the round.
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
    const CsrMatrix a = full_symmetric_matrix(k);
    EXPECT_EQ(a.n, expected.n);
    EXPECT_EQ(a.row_ptr, expected.row_ptr);
    EXPECT_EQ(a.cols, expected.cols);
    EXPECT_EQ(a.values, expected.values);
  }
}

TEST(Pcg, EdgeCasesOfTheIteration) {
  // The matrix is [4 1; 1 3] with determinant 11, so for b = (1, 2) the solution is ((3 - 2) / 11,
  // (8 - 1) / 11) = (1/11, 7/11), the values used below.
  const CsrMatrix a = full_symmetric_matrix(lower(2, {{0, 0, 4}, {1, 0, 1}, {1, 1, 3}}));
  const std::vector<double> b{1, 2};
  // Shared by the blocks and never reset: the two that expect 0 have to run before any block whose
  // solve iterates with this callback.
  int callbacks = 0;
  const PcgProgress count = [&](std::uint64_t, double) {
    ++callbacks;
    return true;
  };
  {  // b = 0: zero vector, nothing called even with a start vector
    Diagonal m(a);
    const std::vector<double> zero{0, 0}, x0{5, 5};
    auto r = pcg_solve(a, m, zero, std::span<const double>(x0), 1e-10, 10, count);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, zero);
    EXPECT_EQ(r->iterations, 0u);
    EXPECT_EQ(m.calls, 0);
    EXPECT_EQ(callbacks, 0);
  }
  {  // a start vector that already solves the system
    Diagonal m(a);
    const std::vector<double> x0{1.0 / 11.0, 7.0 / 11.0};
    auto r = pcg_solve(a, m, b, std::span<const double>(x0), 1e-10, 10, count);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->iterations, 0u);
    // Exact equality: the start vector must come back untouched, although rounding may leave it a
    // tiny residual below the tolerance.
    EXPECT_EQ(r->x, x0);
    EXPECT_EQ(m.calls, 0);
    EXPECT_EQ(callbacks, 0);
  }
  {  // a start vector of the wrong length is ignored; two iterations solve a 2 x 2 system
    Diagonal m(a);
    const std::vector<double> x0{1.0};
    auto r = pcg_solve(a, m, b, std::span<const double>(x0), 1e-12, 10, count);
    ASSERT_TRUE(r);
    EXPECT_LE(r->iterations, 2u);
    EXPECT_NEAR(r->x[0], 1.0 / 11.0, 1e-12);
    EXPECT_NEAR(r->x[1], 7.0 / 11.0, 1e-12);
  }
  {  // a cap of 0
    Diagonal m(a);
    auto r = pcg_solve(a, m, b, std::nullopt, 1e-10, 0, count);
    ASSERT_FALSE(r);
    auto* nc = std::get_if<PcgError::NotConverged>(&r.error().value);
    ASSERT_TRUE(nc);
    EXPECT_EQ(nc->iterations, 0u);
    // With no start vector the residual is b itself, so relative to b it is exactly 1. The single
    // preconditioner call shows that the first residual is preconditioned before the cap ends the
    // run.
    EXPECT_EQ(nc->residual, 1.0);
    EXPECT_EQ(m.calls, 1);
  }
  {  // the callback comes before the test: a stop at iteration 1 wins over convergence
    // On twice the identity Jacobi is exact: z = (0.5, 1), A z = (1, 2), so the step length is 2.5
    // / 2.5 = 1 and the residual is zero after one iteration. The solve has converged just when
    // the callback says stop.
    const CsrMatrix d = full_symmetric_matrix(lower(2, {{0, 0, 2}, {1, 1, 2}}));
    Diagonal m(d);
    auto r = pcg_solve(d, m, b, std::nullopt, 1e-10, 10, [](std::uint64_t, double) { return false; });
    ASSERT_FALSE(r);
    EXPECT_TRUE(std::holds_alternative<PcgError::Cancelled>(r.error().value));
  }
  {  // a residual exactly at the tolerance stops: the exact first step gives rel 0 <= 0
    const CsrMatrix d = full_symmetric_matrix(lower(2, {{0, 0, 2}, {1, 1, 2}}));
    Diagonal m(d);
    auto r = pcg_solve(d, m, b, std::nullopt, 0.0, 10, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->iterations, 1u);
  }
  {  // not positive definite
    // The preconditioner is the identity here, so the first direction is b = (1, 2) and its
    // curvature is -1 * 1 - 2 * 4 = -9. A step length needs a positive value.
    const CsrMatrix n = full_symmetric_matrix(lower(2, {{0, 0, -1}, {1, 1, -2}}));
    Diagonal m(n);
    auto r = pcg_solve(n, m, b, std::nullopt, 1e-10, 10, nullptr);
    ASSERT_FALSE(r);
    EXPECT_TRUE(std::holds_alternative<PcgError::Breakdown>(r.error().value));
  }
  {  // a failing preconditioner
    Failing m;
    auto r = pcg_solve(a, m, b, std::nullopt, 1e-10, 10, nullptr);
    ASSERT_FALSE(r);
    auto* f = std::get_if<PcgError::PreconditionerFailed>(&r.error().value);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "device lost");
  }
}

// A banded symmetric matrix of n rows with irregular values, large enough for many reduction chunks.
CsrMatrix banded(std::uint64_t n) {
  CsrMatrix a;
  a.n = n;
  for (std::uint64_t i = 0; i < n; ++i) {
    // Signed indices, so that the first rows start below zero (row 0 at -7) and the range test
    // drops those columns; unsigned ones would wrap round to huge values.
    for (std::int64_t j = static_cast<std::int64_t>(i) - 7; j <= static_cast<std::int64_t>(i) + 7; ++j) {
      if (j < 0 || j >= static_cast<std::int64_t>(n) || (j - static_cast<std::int64_t>(i)) % 3 == 2) continue;
      const std::uint64_t lo = std::min<std::uint64_t>(i, j), hi = std::max<std::uint64_t>(i, j);
      a.cols.push_back(static_cast<std::uint32_t>(j));
      a.values.push_back(lo == hi ? 20.0 + std::sin(0.3 * lo) : std::cos(0.7 * lo + 0.11 * hi) / 3.0);
    }
    a.row_ptr.push_back(a.cols.size());
  }
  return a;
}

TEST(PcgKernels, FusedPassesGiveTheBitsOfTheSeparateKernels) {
  for (std::uint64_t n : {std::uint64_t{300}, std::uint64_t{50001}}) {
    SCOPED_TRACE(n);
    const CsrMatrix a = banded(n);
    std::vector<double> x(n), p(n), r(n), z(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = std::sin(0.01 * i);
      p[i] = std::cos(0.013 * i) + 1e-3 * i;
      r[i] = std::sin(0.017 * i + 1.0) * 1e3;
      z[i] = std::cos(0.019 * i) / 7.0;
      b[i] = 1.0 + std::sin(0.023 * i);
    }
    for (int threads : {1, 0}) {
      SCOPED_TRACE(threads);
      std::unique_ptr<tbb::global_control> limit;
      if (threads > 0) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
      // y = A x and x . y
      std::vector<double> y1(n), y2(n);
      kernels::mat_vec(a, p, y1);
      const double pq = kernels::dot(p, y1);
      EXPECT_EQ(kernels::mat_vec_dot(a, p, y2), pq);
      EXPECT_EQ(y1, y2);
      // b - A x
      std::vector<double> res1(n), res2(n);
      // y1 is overwritten with A x from here on, while y2 still holds A p, which the step below
      // needs.
      kernels::mat_vec(a, x, y1);
      kernels::residual(b, y1, res1);
      kernels::matrix_residual(a, b, x, res2);
      EXPECT_EQ(res1, res2);
      // The solution's and residual's step with the residual's square.
      const double alpha = 0.37;
      std::vector<double> x1 = x, r1 = r, x2 = x, r2 = r, old1(n), old2(n);
      kernels::scaled_add(x1, alpha, p);
      // The old residual has to be saved before the subtraction, as the fused pass returns it in
      // old2 alongside the updated one.
      old1 = r1;
      kernels::scaled_subtract(r1, alpha, y2);
      const double rr = kernels::dot(r1, r1);
      EXPECT_EQ(kernels::step_update(x2, alpha, p, r2, old2, y2), rr);
      EXPECT_EQ(x1, x2);
      EXPECT_EQ(r1, r2);
      EXPECT_EQ(old1, old2);
      // r . z and (r - r_old) . z
      const auto [rz, drz] = kernels::preconditioned_dots(r1, r, z);
      EXPECT_EQ(rz, kernels::dot(r1, z));
      EXPECT_EQ(drz, kernels::difference_dot(r1, r, z));
    }
  }
}

TEST(Pcg, SolvesAStiffnessMatrixWithTheSameBitsOnAnyThreadCount) {
  const CsrMatrix a = clamped_bar(12);
  std::vector<double> x_true(a.n);
  for (std::size_t i = 0; i < a.n; ++i) x_true[i] = std::cos(0.01 * i);
  std::vector<double> b(a.n);
  // The right-hand side is made from a known solution, so the result can be checked against x_true
  // as well as between runs.
  kernels::mat_vec(a, x_true, b);
  std::vector<std::vector<double>> runs;
  std::vector<std::uint64_t> iterations;
  for (int threads : {1, 4, 0}) {
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
    Diagonal m(a);
    // Starts above the tolerance, so the check after the solve also fails if the callback was
    // never called.
    double last = 1.0;
    auto r = pcg_solve(a, m, b, std::nullopt, 1e-10, 5000, [&](std::uint64_t, double rel) {
      last = rel;
      return true;
    });
    ASSERT_TRUE(r);
    EXPECT_LE(last, 1e-10);
    runs.push_back(r->x);
    iterations.push_back(r->iterations);
  }
  // Much looser than the solver's tolerance, because a small residual bounds the error in x only
  // up to the conditioning of the matrix. The comparisons between runs are exact.
  for (std::size_t i = 0; i < a.n; ++i) EXPECT_NEAR(runs[0][i], x_true[i], 1e-4);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0], runs[2]);
  EXPECT_EQ(iterations[0], iterations[2]);
}

}  // namespace
}  // namespace vx::quorlax
