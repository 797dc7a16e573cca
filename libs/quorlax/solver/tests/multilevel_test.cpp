#include "quorlax/solver/multilevel.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "quorlax/solver/parallel.hpp"
#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

struct Problem {
  SolverMesh mesh;
  DofMap dofs;
  CsrMatrix a;
};

// A bar clamped at x = 0, of one or two bodies (the second, when given, quadratic or not); `roller`
// also holds y at the far end, leaving those nodes two equations; `cross` cells a side across.
Problem clamped_bar(int nx, bool quad, std::optional<bool> second = std::nullopt, bool roller = false, int cross = 2) {
  Problem p;
  const auto g = test::box_grid(nx, cross, cross, nx, 0.5 * cross, 0.5 * cross, quad);
  append_body(p.mesh, g.nodes, g.tets, quad);
  if (second) {
    const auto g2 = test::box_grid(2, 2, 2, 2, 1.0, 1.0, *second);
    auto nodes = g2.nodes;
    for (auto& n : nodes) n[1] += 3.0;
    append_body(p.mesh, nodes, g2.tets, *second);
  }
  std::vector<PrescribedValue> held;
  for (std::uint32_t n = 0; n < p.mesh.node_count(); ++n)
    if (p.mesh.nodes[n][0] == 0.0)
      for (std::uint8_t c = 0; c < 3; ++c) held.push_back({0.0, n, c});
    else if (roller && p.mesh.nodes[n][0] == static_cast<double>(nx))
      held.push_back({0.0, n, 1});
  auto used = node_used_flags(p.mesh);
  p.dofs = *number_dofs(used, static_cast<std::uint32_t>(p.mesh.node_count()), held, {});
  const CoupledElements ce = couple_elements(p.mesh, p.dofs);
  SparseMatrix k = build_pattern(p.mesh, ce, p.dofs);
  const std::vector<ElasticityMatrix> mat(2, isotropic_elasticity(1000, 0.3));
  EXPECT_TRUE(assemble_stiffness(p.mesh, ce, p.dofs, mat, std::nullopt, k));
  p.a = full_symmetric_matrix(std::move(k));
  return p;
}

std::vector<double> dense_full(const CsrMatrix& a) {
  std::vector<double> d(a.n * a.n, 0.0);
  for (std::uint64_t i = 0; i < a.n; ++i)
    for (std::uint64_t p = a.row_ptr[i]; p < a.row_ptr[i + 1]; ++p) d[i * a.n + a.cols[p]] = a.values[p];
  return d;
}

TEST(Chebyshev, OrderOneMatrix) {
  CsrMatrix a;
  a.n = 1;
  a.row_ptr = {0, 1};
  a.cols = {0};
  a.values = {5.0};
  const ChebyshevSmoother s = chebyshev_setup(a);
  EXPECT_DOUBLE_EQ(s.inv_diag[0], 0.2);
  EXPECT_DOUBLE_EQ(s.lambda_max, 1.2);
  EXPECT_DOUBLE_EQ(s.lambda_min, 0.04);
  EXPECT_EQ(s.degree, 2u);
  // A zero or negative diagonal leaves its variable alone.
  CsrMatrix b;
  b.n = 2;
  b.row_ptr = {0, 1, 2};
  b.cols = {0, 1};
  b.values = {2.0, -1.0};
  const ChebyshevSmoother sb = chebyshev_setup(b);
  EXPECT_EQ(sb.inv_diag[1], 0.0);
  SmootherScratch scratch(2);
  std::vector<double> x{0, 0};
  const std::vector<double> rhs{1, 1};
  chebyshev_smooth(sb, b, rhs, x, scratch);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_GT(x[0], 0.0);
}

