/*
 * Checks how nodal degrees of freedom are sorted into free equations, prescribed values and slaves
 * of linear relations, and how each one is expanded back into equations plus a constant. Degree of
 * freedom d is component d % 3 of node d / 3. Numbering takes the used-node flags, the prescribed
 * values and the constraints together, and the expansion helpers then read the resulting map. An
 * entry's index is an equation number when it is free, but a position in the relations when it is
 * a slave.
 */
#include "quorlax/solver/dof.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vx::quorlax {
namespace {

// Flags every node as used, so that none is treated as an orphan.
std::vector<std::uint8_t> all_used(std::uint32_t n) { return std::vector<std::uint8_t>(n, 1); }

// Stands for ax u_x + ay u_y + az u_z = rhs + sum of terms, with the terms on the right-hand side.
NodeConstraint constraint(std::uint32_t node, double ax, double ay, double az, double rhs = 0.0,
                          std::vector<ConstraintTerm> terms = {}) {
  return NodeConstraint{std::move(terms), ax, ay, az, rhs, node};
}

TEST(NumberDofs, AllFreeNumbersInDofOrder) {
  auto m = number_dofs(all_used(3), 3, {}, {});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->equation_count, 9u);
  for (std::uint64_t d = 0; d < 9; ++d) {
    EXPECT_EQ(m->entries[d].kind, DofKind::Free);
    EXPECT_EQ(m->entries[d].index, d);
  }
}

TEST(NumberDofs, OrphanNodesArePrescribedToZero) {
  std::vector<std::uint8_t> used{1, 0, 1};
  const std::vector<PrescribedValue> p{{5.0, 1, 0}, {2.0, 2, 1}, {1.0, 7, 0}};  // the last is out of range
  auto m = number_dofs(used, 3, p, {});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->orphan_nodes, 1u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m->entries[3 + k].kind, DofKind::Prescribed);
    // The 5.0 asked for on this node is dropped in favour of zero, and that does not count as a
    // conflict.
    EXPECT_EQ(m->entries[3 + k].value, 0.0);
  }
  EXPECT_EQ(m->entries[7].kind, DofKind::Prescribed);
  EXPECT_EQ(m->entries[7].value, 2.0);
  // Nine degrees of freedom less three of the orphan and one held leave five.
  EXPECT_EQ(m->equation_count, 5u);
  EXPECT_EQ(m->entries[6].index, 3u);  // equations close up behind the orphan
  EXPECT_EQ(m->entries[8].index, 4u);
  EXPECT_EQ(m->conflicting_values, 0u);
}

TEST(NumberDofs, ConflictingValuesCountedLastWins) {
  struct Case {
    double first, second;
    std::uint64_t conflicts;
  };
  // A difference of 1e-13 is taken as the same value and not counted, yet the later one is still
  // stored.
  for (const Case& c : {Case{1.0, 1.0 + 1e-13, 0}, Case{1.0, 1.1, 1}}) {
    const std::vector<PrescribedValue> p{{c.first, 0, 2}, {c.second, 0, 2}};
    auto m = number_dofs(all_used(1), 1, p, {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->conflicting_values, c.conflicts);
    EXPECT_EQ(m->entries[2].value, c.second);
  }
}

TEST(NumberDofs, SlaveChoice) {
  struct Case {
    double ax, ay, az;
    int slave;
  };
  // Equal magnitudes go to the later component whatever their sign, and 1e-11 beside 1 is treated
  // as zero.
  for (const Case& c : {Case{1, 1e-11, 0, 0}, Case{1, 1, 0, 1}, Case{2, -2, 2, 2}}) {
    auto m = number_dofs(all_used(2), 2, {}, std::vector{constraint(0, c.ax, c.ay, c.az)});
    ASSERT_TRUE(m);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m->entries[k].kind == DofKind::Slave, k == c.slave) << k;
    EXPECT_EQ(m->equation_count, 5u);
  }
  // (1, 1e-11, 0) cleans up to x alone: the relation has no term.
  auto m = number_dofs(all_used(1), 1, {}, std::vector{constraint(0, 1, 1e-11, 0, 0.5)});
  ASSERT_TRUE(m);
  ASSERT_EQ(m->relations.size(), 1u);
  EXPECT_TRUE(m->relations[0].terms.empty());
  EXPECT_EQ(m->relations[0].constant, 0.5);
}

TEST(NumberDofs, SubstitutesEarlierSlavesOfTheSameNode) {
  // x + y = 0 makes y the slave (y = -x); then y + z = 1 substitutes y and solves for z = 1 + x.
  const std::vector<NodeConstraint> c{constraint(0, 1, 1, 0), constraint(0, 0, 1, 1, 1.0),
                                      constraint(0, 1, 0, 0), constraint(0, 1, 1, 1)};
  auto m = number_dofs(all_used(1), 1, {}, c);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->entries[1].kind, DofKind::Slave);
  EXPECT_EQ(m->entries[2].kind, DofKind::Slave);
  // The third makes x a slave of nothing (x = 0), the fourth finds no eligible component.
  EXPECT_EQ(m->entries[0].kind, DofKind::Slave);
  // By the fourth constraint x, y and z are all slaves already, so it is skipped rather than
  // reported as an error.
  EXPECT_EQ(m->skipped_constraints, 1u);
  EXPECT_EQ(m->equation_count, 0u);
  // No equation is left, so the values come from the relation constants alone: x = 0, y = -x = 0,
  // z = 1 + x = 1.
  const std::vector<double> x;
  EXPECT_DOUBLE_EQ(dof_value(*m, 0, x), 0.0);
  EXPECT_DOUBLE_EQ(dof_value(*m, 1, x), 0.0);
  EXPECT_DOUBLE_EQ(dof_value(*m, 2, x), 1.0);
}

