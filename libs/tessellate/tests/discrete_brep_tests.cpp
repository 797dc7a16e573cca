/*
 * Checks how a flat stream of doubles is read into faces and edges, and how a real box comes out
 * of the kernel. The stream tests build small inputs by hand, most from one shared triangle face,
 * and compare either the parsed result or the exact fault with its position. Because positions are
 * asserted, changing the shared face's layout shifts the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessellate/discrete_brep.hpp"

namespace vx::tessellate {
namespace {

using Kind = StreamFault::Kind;
const double kNan = std::numeric_limits<double>::quiet_NaN();

// One face of three nodes and one triangle, with `tail` appended after the triangle, then no edge.
std::vector<double> one_face(std::vector<double> header, std::vector<double> tail = {}) {
  // The stream starts with the face count at position 0, followed by the header at 1 to 4: nodes,
  // triangles, polylines and the parameter flag. Without a parameter block the coordinates fill 5
  // to 13, the triangle 14 to 16, and the tail starts at 17. The closing 0 is the edge count.
  std::vector<double> s{1};
  s.insert(s.end(), header.begin(), header.end());
  s.insert(s.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
  // Only a flag of exactly 1 adds the block, 2 numbers per node for u, v and then 4 per node for
  // normal and curvature.
  if (header.size() == 4 && header[3] == 1) {
    s.insert(s.end(), {0, 0, 1, 0, 0, 1});                          // u, v
    s.insert(s.end(), {0, 0, 1, 0.5, 0, 0, 1, 0.5, 0, 0, 1, 0.5});  // normal, curvature
  }
  s.insert(s.end(), {0, 1, 2});
  s.insert(s.end(), tail.begin(), tail.end());
  s.push_back(0);
  return s;
}

TEST(ReadDiscreteBrep, ReadsFacesPolylinesAndEdges) {
  // The smallest valid stream: no faces, no edges.
  EXPECT_EQ(read_discrete_brep(std::vector<double>{0, 0}), DiscreteBrep{});

  const auto plain = read_discrete_brep(one_face({3, 1, 0, 0}));
  ASSERT_TRUE(plain.has_value());
  ASSERT_EQ(plain->faces.size(), 1u);
  EXPECT_EQ(plain->faces[0].nodes[1], (std::array<double, 3>{1, 0, 0}));
  EXPECT_EQ(plain->faces[0].triangles[0], (std::array<std::uint32_t, 3>{0, 1, 2}));
  EXPECT_TRUE(plain->faces[0].uvs.empty());
  EXPECT_TRUE(plain->faces[0].normals.empty());
  EXPECT_TRUE(plain->faces[0].curvatures.empty());

  const auto with_uv = read_discrete_brep(one_face({3, 1, 0, 1}));
  ASSERT_TRUE(with_uv.has_value());
  EXPECT_EQ(with_uv->faces[0].uvs[1], (std::array<double, 2>{1, 0}));
  EXPECT_EQ(with_uv->faces[0].normals[2], (std::array<double, 3>{0, 0, 1}));
  EXPECT_EQ(with_uv->faces[0].curvatures, (std::vector<double>{0.5, 0.5, 0.5}));

  // p other than 1 means no parameter block: the same stream as the plain face reads.
  EXPECT_EQ(read_discrete_brep(one_face({3, 1, 0, 2})), plain);

  // Polylines: edge -1 and NaN dropped after being read, 2.7 truncated; two edges with their flags.
  std::vector<double> lines = one_face({3, 1, 4, 0}, {-1, 2, 0, 1, kNan, 1, 2, 2.7, 2, 1, 2, 5, 3, 2, 0, 1});
  // Removes the closing edge count of 0 so that a count of 2 can take its place. Each edge then
  // takes 7 numbers: flag, start and end. The second flag, 0.5, still reads as degenerate, whereas
  // a fractional face flag is refused in the next test.
  lines.pop_back();
  lines.insert(lines.end(), {2, 0, 1, 2, 3, 4, 5, 6, 0.5, 0, 0, 0, 0, 0, 0});
  const auto read = read_discrete_brep(lines);
  ASSERT_TRUE(read.has_value()) << read.error().text().en;
  ASSERT_EQ(read->faces[0].edge_polylines.size(), 2u);
  EXPECT_EQ(read->faces[0].edge_polylines[0], (EdgePolyline{2, {1, 2}}));
  EXPECT_EQ(read->faces[0].edge_polylines[1], (EdgePolyline{5, {2, 0, 1}}));
  ASSERT_EQ(read->edges.size(), 2u);
  EXPECT_FALSE(read->edges[0].degenerate);
  EXPECT_EQ(read->edges[0].start, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(read->edges[0].end, (std::array<double, 3>{4, 5, 6}));
  EXPECT_TRUE(read->edges[1].degenerate);

  // A face without triangulation is four zeros.
  const auto bare = read_discrete_brep(std::vector<double>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->faces.size(), 2u);
}

TEST(ReadDiscreteBrep, RefusesBadStreamsWithTheirPosition) {
  // A stream with the one fault expected for it; the label shows up in failure messages.
  struct Case {
    const char* what;
    std::vector<double> stream;
    StreamFault fault;
  };
  std::vector<double> trailing = one_face({3, 1, 0, 0});
  trailing.push_back(0);
  std::vector<double> truncated = one_face({3, 1, 0, 0});
  // Cuts 18 numbers to 15, leaving one of the triangle's three corners. The fault therefore names
  // the triangle count at position 2, not the place where the data stops.
  truncated.resize(truncated.size() - 3);
  const Case cases[] = {
      {"empty", {}, {Kind::EndsEarly, 0}},
      {"count 2.5", {2.5, 0}, {Kind::NotWhole, 0}},
      {"count -1", {-1, 0}, {Kind::NotWhole, 0}},
      {"NaN count", {kNan, 0}, {Kind::NotWhole, 0}},
      {"NaN node count", {1, kNan, 0, 0, 0, 0}, {Kind::NotWhole, 1}},
      {"fractional flag", {1, 0, 0, 0, 0.5, 0}, {Kind::NotWhole, 4}},
      {"one number after the last edge", trailing, {Kind::TrailingValues, trailing.size() - 1}},
      {"ends inside the triangles", truncated, {Kind::CountTooLarge, 2}},
      {"edge list ends early", {0, 1, 0, 0, 0}, {Kind::CountTooLarge, 1}},
      // Counts far beyond the stream are refused before anything is reserved for them.
      {"huge face count", {1e300, 0}, {Kind::CountTooLarge, 0}},
      {"huge node count", {1, 1e18, 0, 0, 0, 0}, {Kind::CountTooLarge, 1}},
      {"huge triangle count", {1, 0, 4e9, 0, 0, 0}, {Kind::CountTooLarge, 2}},
      {"huge polyline count", {1, 0, 0, 1e15, 0, 0}, {Kind::CountTooLarge, 3}},
      {"huge polyline length", {1, 0, 0, 1, 0, 0, 1e12, 0}, {Kind::CountTooLarge, 6}},
      {"huge edge count", {0, 1e19}, {Kind::CountTooLarge, 1}},
  };
  for (const Case& c : cases) {
    const auto read = read_discrete_brep(c.stream);
    // Must stop the test on an accepted stream, since the next line reads the error.
    ASSERT_FALSE(read.has_value()) << c.what;
    EXPECT_EQ(read.error(), c.fault) << c.what << ": " << read.error().text().en;
  }
  std::vector<double> bad_node = one_face({3, 1, 0, 0});
  bad_node[16] = 3;  // the triangle's last corner, equal to the node count
  const auto node_read = read_discrete_brep(bad_node);
  ASSERT_FALSE(node_read.has_value());
  EXPECT_EQ(node_read.error(), (StreamFault{Kind::NodeOutOfRange, 16}));
  // The tail is one polyline from position 17: edge 0, length 2, nodes 0 and 3. Valid nodes are 0
  // to 2, so the fault points at position 20.
  const auto chain_read = read_discrete_brep(one_face({3, 1, 1, 0}, {0, 2, 0, 3}));
  ASSERT_FALSE(chain_read.has_value());
  EXPECT_EQ(chain_read.error(), (StreamFault{Kind::NodeOutOfRange, 20}));
}

TEST(ReadDiscreteBrep, FaultTextsInBothLanguages) {
  const StreamFault fault{Kind::TrailingValues, 12};
  // The wording is compared exactly, including the French text without accents.
  EXPECT_EQ(fault.text().en, "the discrete B-rep stream goes on after the last edge (position 12)");
  EXPECT_EQ(fault.text().fr, "le flux B-rep discret continue apres la derniere arete (position 12)");
}

// A box has 6 faces and 12 edges, with 4 edges around each face, so these counts don't depend on
// how finely it is meshed.
TEST(DiscreteBrep, BoxFromTheKernel) {
  const kernel::bridge::ShapeHandle box = kernel::bridge::make_box({0, 0, 0}, {10, 20, 30});
  const auto brep = discrete_brep(box, 0.5, 0.5);
  ASSERT_TRUE(brep.has_value());
  ASSERT_EQ(brep->faces.size(), 6u);
  ASSERT_EQ(brep->edges.size(), 12u);
  for (const DiscreteFace& face : brep->faces) {
    ASSERT_FALSE(face.triangles.empty());
    ASSERT_EQ(face.uvs.size(), face.nodes.size());
    ASSERT_EQ(face.normals.size(), face.nodes.size());
    EXPECT_EQ(face.edge_polylines.size(), 4u);
    // Polylines refer to edges by index, so each must stay below the 12 edges read.
    for (const EdgePolyline& line : face.edge_polylines) EXPECT_LT(line.edge, brep->edges.size());
    // Normals point out of the box: away from its centre.
    const auto& p = face.nodes[0];
    const auto& n = face.normals[0];
    // Dot product of the normal with the vector from the centre (5, 10, 15) to the node. On the
    // side x = 10 with normal (1, 0, 0) it is 5; an inward normal would give -5.
    EXPECT_GT((p[0] - 5) * n[0] + (p[1] - 10) * n[1] + (p[2] - 15) * n[2], 0.0);
  }
  for (const DiscreteEdge& edge : brep->edges) EXPECT_FALSE(edge.degenerate);
}

}  // namespace
}  // namespace vx::tessellate
