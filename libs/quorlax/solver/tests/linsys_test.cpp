/*
 * Checks the sparse direct solver: analysis, factorisation, solve, memory estimate and choice of
 * threads. A matrix holds the lower triangle of a symmetric one by columns, and comes from
 * diagonal for answers worked by hand or from clamped_block for a real stiffness.
 * symbolic_cholesky needs only the pattern, numeric_cholesky adds the values to that analysis, and
 * cholesky does both in one call. multiply builds right-hand sides from a known solution, so the
 * solver is compared with an independent product.
 */
#include "quorlax/solver/linsys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

// Only the column ends are pushed, so this relies on a new SparseMatrix already holding the
// leading 0. Three values give col_ptr {0, 1, 2, 3}.
SparseMatrix diagonal(const std::vector<double>& d) {
  SparseMatrix m;
  m.n = d.size();
  for (std::size_t i = 0; i < d.size(); ++i) {
    m.row_idx.push_back(i);
    m.values.push_back(d[i]);
    m.col_ptr.push_back(i + 1);
  }
  return m;
}

// The reduced stiffness of a block of nx x n x n cells clamped at x = 0: symmetric positive definite.
SparseMatrix clamped_block(bool quad, int nx = 3, int n = 2) {
  SolverMesh mesh;
  const auto g = test::box_grid(nx, n, n, nx, n / 2.0, n / 2.0, quad);
  append_body(mesh, g.nodes, g.tets, quad);
  // Zero displacement in all three components over the x = 0 grid positions rules out rigid
  // motion, without which the matrix would be singular. With n = 2 that is 3 x 3 x 3 = 27
  // prescribed values.
  std::vector<PrescribedValue> p;
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (std::uint8_t c = 0; c < 3; ++c) p.push_back({0.0, g.corner(0, j, k), c});
  auto used = node_used_flags(mesh);
  // Each step needs the one before: equation numbers, then the elements' coupling, then the
  // pattern, whose values assemble_stiffness fills in place.
  const DofMap dofs = *number_dofs(used, static_cast<std::uint32_t>(mesh.node_count()), p, {});
  const CoupledElements ce = couple_elements(mesh, dofs);
  SparseMatrix k = build_pattern(mesh, ce, dofs);
  const std::vector<ElasticityMatrix> mat{isotropic_elasticity(1000, 0.3)};
  EXPECT_TRUE(assemble_stiffness(mesh, ce, dofs, mat, std::nullopt, k));
  return k;
}

std::vector<double> multiply(const SparseMatrix& k, const std::vector<double>& x) {
  std::vector<double> y(k.n, 0.0);
  for (std::uint64_t j = 0; j < k.n; ++j)
    for (std::uint64_t p = k.col_ptr[j]; p < k.col_ptr[j + 1]; ++p) {
      const std::uint64_t i = k.row_idx[p];
      y[i] += k.values[p] * x[j];
      // The upper triangle is not stored, so an entry at row 1, column 0 adds to y[1] and,
      // mirrored, to y[0]. The diagonal has no mirror image and must count once.
      if (i != j) y[j] += k.values[p] * x[i];
    }
  return y;
}

TEST(Cholesky, DiagonalMatrix) {
  const SparseMatrix d = diagonal({2.0, 4.0, 0.5});
  auto nnz = factor_nonzeros(d);
  ASSERT_TRUE(nnz);
  EXPECT_EQ(*nnz, 3u);
  auto f = cholesky(d);
  ASSERT_TRUE(f);
  const std::vector<std::vector<double>> rhs{{2, 4, 1}, {1, 1, 1}, {0, 0, 0}};
  const auto x = cholesky_solve(*f, rhs);
  ASSERT_EQ(x.size(), 3u);
  // Each right-hand side is divided by 2, 4 and 0.5, entry by entry, so {2, 4, 1} gives {1, 1, 2}.
  const std::vector<std::vector<double>> expected{{1, 1, 2}, {0.5, 0.25, 2}, {0, 0, 0}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(x[j][i], expected[j][i]);
  EXPECT_TRUE(cholesky_solve(*f, {}).empty());
}

TEST(Cholesky, NonPositivePivotIsReportedAsSuch) {
  // The bad pivot sits between two good ones, so the first column succeeds. Zero must fail just
  // like a negative value.
  for (double bad : {0.0, -1.0}) {
    auto f = cholesky(diagonal({1.0, bad, 3.0}));
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error(), FactorError::NotPositiveDefinite);
  }
}

