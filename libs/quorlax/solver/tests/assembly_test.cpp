#include "quorlax/solver/assembly.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

SolverMesh single_tet() {
  SolverMesh m;
  append_body(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 3}, false);
  return m;
}

SolverMesh grid_mesh(int nx, int ny, int nz, bool quad) {
  SolverMesh m;
  const auto g = test::box_grid(nx, ny, nz, 2.0, 1.0, 1.5, quad);
  append_body(m, g.nodes, g.tets, quad);
  return m;
}

DofMap numbering(const SolverMesh& mesh, std::span<const PrescribedValue> p = {},
                 std::span<const NodeConstraint> c = {}) {
  auto used = node_used_flags(mesh);
  return *number_dofs(used, static_cast<std::uint32_t>(mesh.node_count()), p, c);
}

const std::vector<ElasticityMatrix> kSteel{isotropic_elasticity(210000, 0.3)};

// The full reduced matrix, dense, from its lower triangle.
std::vector<double> dense(const SparseMatrix& k) {
  std::vector<double> d(k.n * k.n, 0.0);
  for (std::uint64_t j = 0; j < k.n; ++j)
    for (std::uint64_t p = k.col_ptr[j]; p < k.col_ptr[j + 1]; ++p) {
      d[k.row_idx[p] * k.n + j] = k.values[p];
      d[j * k.n + k.row_idx[p]] = k.values[p];
    }
  return d;
}

TEST(Pattern, SingleTetIsOneFullBlock) {
  const SolverMesh mesh = single_tet();
  const DofMap dofs = numbering(mesh);
  const CoupledElements c = couple_elements(mesh, dofs);
  EXPECT_EQ(c.nodes, mesh.connectivity);
  SparseMatrix k = build_pattern(mesh, c, dofs);
  EXPECT_EQ(k.n, 12u);
  EXPECT_EQ(k.row_idx.size(), 78u);
  for (std::uint64_t j = 0; j < 12; ++j) {
    EXPECT_EQ(k.col_ptr[j + 1] - k.col_ptr[j], 12 - j);
    EXPECT_EQ(k.row_idx[k.col_ptr[j]], j);
  }
  ASSERT_TRUE(assemble_stiffness(mesh, c, dofs, kSteel, std::nullopt, k));
  // The assembled values are the element matrix itself.
  std::vector<double> ke(144);
  const auto coords = element_node_coords(mesh, 0);
  ASSERT_TRUE(element_stiffness(false, coords.points.data(), 4, kSteel[0], ke));
  const auto d = dense(k);
  for (int i = 0; i < 144; ++i) EXPECT_NEAR(d[i], ke[i], 1e-9 * std::fabs(ke[0]));
}

TEST(Pattern, HeldNodeHasNoColumnAndIsNotNamed) {
  const SolverMesh mesh = single_tet();
  const std::vector<PrescribedValue> p{{0, 1, 0}, {0, 1, 1}, {0, 1, 2}};
  const DofMap dofs = numbering(mesh, p);
  SparseMatrix k = build_pattern(mesh, couple_elements(mesh, dofs), dofs);
  EXPECT_EQ(k.n, 9u);
  EXPECT_EQ(k.row_idx.size(), 45u);
  for (std::uint64_t r : k.row_idx) EXPECT_LT(r, 9u);
}