// The estimate of the largest eigenvalue of D^-1 A on a chain of springs (A / 2, largest 1 + cos(pi /
// (n + 1))) and on a chain whose stiffness grows along it: never above the true value, and within a few
// per cent of it, on the double and on the block matrix (three uncoupled chains).
TEST(Chebyshev, LargestEigenvalueEstimate) {
  for (bool graded : {false, true}) {
    SCOPED_TRACE(graded);
    const std::uint32_t n = 60;
    auto k = [&](std::uint32_t i) { return graded ? 1.0 + 0.05 * i : 1.0; };  // spring i joins i and i + 1
    CsrMatrix a;
    a.n = n;
    NodeData data;
    for (std::uint32_t i = 0; i < n; ++i) {
      const double left = i > 0 ? k(i - 1) : 1.0, right = k(i);
      if (i > 0) {
        a.cols.push_back(i - 1);
        a.values.push_back(-left);
      }
      a.cols.push_back(i);
      a.values.push_back(left + right);
      if (i + 1 < n) {
        a.cols.push_back(i + 1);
        a.values.push_back(-right);
      }
      a.row_ptr.push_back(a.cols.size());
    }
    // The reference: the power method run to convergence from the top mode's sign pattern.
    std::vector<double> v(n, 1.0), w(n);
    for (std::uint32_t i = 0; i < n; i += 2) v[i] = -1.0;
    double truth = 0.0;
    for (int it = 0; it < 20000; ++it) {
      kernels::mat_vec(a, v, w);
      double vw = 0.0, vv = 0.0, ww = 0.0;
      for (std::uint32_t i = 0; i < n; ++i) {
        w[i] /= a.values[a.row_ptr[i] + (i > 0 ? 1 : 0)];
        vv += v[i] * v[i] * a.values[a.row_ptr[i] + (i > 0 ? 1 : 0)];
        vw += v[i] * w[i] * a.values[a.row_ptr[i] + (i > 0 ? 1 : 0)];
        ww += w[i] * w[i];
      }
      truth = vw / vv;
      const double norm = std::sqrt(ww);
      for (std::uint32_t i = 0; i < n; ++i) v[i] = w[i] / norm;
    }
    if (!graded) {
      EXPECT_NEAR(truth, 1.0 + std::cos(std::numbers::pi / (n + 1)), 1e-9);
    }
    const ChebyshevSmoother s = chebyshev_setup(a);
    const double estimate = s.lambda_max / 1.2;
    EXPECT_LE(estimate, truth * (1.0 + 1e-12));
    EXPECT_GE(estimate, 0.97 * truth);
    // The same chain three times over, one per component of the node blocks.
    CsrMatrix three;
    three.n = 3 * n;
    for (std::uint32_t i = 0; i < n; ++i)
      for (std::uint32_t c = 0; c < 3; ++c) {
        for (std::uint64_t q = a.row_ptr[i]; q < a.row_ptr[i + 1]; ++q) {
          three.cols.push_back(3 * a.cols[q] + c);
          three.values.push_back(a.values[q]);
        }
        three.row_ptr.push_back(three.cols.size());
        data.equation_node.push_back(i);
        data.equation_component.push_back(static_cast<std::uint8_t>(c));
      }
    data.node_coords.assign(n, Vec3{0, 0, 0});
    const auto blocks = node_block_matrix(three, data);
    ASSERT_TRUE(blocks);
    const double block_estimate = chebyshev_setup(*blocks).lambda_max / 1.2;
    EXPECT_LE(block_estimate, truth * (1.0 + 1e-6));
    EXPECT_GE(block_estimate, 0.97 * truth);
  }
}