TEST(NumberDofs, SkipsConstraintsOnHeldOrMissingNodes) {
  const std::vector<PrescribedValue> p{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  // Node 0 has all three components held, and node 5 does not exist in a two-node model.
  const std::vector<NodeConstraint> c{constraint(0, 0, 0, 1), constraint(5, 1, 0, 0)};
  auto m = number_dofs(all_used(2), 2, p, c);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->skipped_constraints, 2u);
  EXPECT_TRUE(m->relations.empty());
}

TEST(NumberDofs, ChainsResolveToFreeEquationsWithConstantsFolded) {
  // u_x(0) = 2 u_x(1) + 1, u_x(1) = u_x(2) - u_y(3) + 3 with u_y(3) held at 0.5, and a term that cancels.
  const std::vector<PrescribedValue> p{{0.5, 3, 1}};
  const std::vector<NodeConstraint> c{
      constraint(0, 1, 0, 0, 1.0, {{1, 0, 2.0}, {2, 1, 1.0}}),
      constraint(1, 1, 0, 0, 3.0, {{2, 0, 1.0}, {3, 1, -1.0}, {2, 1, -0.5}}),
  };
  auto m = number_dofs(all_used(4), 4, p, c);
  ASSERT_TRUE(m);
  // The terms in u_y(2) cancel, 2 * -0.5 + 1 = 0, and must vanish instead of staying with a zero
  // coefficient.
  const Relation& r0 = m->relations[m->entries[0].index];
  // u_x(0) = 1 + 2 (u_x(2) - 0.5 + 3 - 0.5 u_y(2)) + u_y(2) = 6 + 2 u_x(2)
  ASSERT_EQ(r0.terms.size(), 1u);
  EXPECT_EQ(r0.terms[0].equation, m->entries[6].index);
  EXPECT_DOUBLE_EQ(r0.terms[0].coefficient, 2.0);
  EXPECT_DOUBLE_EQ(r0.constant, 6.0);
  // Dependencies come before dependants.
  EXPECT_LT(m->entries[3].index, m->entries[0].index);
  EXPECT_EQ(m->relations.size(), 2u);
}

TEST(NumberDofs, CycleFailsAtTheNodeWhereItCloses) {
  // Node 1 depends on node 4, which depends on node 1 again, so neither can be expressed in free
  // equations.
  const std::vector<NodeConstraint> c{constraint(1, 1, 0, 0, 0, {{4, 0, 1.0}}),
                                      constraint(4, 1, 0, 0, 0, {{1, 0, 2.0}})};
  auto m = number_dofs(all_used(5), 5, {}, c);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().node, 1u);
}

TEST(DofExpansion, FreePrescribedAndSlave) {
  const std::vector<PrescribedValue> p{{0.25, 0, 0}};
  // 2 u_y(1) = 1 + 4 u_z(0): dividing by the slave's own coefficient gives u_y(1) = 0.5 + 2
  // u_z(0).
  const std::vector<NodeConstraint> c{constraint(1, 0, 2, 0, 1.0, {{0, 2, 4.0}})};
  auto m = number_dofs(all_used(2), 2, p, c);
  ASSERT_TRUE(m);
  const auto f = dof_expansion(*m, 1);
  ASSERT_EQ(f.terms().size(), 1u);
  // u_x(0) is held and takes no number, so u_y(0) gets equation 0.
  EXPECT_EQ(f.terms()[0].equation, 0u);
  EXPECT_EQ(f.terms()[0].coefficient, 1.0);
  const auto h = dof_expansion(*m, 0);
  EXPECT_TRUE(h.terms().empty());
  EXPECT_EQ(h.constant(), 0.25);
  const auto s = dof_expansion(*m, 4);
  ASSERT_EQ(s.terms().size(), 1u);
  EXPECT_EQ(s.terms()[0].equation, 1u);  // u_z(0)
  EXPECT_DOUBLE_EQ(s.terms()[0].coefficient, 2.0);
  EXPECT_DOUBLE_EQ(s.constant(), 0.5);
  // Free entries have constant 0; the held one gives its value and the slave its offset.
  const auto k = dof_constants(*m, 0, 6);
  EXPECT_EQ(k, (std::vector<double>{0.25, 0, 0, 0, 0.5, 0}));
  const std::vector<std::uint32_t> nodes{1, 0};
  // The order follows the node list. Node 1 gives x and z as equations 2 and 3, its slave y being
  // left out; node 0 gives 0 and 1.
  EXPECT_EQ(node_free_equations(*m, nodes), (std::vector<std::uint64_t>{2, 3, 0, 1}));
}

}  // namespace
}  // namespace vx::quorlax
