/*
 * Checks the integration of facing triangle meshes, the pairing of slave nodes with master nodes,
 * and the constraints made from those pairs. Flat squares or hand-written triangles are integrated
 * into per-node areas and mortar rows; pairing turns these into weights, gaps and normals, and the
 * last step turns the pairs into linear relations. Both sides of a contact index into one shared
 * coordinate array, so it must hold the nodes of both before either call.
 */
#include "quorlax/solver/contact.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace vx::quorlax {
namespace {

// A square [0, s] x [0, s] at height z split into n x n cells of two triangles, facing up or down,
// its nodes appended to coords.
std::vector<FaceTriangle> square(std::vector<Vec3>& coords, int n, double s, double z, bool up, double shift = 0) {
  // Node ids start where coords ended, so squares built into the same array never share nodes,
  // even where they coincide.
  const auto base = static_cast<std::uint32_t>(coords.size());
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) coords.push_back({shift + s * i / n, shift + s * j / n, z});
  std::vector<FaceTriangle> out;
  // Row by row numbering: with n = 2, id(1, 2) is base + 2 * 3 + 1 = base + 7.
  auto id = [&](int i, int j) { return base + static_cast<std::uint32_t>(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      std::array<std::uint32_t, 3> t1{id(i, j), id(i + 1, j), id(i + 1, j + 1)};
      std::array<std::uint32_t, 3> t2{id(i, j), id(i + 1, j + 1), id(i, j + 1)};
      // Both triangles run counterclockwise seen from +z; swapping two corners reverses the normal
      // to -z.
      if (!up) {
        std::swap(t1[1], t1[2]);
        std::swap(t2[1], t2[2]);
      }
      out.push_back({{t1[0], t1[1], t1[2], 0, 0, 0}, 0});
      out.push_back({{t2[0], t2[1], t2[2], 0, 0, 0}, 0});
    }
  return out;
}

TEST(Mortar, SlaveTriangleOnALargerMaster) {
  std::vector<Vec3> coords;
  // The master spans -3 to 7 in x and y, so the slave square from 0 to 2 lies wholly inside it.
  const auto master = square(coords, 1, 10, 0, true, -3);
  const auto slave = square(coords, 1, 2, 0, false);
  const MortarSums s = integrate_contact_faces(coords, master, std::span(slave).first(1), 0.1);
  // A 3-node slave triangle of area 2: D = A / 3 per node, fully paired, mortar rows summing to D.
  for (std::uint32_t node : {slave[0].nodes[0], slave[0].nodes[1], slave[0].nodes[2]}) {
    EXPECT_NEAR(s.full_area.at(node), 2.0 / 3, 1e-12);
    EXPECT_NEAR(s.contact_area.at(node), 2.0 / 3, 1e-12);
    double row = 0.0;
    for (const auto& [m, v] : s.mortar.at(node)) row += v;
    EXPECT_NEAR(row, 2.0 / 3, 1e-12);
    // The summed normal points along +z, against the slave's own downward facing.
    EXPECT_NEAR(s.normal_sum.at(node)[2], 2.0 / 3, 1e-12);
  }
  // All four corners are listed, although the slave triangle lies on one side of the master's
  // diagonal and overlaps just one master triangle.
  EXPECT_EQ(s.master_nodes.size(), 4u);
  // Faces looking the same way accumulate nothing.
  const auto same = square(coords, 1, 2, 0, true);
  EXPECT_TRUE(integrate_contact_faces(coords, master, same, 0.1).contact_area.empty());
}

TEST(Mortar, QuadraticSlaveBasis) {
  std::vector<Vec3> coords{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<Vec3> m{{-5, -5, 0}, {15, -5, 0}, {-5, 15, 0}};
  coords.insert(coords.end(), m.begin(), m.end());
  // Corners 0, 2, 1 turn clockwise seen from above, so the face looks down. The mid nodes follow
  // edge by edge: 5 between 0 and 2, 4 between 2 and 1, 3 between 1 and 0.
  const std::vector<FaceTriangle> slave{{{0, 2, 1, 5, 4, 3}, 1}};
  const std::vector<FaceTriangle> master{{{6, 7, 8, 0, 0, 0}, 0}};
  const MortarSums s = integrate_contact_faces(coords, master, slave, 0.1);
  // Plain quadratic shape functions integrate to zero at corners. Here a fifth of each adjacent
  // mid function is moved to the corner: 2/3 * 1/5 = 2/15 of the area, leaving a mid node 1/3 *
  // 3/5 = 1/5. The six shares add up to the area of 2.
  for (std::uint32_t c : {0u, 1u, 2u}) EXPECT_NEAR(s.full_area.at(c), 2 * 2.0 / 15, 1e-12);
  for (std::uint32_t c : {3u, 4u, 5u}) EXPECT_NEAR(s.full_area.at(c), 2.0 / 5, 1e-12);
  EXPECT_EQ(s.mid_edges.at(5), (std::pair<std::uint32_t, std::uint32_t>{0, 2}));
  const ContactPairing p = pair_contact(coords, master, slave, 0.1);
  ASSERT_EQ(p.paired, 6u);
  for (const ContactNode& n : p.nodes) {
    double sum = 0.0;
    for (const NodeWeight& w : n.master) sum += w.weight;
    EXPECT_NEAR(sum, 1.0, 1e-12) << n.node;
    if (n.node >= 3) {
      // The 0.6 is what a mid node keeps after giving a fifth to each of its two corners.
      EXPECT_EQ(n.slave, (std::vector<NodeWeight>{{n.node, 0.6}}));
    } else {
      ASSERT_EQ(n.slave.size(), 3u);
      EXPECT_EQ(n.slave[0], (NodeWeight{n.node, 1.0}));
    }
  }
}

TEST(Pairing, CoincidentFacesBondEveryNode) {
  std::vector<Vec3> coords;
  const auto master = square(coords, 3, 6, 0, true);
  const auto slave = square(coords, 5, 6, 0, false);
  const ContactPairing p = pair_contact(coords, master, slave, 0.5);
  EXPECT_EQ(p.paired, 36u);
  EXPECT_EQ(p.unpaired, 0u);
  double area = 0.0;
  for (const ContactNode& n : p.nodes) {
    double sum = 0.0;
    for (const NodeWeight& w : n.master) sum += w.weight;
    // Weights summing to one let a rigid translation of the master pass to the slave node
    // unchanged.
    EXPECT_NEAR(sum, 1.0, 1e-9);
    EXPECT_NEAR(n.gap, 0.0, 1e-12);
    EXPECT_NEAR(n.normal[2], 1.0, 1e-12);
    area += n.area;
  }
  EXPECT_NEAR(area, 36.0, 1e-9);
  const auto bonded = contact_constraints(p, ContactType::Bonded);
  // Relations come node by node in x, y, z order, so index 1 is the y relation of the first node.
  ASSERT_EQ(bonded.size(), 3 * 36u);
  EXPECT_EQ(bonded[1].a_y, 1.0);
  EXPECT_EQ(bonded[1].terms.size(), p.nodes[0].master.size());
  // Sliding along z: one term per master entry.
  const auto sliding = contact_constraints(p, ContactType::Sliding);
  ASSERT_EQ(sliding.size(), 36u);
  EXPECT_EQ(sliding[0].terms.size(), p.nodes[0].master.size());
  EXPECT_TRUE(contact_constraints(p, ContactType::Unilateral).empty());
}

TEST(Pairing, GapsSearchDistanceAndCoverage) {
  std::vector<Vec3> coords;
  const auto master = square(coords, 2, 4, 0, true);
  const auto slave = square(coords, 3, 4, 0.3, false);
  const ContactPairing near = pair_contact(coords, master, slave, 0.5);
  EXPECT_EQ(near.paired, 16u);
  for (const ContactNode& n : near.nodes) EXPECT_NEAR(n.gap, 0.3, 1e-12);
  // With a gap of 0.3, a search distance of 0.2 finds nothing.
  EXPECT_TRUE(pair_contact(coords, master, slave, 0.2).nodes.empty());
  // A slave face larger than its master: the nodes outside stay free and are counted.
  std::vector<Vec3> c2;
  const auto small = square(c2, 2, 4, 0, true, 1.0);
  const auto large = square(c2, 6, 6, 0, false);
  const ContactPairing part = pair_contact(c2, small, large, 0.5);
  EXPECT_GT(part.unpaired, 0u);
  EXPECT_GT(part.paired, 0u);
  EXPECT_EQ(part.paired + part.unpaired, 49u);
  // The same face on both sides: its nodes are masters and are skipped, not counted.
  const ContactPairing self = pair_contact(coords, master, master, 0.5);
  EXPECT_EQ(self.paired + self.unpaired, 0u);
}

TEST(Pairing, NormalConstraintClosesTheGap) {
  ContactNode n;
  n.normal = {0, 0, 1};
  n.gap = 0.25;
  n.node = 7;
  n.master = {{1, 0.5}, {2, 0.5}};
  // Written out: u_z(7) = 0.5 u_z(1) + 0.5 u_z(2) - 0.25, so the slave node moves against the
  // normal by the gap.
  const NodeConstraint c = normal_constraint(n, 0.25);
  EXPECT_EQ(c.rhs, -0.25);
  ASSERT_EQ(c.terms.size(), 2u);
  EXPECT_EQ(c.terms[0], (ConstraintTerm{1, 2, 0.5}));
}

}  // namespace
}  // namespace vx::quorlax