// A malformed pattern stops the program with its reason before any entry past the lists is touched.
TEST(CholeskyDeathTest, MalformedPatternIsAnInternalFault) {
  // This style runs the test binary afresh for each death check, instead of going on in a fork of
  // a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    SparseMatrix m;
    const char* message;
  };
  std::vector<Case> cases;
  auto bad = diagonal({1.0, 2.0, 3.0});
  bad.col_ptr.pop_back();
  cases.push_back({"short column pointers", bad, "column pointers do not match"});
  bad = diagonal({1.0, 2.0, 3.0});
  bad.col_ptr[3] = 4;
  cases.push_back({"pointer past the rows", bad, "column pointers do not match"});
  bad = diagonal({1.0, 2.0, 3.0});
  // The last pointer still equals the 3 stored rows, so comparing the totals cannot catch this
  // one; only a check of each column's step can.
  bad.col_ptr = {0, 2, 1, 3};
  cases.push_back({"decreasing pointers", bad, "column pointers decrease"});
  // Rows count from 0, so an order of 3 allows 0 to 2.
  bad = diagonal({1.0, 2.0, 3.0});
  bad.row_idx[2] = 3;
  cases.push_back({"row beyond the order", bad, "row index beyond the order"});
  // The members are col_ptr, row_idx, values and n. Column 0 owns the first two entries, here rows
  // 1 and 0.
  bad = SparseMatrix{{0, 2, 3}, {1, 0, 1}, {1.0, 0.5, 1.0}, 2};
  cases.push_back({"rows descending", bad, "not strictly ascending"});
  bad = SparseMatrix{{0, 2, 3}, {0, 0, 1}, {1.0, 0.5, 1.0}, 2};
  cases.push_back({"row repeated", bad, "not strictly ascending"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The message is matched against the error output of the dying process. All three entry points
    // are tried, since each can be called first.
    EXPECT_DEATH((void)factor_nonzeros(c.m), c.message);
    EXPECT_DEATH((void)symbolic_cholesky(c.m), c.message);
    EXPECT_DEATH((void)cholesky(c.m), c.message);
  }
  // The values must match the pattern for the numeric step, not for the analysis.
  SparseMatrix short_values = diagonal({1.0, 2.0, 3.0});
  short_values.values.pop_back();
  auto s = symbolic_cholesky(short_values);
  ASSERT_TRUE(s);
  EXPECT_DEATH((void)numeric_cholesky(*s, short_values), "value count differs");
  EXPECT_DEATH((void)cholesky(short_values), "value count differs");
}

TEST(Cholesky, SolvesStiffnessAndReusesItsSymbolicAnalysis) {
  for (bool quad : {false, true}) {
    const SparseMatrix k = clamped_block(quad);
    auto s = symbolic_cholesky(k);
    ASSERT_TRUE(s);
    // The factor holds at least its whole diagonal, one entry an equation.
    EXPECT_GE((*s)->factor_nonzeros(), k.n);
    EXPECT_EQ((*s)->factor_nonzeros(), *factor_nonzeros(k));
    EXPECT_GT(direct_memory_need(k, **s), 16 * k.row_idx.size() + 8 * (*s)->factor_nonzeros());
    // Same pattern, three times the values: the analysis made for k must serve k2 as well.
    SparseMatrix k2 = k;
    for (double& v : k2.values) v *= 3.0;
    auto f1 = numeric_cholesky(*s, k);
    auto f2 = numeric_cholesky(*s, k2);
    ASSERT_TRUE(f1 && f2);
    // Both factors point at one shared analysis, not at copies of it.
    EXPECT_EQ(f1->symbolic().get(), f2->symbolic().get());
    std::vector<double> x_true(k.n);
    for (std::size_t i = 0; i < k.n; ++i) x_true[i] = std::sin(0.3 * i) * 1e-3;
    // b[0] is k x and b[1] is 3 k x. So f1 recovers x from b[0], while f2 recovers x from b[1] and
    // x / 3 from b[0].
    const std::vector<std::vector<double>> b{multiply(k, x_true), multiply(k2, x_true)};
    const auto x1 = cholesky_solve(*f1, b);
    const auto x2 = cholesky_solve(*f2, b);
    for (std::size_t i = 0; i < k.n; ++i) {
      EXPECT_NEAR(x1[0][i], x_true[i], 1e-12);
      EXPECT_NEAR(x2[1][i], x_true[i], 1e-12);
      EXPECT_NEAR(x2[0][i], x_true[i] / 3.0, 1e-12);
    }
  }
}