// A node in 300 tetrahedra has 900 neighbours, more than the neighbour set holds: its column still
// lists every one once, ascending, as does each neighbour's.
TEST(Pattern, NodeOfManyNeighbours) {
  std::vector<Vec3> nodes{{0, 0, 0}};
  std::vector<std::uint32_t> tets;
  for (std::uint32_t i = 0; i < 300; ++i) {
    const double a = 0.02 * i;
    nodes.push_back({std::cos(a), std::sin(a), 0});
    nodes.push_back({std::cos(a), std::sin(a), 1});
    nodes.push_back({2 * std::cos(a), 2 * std::sin(a), 0});
    tets.insert(tets.end(), {0, 3 * i + 1, 3 * i + 2, 3 * i + 3});
  }
  SolverMesh mesh;
  append_body(mesh, nodes, tets, false);
  const DofMap dofs = numbering(mesh);
  const SparseMatrix k = build_pattern(mesh, couple_elements(mesh, dofs), dofs);
  ASSERT_EQ(k.n, 3 * nodes.size());
  std::vector<std::uint64_t> expect;
  for (std::uint64_t r = 0; r < k.n; ++r) expect.push_back(r);
  EXPECT_EQ(std::vector<std::uint64_t>(k.row_idx.begin(), k.row_idx.begin() + static_cast<std::ptrdiff_t>(k.col_ptr[1])), expect);
  // Node 1's x column: itself and its element's two other nodes above it.
  const std::vector<std::uint64_t> x1{3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(std::vector<std::uint64_t>(k.row_idx.begin() + static_cast<std::ptrdiff_t>(k.col_ptr[3]),
                                       k.row_idx.begin() + static_cast<std::ptrdiff_t>(k.col_ptr[4])),
            x1);
}

TEST(Pattern, NodesCoupleExactlyWhenTheyShareAnElement) {
  const SolverMesh mesh = grid_mesh(2, 2, 1, false);
  const DofMap dofs = numbering(mesh);
  SparseMatrix k = build_pattern(mesh, couple_elements(mesh, dofs), dofs);
  std::vector<std::vector<bool>> share(mesh.node_count(), std::vector<bool>(mesh.node_count(), false));
  for (std::size_t e = 0; e < mesh.element_count(); ++e)
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) share[mesh.element_nodes(e)[a]][mesh.element_nodes(e)[b]] = true;
  std::size_t expected = 0;
  for (std::size_t i = 0; i < mesh.node_count(); ++i)
    for (std::size_t j = i + 1; j < mesh.node_count(); ++j) expected += share[i][j] ? 9 : 0;
  expected += 6 * mesh.node_count();
  EXPECT_EQ(k.row_idx.size(), expected);
  for (std::uint64_t j = 0; j < k.n; ++j)
    for (std::uint64_t p = k.col_ptr[j] + 1; p < k.col_ptr[j + 1]; ++p) EXPECT_LT(k.row_idx[p - 1], k.row_idx[p]);
}

TEST(Colouring, ElementsSharingANodeNeverShareAColour) {
  const SolverMesh mesh = grid_mesh(3, 2, 2, true);
  const DofMap dofs = numbering(mesh);
  const CoupledElements c = couple_elements(mesh, dofs);
  const auto classes = colour_elements(c, mesh.node_count());
  std::size_t total = 0;
  for (const auto& cls : classes) {
    std::vector<int> seen(mesh.node_count(), 0);
    for (std::uint32_t e : cls)
      for (std::uint64_t i = c.offsets[e]; i < c.offsets[e + 1]; ++i) EXPECT_EQ(seen[c.nodes[i]]++, 0);
    total += cls.size();
  }
  EXPECT_EQ(total, mesh.element_count());

  // 65 elements on one node: the 65th takes colour 64, the first bit of a second word.
  CoupledElements star;
  for (std::uint32_t e = 0; e < 65; ++e) {
    star.nodes.push_back(0);
    star.nodes.push_back(e + 1);
    star.offsets.push_back(star.nodes.size());
  }
  const auto sc = colour_elements(star, 66);
  ASSERT_EQ(sc.size(), 65u);
  EXPECT_EQ(sc[64], std::vector<std::uint32_t>{64});
  // Elements that share nothing all take colour 0.
  CoupledElements apart;
  for (std::uint32_t e = 0; e < 5; ++e) {
    apart.nodes.push_back(e);
    apart.offsets.push_back(apart.nodes.size());
  }
  const auto ac = colour_elements(apart, 5);
  ASSERT_EQ(ac.size(), 1u);
  EXPECT_EQ(ac[0].size(), 5u);
}

