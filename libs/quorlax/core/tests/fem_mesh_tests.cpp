/*
 * Checks the mesh queries, the invariant check and two geometry helpers against small hand-built
 * cases. Most mesh tests start from two_tets, a linear mesh of five nodes, and alter their own
 * copy, so no state passes between tests. Expected node lists are exact, which pins order and
 * uniqueness as well as content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorlax/core/fem_mesh.hpp"

namespace vx::quorlax {
namespace {

using Nodes = std::vector<std::uint32_t>;

// Two tetrahedra sharing the face 1-2-3; boundary triangles on faces 7 and 8 share the edge 1-2.
FemMesh two_tets() {
  FemMesh m;
  m.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  // Both elements are listed with positive orientation: the edge determinants from their first
  // corners are 1 and 2. Swapping two nodes would flip the sign and break the mesh_fault
  // expectation.
  m.elements = {0, 1, 2, 3, 1, 4, 2, 3};
  m.boundary_triangles = {{0, 2, 1, 0, 0, 0, 7}, {1, 2, 4, 0, 0, 0, 8}, {0, 1, 3, 0, 0, 0, 7}};
  m.boundary_edges = {{1, 2, 0, 3}, {2, 4, 0, 3}, {0, 3, 0, 5}};
  return m;
}

TEST(FemMesh, LinearNodeSetsHoldCornersOnlyOnceEach) {
  const FemMesh m = two_tets();
  EXPECT_EQ(m.element_count(), 2u);
  EXPECT_EQ(Nodes(m.element(1).begin(), m.element(1).end()), (Nodes{1, 4, 2, 3}));
  EXPECT_TRUE(m.element(2).empty());
  // The largest index plus one wraps to 0, so a bound test written as (e + 1) * 4 <= size would
  // wrongly accept it.
  EXPECT_TRUE(m.element(std::numeric_limits<std::size_t>::max()).empty());
  // The zero midside slots never show up as node 0 of face 8.
  EXPECT_EQ(m.face_nodes(7), (Nodes{0, 1, 2, 3}));
  EXPECT_EQ(m.face_nodes(8), (Nodes{1, 2, 4}));
  EXPECT_EQ(m.face_nodes(9), Nodes{});
  // Node 2 ends both segments of edge 3, 1-2 and 2-4, yet is listed once.
  EXPECT_EQ(m.edge_nodes(3), (Nodes{1, 2, 4}));
  EXPECT_EQ(m.edge_nodes(5), (Nodes{0, 3}));
  EXPECT_EQ(mesh_fault(m), std::nullopt);
}

TEST(FemMesh, QuadraticNodeSetsAddMidsideNodes) {
  FemMesh m;
  m.quadratic = true;
  m.nodes.resize(10);
  m.elements = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Midside nodes 4, 5 and 6 belong to the element's edges 0-1, 1-2 and 0-2, matching the slots
  // mid01, mid12 and mid20.
  m.boundary_triangles = {{0, 1, 2, 4, 5, 6, 0}};
  m.boundary_edges = {{0, 1, 4, 2}};
  EXPECT_EQ(m.element_count(), 1u);
  EXPECT_EQ(m.element(0).size(), 10u);
  EXPECT_EQ(m.face_nodes(0), (Nodes{0, 1, 2, 4, 5, 6}));
  EXPECT_EQ(m.edge_nodes(2), (Nodes{0, 1, 4}));
  EXPECT_EQ(mesh_fault(m), std::nullopt);
}

TEST(FemMesh, VertexNodesAreTheNearestCornersWithTheLowerIndexOnTies) {
  FemMesh m = two_tets();
  m.nodes.push_back({0.1, 0.1, 0.1});  // node 5: near node 0 but on no boundary triangle
  const std::vector<Point> points{{0.05, 0.05, 0.05}, {0.6, 0.6, 0}, {1, 1, 1.2}};
  m.assign_vertex_nodes(points);
  // (0.6, 0.6, 0) is as far from node 1 as from node 2: the lower one wins.
  EXPECT_EQ(m.vertex_nodes, (Nodes{0, 1, 4}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Node 0 is the first corner of the first triangle, so a search that kept its first candidate
  // would stay on NaN. Nodes 1, 2 and 3 are all at distance 1 from the origin, and the lowest wins
  // although node 2 is met before node 1.
  m.nodes[0] = {nan, 0, 0};
  m.assign_vertex_nodes(std::vector<Point>{{0, 0, 0}});
  EXPECT_EQ(m.vertex_nodes, (Nodes{1}));  // a NaN distance loses against any number

  FemMesh bare;
  bare.nodes = {{0, 0, 0}};
  bare.assign_vertex_nodes(points);
  EXPECT_EQ(bare.vertex_nodes, (Nodes{kNone, kNone, kNone}));
}

TEST(FemMesh, FaultsNameTheBrokenInvariant) {
  struct Case {
    const char* what;
    void (*breaks)(FemMesh&);
    const char* en;
  };
  // Each case breaks one thing and expects its position in the message: elements[5] is the second
  // slot of element 1, as 5 / 4 = 1. In the last case kNone is a valid entry, so the fault is at
  // vertex 1.
  const Case cases[] = {
      {"ragged elements", [](FemMesh& m) { m.elements.pop_back(); }, "not a multiple of 4"},
      {"element node", [](FemMesh& m) { m.elements[5] = 5; }, "element 1 names node 5 of 5"},
      {"triangle corner", [](FemMesh& m) { m.boundary_triangles[2].corner2 = 9; }, "boundary triangle 2"},
      {"midside when quadratic",
       [](FemMesh& m) {
         m.quadratic = true;
         // Ten entries make exactly one quadratic element, so the length is not what gets
         // reported.
         m.elements.resize(10);
       },
       "boundary triangle 0"},
      {"segment end", [](FemMesh& m) { m.boundary_edges[1].end1 = 5; }, "edge segment 1"},
      {"vertex node", [](FemMesh& m) { m.vertex_nodes = {kNone, 6}; }, "vertex 1"},
  };
  for (const Case& c : cases) {
    FemMesh m = two_tets();
    c.breaks(m);
    if (m.quadratic) {
      m.boundary_triangles = {{0, 1, 2, 3, 4, 5, 0}};  // midside 5 is past the 5 nodes
      // With all element nodes at 0, every element index is in range, leaving the triangle's
      // midside node as the fault to find.
      for (auto& v : m.elements) v = 0;
    }
    const auto f = mesh_fault(m);
    ASSERT_TRUE(f.has_value()) << c.what;
    EXPECT_NE(f->en.find(c.en), std::string::npos) << c.what << ": " << f->en;
    EXPECT_EQ(f->fr.rfind("maillage incoherent", 0), 0u) << c.what;
  }
}

TEST(BrepVertexPoints, MergesEndsWithinTheModelTolerance) {
  // The points span 60 by 80, hence the diagonal of 100 and a tolerance of 1e-5. The interior
  // point (50, 0, 0) is no polyline end and must not appear in the result.
  const double tiny = 1e-7 * 100 * 0.5;  // half the tolerance of a box of diagonal 100
  const std::vector<std::vector<Point>> lines{
      {{0, 0, 0}, {50, 0, 0}, {0, 0, 0}},   // closed: one point
      {},                                   // no point: nothing
      {{tiny, 0, 0}, {60, 80, 0}},          // starts at the first vertex
      {{60, 80, 0}},                        // a single point already seen
      {{60, 80, 3 * tiny}, {5, 5, 5}},      // 1.5 tolerances away: a new point
  };
  EXPECT_EQ(brep_vertex_points(lines),
            (std::vector<Point>{{0, 0, 0}, {60, 80, 0}, {60, 80, 3 * tiny}, {5, 5, 5}}));
  EXPECT_TRUE(brep_vertex_points({}).empty());
}

TEST(ClosestTriangleParams, AnswersEachRegion) {
  const Point a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
  struct Case {
    Point p;
    double v, w;
  };
  // The cases cover the corners, the three sides and the inside. For (2, 2, 0) the nearest point
  // is (1, 1, 0), halfway along bc, so v = w = 0.5; in the last case the height 4 drops out and
  // (2/3) / 2 gives 1/3.
  const Case cases[] = {
      {{0, 0, 0}, 0, 0},          {{-1, -1, 3}, 0, 0},  {{3, 0, 1}, 1, 0},    {{0, 5, 0}, 0, 1},
      {{1, -2, 0}, 0.5, 0},       {{-1, 1, 0}, 0, 0.5}, {{2, 2, 0}, 0.5, 0.5}, {{2.0 / 3, 2.0 / 3, 4}, 1.0 / 3, 1.0 / 3},
  };
  for (const Case& k : cases) {
    const auto r = closest_triangle_params(k.p, a, b, c);
    EXPECT_NEAR(r[0], k.v, 1e-12) << k.p[0] << " " << k.p[1];
    EXPECT_NEAR(r[1], k.w, 1e-12) << k.p[0] << " " << k.p[1];
  }
}

}  // namespace
}  // namespace vx::quorlax
