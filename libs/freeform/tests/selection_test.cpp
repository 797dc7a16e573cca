/*
 * Checks the selection helpers on small cages whose vertex and face numbers are known, so the
 * expected results can be written as literal lists. Most comparisons are exact, which makes the
 * order of a result part of what is tested. The cages are built inside each test, and the tests
 * share no state.
 */
#include "freeform/selection.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace vx::freeform {
namespace {

TEST(Selection, BodiesInversionsAndBorders) {
  Cage two = test::cube();
  append_cage(two, test::cube(5, 6));
  EXPECT_EQ(connected_cage_faces(two, 8), (std::vector<std::uint32_t>{6, 7, 8, 9, 10, 11}));
  EXPECT_TRUE(connected_cage_faces(two, 12).empty());
  // Faces touching at one vertex only are different bodies.
  Cage touching = test::grid(2, 2);
  touching.faces = {touching.faces[0], touching.faces[3]};
  EXPECT_EQ(connected_cage_faces(touching, 0), (std::vector<std::uint32_t>{0}));

  const Cage c = test::cube();
  EXPECT_TRUE(invert_face_selection(c, std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}).empty());
  EXPECT_EQ(invert_face_selection(c, {}), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  Cage loose = c;
  // Vertex 8 belongs to no face, and the inversion below leaves it out.
  loose.vertices.push_back({9, 9, 9});
  EXPECT_EQ(invert_vertex_selection(loose, {}), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(invert_vertex_selection(loose, std::vector<std::uint32_t>{0, 7}),
            (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  // The pair (2, 0) matches edge 0-2 in either direction, while (0, 7) is a diagonal and removes
  // nothing: 12 - 1 = 11 remain.
  const auto rest = invert_edge_selection(c, std::vector<VertexPair>{{2, 0}, {0, 7}});
  EXPECT_EQ(rest.size(), 11u);
  EXPECT_EQ(rest.front(), (EdgeKey{2, 3}));

  Cage q;
  q.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  q.faces = {{0, 1, 2, 3}};
  EXPECT_EQ(select_boundary_edges(q).size(), 4u);
  EXPECT_TRUE(select_boundary_edges(c).empty());
  EXPECT_TRUE(select_non_manifold_edges(c).empty());
  Cage fin = c;
  fin.vertices.push_back({0, -2, -1});
  // Edge 0-1 now has three faces; the fin's other two edges have one each and are not reported.
  fin.faces.push_back({0, 1, 8});
  EXPECT_EQ(select_non_manifold_edges(fin), (std::vector<EdgeKey>{{0, 1}}));
}

TEST(Selection, LoopAndRingGrowth) {
  const Cage g = test::grid(3, 3);  // vertices i + 4 j; inner vertices 5 6 9 10
  EXPECT_EQ(grow_edge_loops(g, std::vector<VertexPair>{{5, 6}}), (std::vector<EdgeKey>{{5, 6}, {6, 7}, {4, 5}}));
  EXPECT_EQ(grow_edge_loops(g, std::vector<VertexPair>{{0, 1}}), (std::vector<EdgeKey>{{0, 1}}));  // corner and border
  EXPECT_EQ(grow_edge_loops(g, std::vector<VertexPair>{{1, 2}}), (std::vector<EdgeKey>{{1, 2}}));
  const Cage c = test::cube();
  EXPECT_EQ(grow_edge_loops(c, std::vector<VertexPair>{{0, 1}}), (std::vector<EdgeKey>{{0, 1}}));
  // One call adds the opposite edge in each of the two adjacent faces. Edge 6-7, a further step
  // away, is not reached.
  EXPECT_EQ(grow_edge_rings(c, std::vector<VertexPair>{{0, 1}}), (std::vector<EdgeKey>{{0, 1}, {2, 3}, {4, 5}}));
  Cage tri = test::grid(1, 1);  // [0 1 3 2] and a triangle on its top
  tri.vertices.push_back({0.5, 2, 0});
  tri.faces.push_back({2, 3, 4});
  // The ring crosses the quad to 0-1 but stops at the triangle, which has no opposite edge.
  EXPECT_EQ(grow_edge_rings(tri, std::vector<VertexPair>{{3, 2}}), (std::vector<EdgeKey>{{2, 3}, {0, 1}}));
  EXPECT_EQ(grow_edge_rings(tri, std::vector<VertexPair>{{0, 3}}), (std::vector<EdgeKey>{{0, 3}}));
}

TEST(Selection, Falloff) {
  const Cage g = test::grid(4, 4);  // vertices i + 5 j, unit edges
  const auto one = falloff_vertices(g, std::vector<std::uint32_t>{12}, 1.5);
  // Distance runs along the edges: a diagonal neighbour is 2 away, beyond 1.5, though only 1.41 in
  // a straight line. The seed itself is not listed.
  EXPECT_EQ(one, (std::vector<FalloffVertex>{{7, 12, 1.0}, {11, 12, 1.0}, {13, 12, 1.0}, {17, 12, 1.0}}));
  EXPECT_TRUE(falloff_vertices(g, std::vector<std::uint32_t>{12}, 0.0).empty());
  EXPECT_TRUE(falloff_vertices(g, {}, 3.0).empty());
  // Two seeds: each vertex reports the nearer one; at equal distance the smaller seed arrives first.
  const auto two = falloff_vertices(g, std::vector<std::uint32_t>{11, 13, 99}, 1.5);
  // Seed 99 is out of range and ignored. The others reach four vertices each and share vertex 12:
  // 4 + 4 - 1 = 7.
  ASSERT_EQ(two.size(), 7u);
  EXPECT_EQ(two[0], (FalloffVertex{6, 11, 1.0}));
  EXPECT_EQ(two[3], (FalloffVertex{12, 11, 1.0}));
  EXPECT_EQ(two[4], (FalloffVertex{14, 13, 1.0}));
}

}  // namespace
}  // namespace vx::freeform