// A mesh of 10,368 elements assembles in runs of consecutive elements: the runs of a class share no
// node and every element is in one run; the sums are those of every element added in mesh order, to
// rounding, with the same bits on any number of threads, and the kept scatter keeps the order. A mesh
// too small for enough runs to a class is coloured element by element.
TEST(Assembly, RunsOfConsecutiveElements) {
  const SolverMesh small = grid_mesh(2, 2, 2, true);
  const CoupledElements sc = couple_elements(small, numbering(small));
  const AssemblyOrder small_order = assembly_order(sc, small.node_count());
  EXPECT_EQ(small_order.chunk, 1u);
  EXPECT_EQ(small_order.classes, colour_elements(sc, small.node_count()));

  const SolverMesh mesh = grid_mesh(12, 12, 12, false);
  const DofMap dofs = numbering(mesh);
  const CoupledElements ce = couple_elements(mesh, dofs);
  const AssemblyOrder order = assembly_order(ce, mesh.node_count());
  ASSERT_EQ(order.elements, mesh.element_count());
  ASSERT_GT(order.chunk, 1u);
  std::vector<int> covered(mesh.element_count(), 0);
  for (const auto& cls : order.classes) {
    std::vector<int> seen(mesh.node_count(), 0);
    for (std::uint32_t first : cls) {
      std::vector<std::uint32_t> nodes;
      for (std::uint32_t e = first; e < std::min(first + order.chunk, order.elements); ++e) {
        ++covered[e];
        nodes.insert(nodes.end(), ce.nodes.begin() + static_cast<std::ptrdiff_t>(ce.offsets[e]),
                     ce.nodes.begin() + static_cast<std::ptrdiff_t>(ce.offsets[e + 1]));
      }
      std::sort(nodes.begin(), nodes.end());
      nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
      for (std::uint32_t v : nodes) EXPECT_EQ(seen[v]++, 0);
    }
  }
  for (int c : covered) ASSERT_EQ(c, 1);

  const SparseMatrix pattern = build_pattern(mesh, ce, dofs);
  std::vector<std::vector<double>> runs;
  for (int threads : {1, 3, 0}) {
    std::unique_ptr<tbb::global_control> limit;
    if (threads > 0) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
    SparseMatrix k = pattern;
    ASSERT_TRUE(assemble_stiffness(mesh, ce, dofs, kSteel, std::nullopt, k));
    runs.push_back(k.values);
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0], runs[2]);
  auto scatter = assembly_scatter(mesh, ce, dofs, kSteel, pattern, std::uint64_t{1} << 30);
  ASSERT_TRUE(scatter && *scatter);
  std::vector<double> in_order(pattern.row_idx.size(), 0.0);
  for (std::size_t e = 0; e < mesh.element_count(); ++e)
    for (std::uint64_t q = (*scatter)->offsets[e]; q < (*scatter)->offsets[e + 1]; ++q)
      in_order[(*scatter)->positions[q]] += (*scatter)->weights[q];
  double largest = 0.0;
  for (double v : in_order) largest = std::max(largest, std::fabs(v));
  for (std::size_t q = 0; q < in_order.size(); ++q) ASSERT_NEAR(runs[0][q], in_order[q], 1e-12 * largest);
  SparseMatrix scattered = pattern;
  assemble_scattered(**scatter, std::vector<double>(mesh.element_count(), 1.0), scattered);
  EXPECT_EQ(scattered.values, runs[0]);
}