// The smoothing written step by step with the separate vector kernels, as the textbook gives it.
void reference_smooth(const ChebyshevSmoother& s, const CsrMatrix& a, std::span<const double> b, std::span<double> x) {
  const std::size_t n = x.size();
  const double theta = (s.lambda_max + s.lambda_min) / 2.0, delta = (s.lambda_max - s.lambda_min) / 2.0;
  const double sigma = theta / delta;
  double rho = 1.0 / sigma;
  std::vector<double> r(n), d(n), q(n);
  kernels::mat_vec(a, x, q);
  kernels::residual(b, q, r);
  for (std::size_t i = 0; i < n; ++i) d[i] = s.inv_diag[i] * r[i] / theta;
  for (std::uint64_t k = 0; k < s.degree; ++k) {
    kernels::add(x, d);
    if (k + 1 == s.degree) break;
    kernels::mat_vec(a, d, q);
    kernels::subtract(r, q);
    const double rho_new = 1.0 / (2.0 * sigma - rho);
    for (std::size_t i = 0; i < n; ++i) d[i] = rho_new * rho * d[i] + 2.0 * rho_new / delta * (s.inv_diag[i] * r[i]);
    rho = rho_new;
  }
}

TEST(Chebyshev, OnePassPerDegreeGivesTheBitsOfTheStepByStepSmoothing) {
  Problem p = clamped_bar(4, true);
  const std::size_t n = p.a.n;
  std::vector<double> b(n), x0(n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = std::sin(0.05 * i) + 0.5;
    x0[i] = std::cos(0.03 * i) * 1e-3;
  }
  for (std::uint64_t degree : {1, 2, 3, 5}) {
    SCOPED_TRACE(degree);
    ChebyshevSmoother s = chebyshev_setup(p.a);
    s.degree = degree;
    std::vector<double> expect = x0, got = x0;
    reference_smooth(s, p.a, b, expect);
    SmootherScratch scratch(n);
    chebyshev_smooth(s, p.a, b, got, scratch);
    EXPECT_EQ(got, expect);
    // Without a coarse level the preconditioner smooths twice from zero.
    PcgHierarchy h;
    h.smoother = s;
    std::vector<double> twice(n, 0.0), z(n, 1.0);
    reference_smooth(s, p.a, b, twice);
    reference_smooth(s, p.a, b, twice);
    ASSERT_TRUE(cpu_preconditioner(p.a, h)->apply(b, z));
    EXPECT_EQ(z, twice);
  }
}

// The double matrix of the values the block matrix keeps.
CsrMatrix rounded(CsrMatrix a) {
  for (double& v : a.values) v = static_cast<float>(v);
  return a;
}

std::vector<double> padded(const NodeBlockMatrix& m, std::span<const double> v) {
  std::vector<double> out(m.padded_size(), 0.0);
  for (std::size_t i = 0; i < v.size(); ++i) out[m.slot[i]] = v[i];
  return out;
}

TEST(NodeBlocks, ProductsAndSmoothingOfTheDoubleMatrixOfTheirValues) {
  for (bool roller : {false, true}) {
    SCOPED_TRACE(roller);
    Problem p = clamped_bar(4, true, std::nullopt, roller);
    const NodeData data = fine_node_data(p.mesh, p.dofs);
    const auto m = node_block_matrix(p.a, data);
    ASSERT_TRUE(m);
    const std::size_t n = p.a.n;
    ASSERT_EQ(m->slot.size(), n);
    std::vector<std::uint8_t> taken(m->padded_size(), 0);
    std::size_t short_rows = 0;
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(m->slot[i] % 3, data.equation_component[i]);
      ASSERT_EQ(taken[m->slot[i]]++, 0);
    }
    for (std::size_t g = 0; g < m->rows(); ++g) short_rows += !(taken[3 * g] && taken[3 * g + 1] && taken[3 * g + 2]);
    EXPECT_EQ(short_rows > 0, roller);
    const CsrMatrix ar = rounded(p.a);
    std::vector<double> x(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = std::cos(0.07 * i) + 0.2;
      b[i] = std::sin(0.05 * i) + 0.5;
    }
    std::vector<double> expect(n), got(m->padded_size(), 1.0);
    kernels::mat_vec(ar, x, expect);
    block_mat_vec(*m, padded(*m, x), got);
    const double scale = std::fabs(p.a.values[0]);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(got[m->slot[i]], expect[i], 1e-12 * scale);
    for (std::size_t k = 0; k < got.size(); ++k)
      if (!taken[k]) {
        EXPECT_EQ(got[k], 0.0);
      }
    // The smoother of the blocks is that of the double matrix of their values, at the slots.
    const ChebyshevSmoother sb = chebyshev_setup(*m), sa = chebyshev_setup(ar);
    EXPECT_NEAR(sb.lambda_max, sa.lambda_max, 1e-9 * sa.lambda_max);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(sb.inv_diag[m->slot[i]], sa.inv_diag[i]);
    std::vector<double> xa(n, 0.01), xb = padded(*m, xa);
    SmootherScratch scratch_a(n), scratch_b(m->padded_size());
    chebyshev_smooth(sa, ar, b, xa, scratch_a);
    // The same polynomial on both, so that only the products differ.
    ChebyshevSmoother same = sb;
    same.lambda_max = sa.lambda_max;
    same.lambda_min = sa.lambda_min;
    chebyshev_smooth(same, *m, padded(*m, b), xb, scratch_b);
    double largest = 0.0;
    for (double v : xa) largest = std::max(largest, std::fabs(v));
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(xb[m->slot[i]], xa[i], 1e-10 * largest);
    for (std::size_t k = 0; k < xb.size(); ++k)
      if (!taken[k]) {
        EXPECT_EQ(xb[k], 0.0);
      }
  }
}

