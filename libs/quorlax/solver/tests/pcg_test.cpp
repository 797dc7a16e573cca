#include "quorlax/solver/pcg.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <vector>

#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

// Jacobi, counting its applications.
class Diagonal : public Preconditioner {
 public:
  explicit Diagonal(const CsrMatrix& a) : inv_(a.n, 1.0) {
    for (std::uint64_t i = 0; i < a.n; ++i)
      for (std::uint64_t p = a.row_ptr[i]; p < a.row_ptr[i + 1]; ++p)
        if (a.cols[p] == i && a.values[p] > 0) inv_[i] = 1.0 / a.values[p];
  }
  std::expected<void, std::string> apply(std::span<const double> r, std::span<double> z) override {
    ++calls;
    for (std::size_t i = 0; i < r.size(); ++i) z[i] = inv_[i] * r[i];
    return {};
  }
  int calls = 0;

 private:
  std::vector<double> inv_;
};

class Failing : public Preconditioner {
 public:
  std::expected<void, std::string> apply(std::span<const double>, std::span<double>) override {
    return std::unexpected(std::string("device lost"));
  }
};

SparseMatrix lower(std::uint64_t n, std::vector<std::tuple<std::uint64_t, std::uint64_t, double>> entries) {
  SparseMatrix m;
  m.n = n;
  m.col_ptr.assign(n + 1, 0);
  for (auto& [i, j, v] : entries) ++m.col_ptr[j + 1];
  for (std::uint64_t j = 0; j < n; ++j) m.col_ptr[j + 1] += m.col_ptr[j];
  for (auto& [i, j, v] : entries) {
    m.row_idx.push_back(i);
    m.values.push_back(v);
  }
  return m;
}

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
  EXPECT_TRUE(assemble_stiffness(mesh, ce, dofs, mat, std::nullopt, k));
  return full_symmetric_matrix(std::move(k));
}

TEST(FullSymmetric, BothTrianglesInAscendingColumns) {
  const CsrMatrix a = full_symmetric_matrix(lower(2, {{0, 0, 4}, {1, 0, 1}, {1, 1, 3}}));
  EXPECT_EQ(a.row_ptr, (std::vector<std::uint64_t>{0, 2, 4}));
  EXPECT_EQ(a.cols, (std::vector<std::uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(a.values, (std::vector<double>{4, 1, 1, 3}));
}

TEST(Pcg, EdgeCasesOfTheIteration) {
  const CsrMatrix a = full_symmetric_matrix(lower(2, {{0, 0, 4}, {1, 0, 1}, {1, 1, 3}}));
  const std::vector<double> b{1, 2};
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
    EXPECT_EQ(nc->residual, 1.0);
    EXPECT_EQ(m.calls, 1);
  }
  {  // the callback comes before the test: a stop at iteration 1 wins over convergence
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

TEST(Pcg, SolvesAStiffnessMatrixWithTheSameBitsOnAnyThreadCount) {
  const CsrMatrix a = clamped_bar(12);
  std::vector<double> x_true(a.n);
  for (std::size_t i = 0; i < a.n; ++i) x_true[i] = std::cos(0.01 * i);
  std::vector<double> b(a.n);
  kernels::mat_vec(a, x_true, b);
  std::vector<std::vector<double>> runs;
  std::vector<std::uint64_t> iterations;
  for (int threads : {1, 4, 0}) {
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
    Diagonal m(a);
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
  for (std::size_t i = 0; i < a.n; ++i) EXPECT_NEAR(runs[0][i], x_true[i], 1e-4);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0], runs[2]);
  EXPECT_EQ(iterations[0], iterations[2]);
}

}  // namespace
}  // namespace vx::quorlax