TEST(Assembly, SlaveCouplesItsElementsToTheMasterNodes) {
  // Two separate tetrahedra; node 4 (of the second) is tied in x, y, z to node 1 of the first.
  SolverMesh mesh;
  append_body(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 3}, false);
  append_body(mesh, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 1}}, {0, 1, 2, 3}, false);
  std::vector<NodeConstraint> c;
  for (int k = 0; k < 3; ++k) {
    NodeConstraint nc;
    nc.node = 4;
    (k == 0 ? nc.a_x : k == 1 ? nc.a_y : nc.a_z) = 1.0;
    nc.terms.push_back({1, static_cast<std::uint8_t>(k), 1.0});
    c.push_back(nc);
  }
  const DofMap dofs = numbering(mesh, {}, c);
  const CoupledElements ce = couple_elements(mesh, dofs);
  EXPECT_EQ(std::vector<std::uint32_t>(ce.nodes.begin() + 4, ce.nodes.end()), (std::vector<std::uint32_t>{1, 4, 5, 6, 7}));
  const auto classes = colour_elements(ce, mesh.node_count());
  EXPECT_EQ(classes.size(), 2u);
  SparseMatrix k = build_pattern(mesh, ce, dofs);
  ASSERT_TRUE(assemble_stiffness(mesh, ce, dofs, std::vector<ElasticityMatrix>(2, kSteel[0]), std::nullopt, k));
  // Pulling the merged node of the welded pair moves it like one body: T^T K T is positive
  // semi-definite with the shared node's column holding both elements' stiffness.
  const auto d = dense(k);
  std::vector<double> k1(144), k2(144);
  ASSERT_TRUE(element_stiffness(false, element_node_coords(mesh, 0).points.data(), 4, kSteel[0], k1));
  ASSERT_TRUE(element_stiffness(false, element_node_coords(mesh, 1).points.data(), 4, kSteel[0], k2));
  const std::uint64_t e1x = dofs.entries[3].index;
  EXPECT_NEAR(d[e1x * k.n + e1x], k1[3 * 12 + 3] + k2[0], 1e-6);
}

TEST(Assembly, FactorsAndReassemblyAreExact) {
  const SolverMesh mesh = grid_mesh(2, 2, 2, true);
  const DofMap dofs = numbering(mesh);
  const CoupledElements c = couple_elements(mesh, dofs);
  SparseMatrix a = build_pattern(mesh, c, dofs);
  SparseMatrix b = a;
  ASSERT_TRUE(assemble_stiffness(mesh, c, dofs, kSteel, std::nullopt, a));
  const std::vector<double> ones(mesh.element_count(), 1.0);
  ASSERT_TRUE(assemble_stiffness(mesh, c, dofs, kSteel, std::span<const double>(ones), b));
  EXPECT_EQ(a.values, b.values);
  ASSERT_TRUE(assemble_stiffness(mesh, c, dofs, kSteel, std::nullopt, b));
  EXPECT_EQ(a.values, b.values);
  const std::vector<double> zeros(mesh.element_count(), 0.0);
  ASSERT_TRUE(assemble_stiffness(mesh, c, dofs, kSteel, std::span<const double>(zeros), b));
  for (double v : b.values) EXPECT_EQ(v, 0.0);
}

// The kept scatter gives the sums assemble_stiffness makes with the same factors: the same bits when
// every relation coefficient is 1, to rounding when a slave node follows two masters by halves.
TEST(Assembly, ScatterMatchesTheIntegratingAssembly) {
  struct Case {
    const char* name;
    bool tied;
  };
  for (const Case& t : {Case{"quadratic grid", false}, Case{"slave node between two masters", true}}) {
    SCOPED_TRACE(t.name);
    SolverMesh mesh = grid_mesh(2, 2, 2, true);
    std::vector<NodeConstraint> c;
    std::vector<ElasticityMatrix> materials = kSteel;
    if (t.tied) {
      const std::uint32_t first = static_cast<std::uint32_t>(mesh.node_count());
      append_body(mesh, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {5, 0, 1}}, {0, 1, 2, 3}, false);
      materials.push_back(kSteel[0]);
      for (int k = 0; k < 3; ++k) {
        NodeConstraint nc;
        nc.node = first;
        (k == 0 ? nc.a_x : k == 1 ? nc.a_y : nc.a_z) = 1.0;
        nc.terms.push_back({1, static_cast<std::uint8_t>(k), 0.5});
        nc.terms.push_back({2, static_cast<std::uint8_t>(k), 0.5});
        c.push_back(nc);
      }
    }
    const std::vector<PrescribedValue> held{{0.0, 0, 0}, {0.0, 0, 1}, {0.0, 0, 2}};
    const DofMap dofs = numbering(mesh, held, c);
    const CoupledElements ce = couple_elements(mesh, dofs);
    SparseMatrix integrated = build_pattern(mesh, ce, dofs);
    SparseMatrix scattered = integrated;
    std::vector<double> factors(mesh.element_count());
    for (std::size_t e = 0; e < factors.size(); ++e) factors[e] = 1e-3 + static_cast<double>((e * 37) % 11) / 7.0;
    ASSERT_TRUE(assemble_stiffness(mesh, ce, dofs, materials, std::span<const double>(factors), integrated));
    auto scatter = assembly_scatter(mesh, ce, dofs, materials, scattered, std::uint64_t{1} << 30);
    ASSERT_TRUE(scatter && *scatter);
    scattered.values.assign(scattered.row_idx.size(), 7.0);  // cleared by the assembly
    assemble_scattered(**scatter, factors, scattered);
    ASSERT_EQ(scattered.values.size(), integrated.values.size());
    if (!t.tied) {
      EXPECT_EQ(scattered.values, integrated.values);
    } else {
      for (std::size_t i = 0; i < integrated.values.size(); ++i)
        ASSERT_NEAR(scattered.values[i], integrated.values[i], 1e-12 * std::abs(integrated.values[i]) + 1e-9) << i;
    }
    // Too large for its budget: none, and the structure keeps integrating.
    auto refused = assembly_scatter(mesh, ce, dofs, materials, scattered, 1000);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
  }
  SolverMesh bad;
  append_body(bad, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}, {0, 1, 2, 3, 0, 2, 1, 3}, false);
  const DofMap dofs = numbering(bad);
  const CoupledElements ce = couple_elements(bad, dofs);
  const SparseMatrix k = build_pattern(bad, ce, dofs);
  auto r = assembly_scatter(bad, ce, dofs, kSteel, k, std::uint64_t{1} << 30);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().element, 1u);
}