TEST(NodeBlocks, RefusedUnlessEquationsFollowTheirNodes) {
  Problem p = clamped_bar(2, false);
  NodeData data = fine_node_data(p.mesh, p.dofs);
  ASSERT_TRUE(node_block_matrix(p.a, data));
  struct Case {
    const char* what;
    std::function<void(NodeData&)> change;
  };
  const Case cases[] = {
      {"components out of order", [](NodeData& d) { std::swap(d.equation_component[0], d.equation_component[1]); }},
      {"a node's equations apart", [](NodeData& d) { std::swap(d.equation_node[2], d.equation_node[3]); }},
      {"a component beyond z", [](NodeData& d) { d.equation_component[0] = 3; }},
      {"an unknown node", [](NodeData& d) { d.equation_node[0] = static_cast<std::uint32_t>(d.node_coords.size()); }},
      {"fewer equations than rows", [](NodeData& d) { d.equation_node.pop_back(); }},
  };
  for (const Case& c : cases) {
    NodeData d = data;
    c.change(d);
    EXPECT_FALSE(node_block_matrix(p.a, d)) << c.what;
  }
}

TEST(Galerkin, EqualsTheDenseTripleProduct) {
  Problem p = clamped_bar(3, false);
  const Prolongation pr = aggregate_nodes(p.a, fine_node_data(p.mesh, p.dofs));
  ASSERT_GT(pr.n_coarse, 0u);
  const SparseMatrix c = galerkin_product(p.a, pr);
  const std::size_t nf = p.a.n, nc = pr.n_coarse;
  std::vector<double> pd(nf * nc, 0.0);
  for (std::size_t i = 0; i < nf; ++i)
    for (std::uint64_t k = pr.row_ptr[i]; k < pr.row_ptr[i + 1]; ++k) pd[i * nc + pr.cols[k]] = pr.values[k];
  const auto ad = dense_full(p.a);
  for (std::uint64_t j = 0; j < nc; ++j) {
    ASSERT_EQ(c.row_idx[c.col_ptr[j]], j);  // diagonal first
    for (std::uint64_t q = c.col_ptr[j]; q < c.col_ptr[j + 1]; ++q) {
      const std::uint64_t i = c.row_idx[q];
      double expect = 0.0;
      for (std::size_t r = 0; r < nf; ++r)
        for (std::size_t s = 0; s < nf; ++s) expect += pd[r * nc + i] * ad[r * nf + s] * pd[s * nc + j];
      EXPECT_NEAR(c.values[q], expect, 1e-9 * std::fabs(ad[0]));
    }
  }
}