// The budget is checked against the estimate before any numeric work, so it must be what CHOLMOD then
// holds: the matrix, the analysis and the factorisation's peak. Small (minimum degree, mostly
// simplicial), medium (supernodal) and past the size where nested dissection is also tried.
TEST(Cholesky, MemoryEstimateMatchesWhatTheFactorisationHolds) {
  struct Size {
    int nx, n;
  };
  for (const Size size : {Size{4, 2}, Size{16, 5}, Size{30, 8}}) {
    SCOPED_TRACE(testing::Message() << size.nx << " x " << size.n << " x " << size.n);
    const SparseMatrix k = clamped_block(true, size.nx, size.n);
    auto s = symbolic_cholesky(k);
    ASSERT_TRUE(s);
    // Read before the numeric step, so that it stands for the analysis alone; the factorisation's
    // share comes from peak_bytes.
    const std::uint64_t held = (*s)->held_bytes();
    auto f = numeric_cholesky(*s, k);
    ASSERT_TRUE(f);
    const double used = static_cast<double>(16 * k.row_idx.size() + held + f->peak_bytes());
    const double estimate = static_cast<double>(direct_memory_need(k, **s));
    RecordProperty("estimate_over_used", std::to_string(estimate / used));
    // The estimate may be off by a fifth either way. Too low, and a run passes the budget and then
    // exceeds it; too high, and a run that fits is turned away.
    EXPECT_NEAR(estimate / used, 1.0, 0.2) << "estimate " << estimate << " B, used " << used << " B, equations " << k.n;
  }
}

TEST(SolverThreads, BlasThreadsFollowTheWorkAndTheIdleCores) {
  // Work of zero, below zero or NaN gets one thread. Idle cores cap the count, as 1e13 flops give
  // 15 threads on 15 cores but 3 on 3, and even no idle core leaves one thread.
  const struct {
    double flops;
    std::size_t idle;
    std::size_t threads;
  } cases[] = {
      {0.0, 15, 1},  {-1.0, 15, 1},  {std::numeric_limits<double>::quiet_NaN(), 15, 1},
      {5e9, 15, 1},  // a topology optimisation's factorisation
      {2e10, 15, 2}, {9e10, 15, 5},  {1e13, 15, 15}, {1e13, 3, 3}, {1e13, 1, 1}, {1e13, 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(factor_threads(c.flops, c.idle), c.threads) << c.flops << " " << c.idle;
  EXPECT_GE(idle_cores(), 1u);
}

std::size_t process_threads() {
  std::size_t n = 0;
  // Linux lists one directory entry here for each thread of the process.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// CHOLMOD's OpenMP loops stay on the factorising thread, and a factorisation that one BLAS thread
// serves starts no other: the process has as many threads after it as before.
TEST(SolverThreads, ASmallFactorisationStartsNoThreadOfItsLibraries) {
  const auto k = std::make_shared<const SparseMatrix>(clamped_block(true, 8, 4));
  auto s = symbolic_cholesky(*k);
  ASSERT_TRUE(s);
  // 2e10 flops is the first row of the table above to get two threads, so the block must stay
  // below it for this test to mean anything.
  ASSERT_LT((*s)->flops(), 2e10);
  const std::size_t before = process_threads();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(numeric_cholesky(*s, *k));
  // The other overload takes the shared matrix and a callback, and must complete when the callback
  // returns false.
  ASSERT_TRUE(numeric_cholesky(*s, k, [] { return false; }));
  // Counted after the calls have returned, so a thread that was started and joined in between does
  // not show.
  EXPECT_EQ(process_threads(), before);
}

TEST(Memory, PhysicalMemoryIsKnownHere) {
  auto m = total_physical_memory();
  ASSERT_TRUE(m);
  EXPECT_GT(*m, 1u << 20);
}

}  // namespace
}  // namespace vx::quorlax