TEST(Assembly, DegenerateElementIsReported) {
  SolverMesh mesh;
  append_body(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}, {0, 1, 2, 3, 0, 2, 1, 3}, false);
  const DofMap dofs = numbering(mesh);
  const CoupledElements c = couple_elements(mesh, dofs);
  SparseMatrix k = build_pattern(mesh, c, dofs);
  auto r = assemble_stiffness(mesh, c, dofs, kSteel, std::nullopt, k);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().element, 1u);
  std::vector<double> out(15, 0.0);
  const std::vector<std::uint64_t> list{0, 1};
  const std::vector<double> u(15, 0.0);
  auto f = element_forces(mesh, kSteel, std::nullopt, list, u, out);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().element, 1u);
}

TEST(RightHandSides, PrescribedDisplacementGivesMinusItsForces) {
  const SolverMesh mesh = single_tet();
  const std::vector<PrescribedValue> p{{0.01, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  const DofMap dofs = numbering(mesh, p);
  const auto u0 = dof_constants(dofs, 0, 12);
  const auto list = elements_with_constants(mesh, u0);
  EXPECT_EQ(list, std::vector<std::uint64_t>{0});
  std::vector<double> f0(12, 0.0);
  ASSERT_TRUE(element_forces(mesh, kSteel, std::nullopt, list, u0, f0));
  std::vector<double> ke(144);
  ASSERT_TRUE(element_stiffness(false, element_node_coords(mesh, 0).points.data(), 4, kSteel[0], ke));
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(f0[i], ke[i * 12] * 0.01, 1e-9);
  const std::vector<std::vector<double>> loads{std::vector<double>(12, 0.0), std::vector<double>(12, 1.0)};
  const auto rhs = reduced_loads(loads, f0, dofs);
  ASSERT_EQ(rhs.size(), 2u);
  ASSERT_EQ(rhs[0].size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_DOUBLE_EQ(rhs[0][i], -f0[3 + i]);
    EXPECT_DOUBLE_EQ(rhs[1][i], 1.0 - f0[3 + i]);
  }
  // Nothing prescribed away from zero: no element carries a constant and the rhs is T^T F.
  const DofMap zero = numbering(mesh, std::vector<PrescribedValue>{{0, 0, 0}});
  EXPECT_TRUE(elements_with_constants(mesh, dof_constants(zero, 0, 12)).empty());
}

}  // namespace
}  // namespace vx::quorlax