TEST(Coarsening, RigidModesOfSmallAggregates) {
  NodeData data;
  data.node_coords = {{-1, 0, 0}, {1, 0, 0}, {5, 5, 5}};
  for (std::uint32_t v = 0; v < 3; ++v)
    for (std::uint8_t c = 0; c < 3; ++c) {
      if (v == 2 && c == 0) continue;  // x of node 2 is not an equation
      data.equation_node.push_back(v);
      data.equation_component.push_back(c);
    }
  std::vector<std::vector<std::uint64_t>> eqs(3);
  for (std::uint64_t e = 0; e < data.equation_node.size(); ++e) eqs[data.equation_node[e]].push_back(e);
  const std::vector<std::uint32_t> pair{0, 1}, single{0}, lone{2};
  EXPECT_EQ(rigid_body_prolongation(pair, data, eqs)[0].values.size(), 5u);
  EXPECT_EQ(rigid_body_prolongation(single, data, eqs)[0].values.size(), 3u);
  const auto l = rigid_body_prolongation(lone, data, eqs);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].values.size(), 2u);  // translation x has no entry: dropped
  // Accepted modes are orthonormal on the aggregate.
  const auto rows = rigid_body_prolongation(pair, data, eqs);
  for (std::size_t a = 0; a < 5; ++a)
    for (std::size_t b = 0; b < 5; ++b) {
      double s = 0.0;
      for (const auto& r : rows) s += r.values[a] * r.values[b];
      EXPECT_NEAR(s, a == b ? 1.0 : 0.0, 1e-12);
    }
}

TEST(Coarsening, AggregationPasses) {
  // A chain 0-1-2-3-4-5-6 of single-equation nodes, plus an isolated node 7.
  CsrMatrix a;
  a.n = 8;
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (i > 0 && i < 7) {
      a.cols.push_back(i - 1);
      a.values.push_back(-1);
    }
    a.cols.push_back(i);
    a.values.push_back(2);
    if (i < 6) {
      a.cols.push_back(i + 1);
      a.values.push_back(-1);
    }
    a.row_ptr.push_back(a.cols.size());
  }
  NodeData data;
  for (std::uint32_t i = 0; i < 8; ++i) {
    data.equation_node.push_back(i);
    data.equation_component.push_back(0);
    data.node_coords.push_back({double(i), 0, 0});
  }
  EXPECT_EQ(aggregation_neighbours(a, data, 3, 3), (std::vector<std::uint32_t>{2, 4}));
  // Pass 1 forms {0, 1}, {2, 3, 4} (node 2 sees 1 taken, node 3 takes both), {5, 6} and {7}; every
  // aggregate holds x equations only, so only its translation x is accepted.
  const Prolongation p = aggregate_nodes(a, data);
  EXPECT_EQ(p.n_coarse, 4u);
  std::vector<std::uint32_t> col(8);
  for (std::uint32_t i = 0; i < 8; ++i) {
    ASSERT_EQ(p.row_ptr[i + 1] - p.row_ptr[i], 1u);
    col[i] = p.cols[p.row_ptr[i]];
  }
  EXPECT_EQ(col, (std::vector<std::uint32_t>{0, 0, 1, 1, 1, 2, 2, 3}));
}

TEST(Coarsening, NodalProlongationOfMixedMeshes) {
  Problem p = clamped_bar(2, true, false);
  auto [pr, data] = nodal_prolongation(p.mesh, p.dofs);
  std::size_t corners = 0;
  for (std::uint64_t t = 0; t < p.dofs.entries.size(); ++t) {
    const DofEntry& e = p.dofs.entries[t];
    if (e.kind != DofKind::Free) continue;
    const std::size_t len = pr.row_ptr[e.index + 1] - pr.row_ptr[e.index];
    if (len == 1 && pr.values[pr.row_ptr[e.index]] == 1.0) {
      ++corners;
      continue;
    }
    // A mid-edge variable: two halves, or one half when a parent's component is held.
    ASSERT_GE(len, 1u);
    for (std::uint64_t k = pr.row_ptr[e.index]; k < pr.row_ptr[e.index + 1]; ++k) EXPECT_EQ(pr.values[k], 0.5);
    const Vec3& x = p.mesh.nodes[t / 3];
    if (len == 1) {
      EXPECT_NEAR(x[0], 0.5, 1e-12);  // beside the clamped face
    }
  }
  EXPECT_EQ(corners, pr.n_coarse);
  EXPECT_EQ(data.equation_node.size(), pr.n_coarse);
}

TEST(Hierarchy, ShapesAndTheirPreconditionedSolve) {
  struct Case {
    bool quad;
    bool has_coarse;
    bool coarse_factored;
  };
  for (const Case& c : {Case{false, true, true}, Case{true, true, true}}) {
    Problem p = clamped_bar(8, c.quad);
    const PcgHierarchy h = build_pcg_hierarchy(p.mesh, p.dofs, p.a);
    EXPECT_TRUE(h.blocks);
    EXPECT_EQ(h.coarse_size() > 0, c.has_coarse);
    EXPECT_EQ(std::holds_alternative<CholeskyFactor>(h.coarse), c.coarse_factored);
    auto m = cpu_preconditioner(p.a, h);
    std::vector<double> b(p.a.n, 0.0);
    for (std::size_t i = 0; i < b.size(); i += 3) b[i + 2] = -1.0;
    auto r = pcg_solve(p.a, *m, b, std::nullopt, 1e-8, 500, nullptr);
    ASSERT_TRUE(r) << c.quad;
    EXPECT_LT(r->iterations, 60u) << c.quad;
    std::vector<double> ax(p.a.n);
    kernels::mat_vec(p.a, r->x, ax);
    double err = 0.0, nb = 0.0;
    for (std::size_t i = 0; i < ax.size(); ++i) {
      err += (ax[i] - b[i]) * (ax[i] - b[i]);
      nb += b[i] * b[i];
    }
    EXPECT_LE(std::sqrt(err / nb), 1e-8);
  }
}

bool autogroup_on() {
  std::ifstream in("/proc/sys/kernel/sched_autogroup_enabled");
  int on = 0;
  return in >> on && on != 0;
}

// Processes that spin, each in a session of its own, until the scope ends.
class BusySessions {
 public:
  explicit BusySessions(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        (void)::setsid();
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~BusySessions() {
    for (pid_t pid : children_) (void)::kill(pid, SIGKILL);
    for (pid_t pid : children_) (void)::waitpid(pid, nullptr, 0);
  }
  BusySessions(const BusySessions&) = delete;
  BusySessions& operator=(const BusySessions&) = delete;

 private:
  std::vector<pid_t> children_;
};

// The smoothing in single-precision blocks, the coarse levels and the iteration give the same bits
// whatever the number of threads, with and without a coarse level.
TEST(Hierarchy, SolvesWithTheSameBitsOnAnyThreadCount) {
  Problem p = clamped_bar(12, true, std::nullopt, true);
  std::vector<double> b(p.a.n);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(0.01 * i) - 0.3;
  for (bool coarse : {true, false}) {
    SCOPED_TRACE(coarse);
    PcgHierarchy h = build_pcg_hierarchy(p.mesh, p.dofs, p.a);
    ASSERT_TRUE(h.blocks);
    if (!coarse) h.coarse = CoarseAbsent{};
    std::vector<std::vector<double>> runs;
    // -1: the pool, its loops held to the core or two the process's group is given beside a busy session
    // per core, where the scheduler shares the processors by session (and unless other tests run in this
    // one's session: the group is then shared per thread and the loops keep the pool).
    for (int threads : {1, 3, 0, -1}) {
      std::unique_ptr<tbb::global_control> limit;
      if (threads > 0) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
      BusySessions busy(threads < 0 ? std::thread::hardware_concurrency() : 0);
      if (threads < 0 && autogroup_on() && tbb::info::default_concurrency() > 2) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (detail::loop_cap() > 2 && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (detail::loop_cap() > 2) std::printf("the loops kept %zu threads: work in this session\n", detail::loop_cap());
      }
      auto m = cpu_preconditioner(p.a, h);
      auto r = pcg_solve(p.a, *m, b, std::nullopt, 1e-9, 2000, nullptr);
      ASSERT_TRUE(r);
      runs.push_back(r->x);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
    EXPECT_EQ(runs[0], runs[3]);
    std::vector<double> ax(p.a.n);
    kernels::mat_vec(p.a, runs[0], ax);
    double err = 0.0, nb = 0.0;
    for (std::size_t i = 0; i < ax.size(); ++i) {
      err += (ax[i] - b[i]) * (ax[i] - b[i]);
      nb += b[i] * b[i];
    }
    EXPECT_LE(std::sqrt(err / nb), 1e-9);
  }
}

// A coarse level too large to factorise smooths in blocks too: its correction is the one of the
// double matrix within the single precision of the smoothing.
TEST(Hierarchy, MiddleLevelSmoothsInBlocks) {
  Problem p = clamped_bar(24, false, std::nullopt, false, 24);
  ASSERT_GT(p.a.n, 40000u);
  NodeData data = fine_node_data(p.mesh, p.dofs);
  SparseMatrix k;
  k.n = p.a.n;
  for (std::uint64_t i = 0; i < p.a.n; ++i) {
    for (std::uint64_t q = p.a.row_ptr[i]; q < p.a.row_ptr[i + 1]; ++q)
      if (p.a.cols[q] >= i) {
        k.row_idx.push_back(p.a.cols[q]);
        k.values.push_back(p.a.values[q]);
      }
    k.col_ptr.push_back(k.row_idx.size());
  }
  auto level = build_level(std::move(k), data);
  ASSERT_TRUE(level);
  auto* lv = std::get_if<std::unique_ptr<Level>>(&*level);
  ASSERT_TRUE(lv);
  ASSERT_TRUE((*lv)->blocks);
  std::vector<double> b(p.a.n);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(0.003 * i) + 0.1;
  const std::vector<double> in_blocks = apply_level(*level, b);
  (*lv)->blocks.reset();
  (*lv)->smoother = chebyshev_setup((*lv)->matrix);
  const std::vector<double> in_doubles = apply_level(*level, b);
  double diff = 0.0, norm = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    diff = std::max(diff, std::fabs(in_blocks[i] - in_doubles[i]));
    norm = std::max(norm, std::fabs(in_doubles[i]));
  }
  EXPECT_GT(norm, 0.0);
  EXPECT_LT(diff, 1e-4 * norm);
}

TEST(Hierarchy, FailedCoarseFactorisationLeavesSmoothingAlone) {
  // A coarse matrix that is not positive definite: an indefinite diagonal with aggregates of one node.
  CsrMatrix a;
  a.n = 6;
  for (std::uint32_t i = 0; i < 6; ++i) {
    a.cols.push_back(i);
    a.values.push_back(i == 3 ? -1.0 : 1.0);
    a.row_ptr.push_back(a.cols.size());
  }
  NodeData data;
  for (std::uint32_t i = 0; i < 6; ++i) {
    data.equation_node.push_back(i / 3);
    data.equation_component.push_back(static_cast<std::uint8_t>(i % 3));
  }
  data.node_coords = {{0, 0, 0}, {1, 0, 0}};
  SparseMatrix k;
  k.n = 6;
  for (std::uint64_t i = 0; i < 6; ++i) {
    k.row_idx.push_back(i);
    k.values.push_back(a.values[i]);
    k.col_ptr.push_back(i + 1);
  }
  auto level = build_level(std::move(k), data);
  ASSERT_FALSE(level);
  EXPECT_EQ(level.error(), FactorError::NotPositiveDefinite);
}

}  // namespace
}  // namespace vx::quorlax
