// Edits that change the cage's faces: extrusion, deletion, insertion, splits, bevel, thickening,
// boundaries, welding and repair.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.hpp"
#include "freeform/edit.hpp"
#include "freeform/primitives.hpp"
#include "freeform/selection.hpp"
#include "freeform/vec3.hpp"
#include "validity.hpp"

namespace vx::freeform {
namespace {

using Faces = std::vector<std::vector<std::uint32_t>>;
using Creases = std::vector<std::array<std::uint32_t, 2>>;

// The loop runs counterclockwise seen from +z, so the face normal is +z; the extrusion and
// thickening tests take their expected directions from that.
Cage unit_quad() {
  Cage q;
  q.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  q.faces = {{0, 1, 2, 3}};
  return q;
}

// Gives 1 on a border, 2 inside a surface, and 0 where the cage has no such edge, because
// find_edge then returns nothing.
std::size_t edge_faces_of(const Cage& c, std::uint32_t a, std::uint32_t b) {
  const CageTopology t = build_cage_topology(c);
  const auto e = t.find_edge(a, b);
  return e ? t.edge_faces[*e].size() : 0;
}

TEST(Extrusion, Faces) {
  Cage q = unit_quad();
  EXPECT_EQ(extrude_cage_faces(q, std::vector<std::uint32_t>{0}, 1.0), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  for (std::uint32_t v = 4; v < 8; ++v) EXPECT_EQ(q.vertices[v], (q.vertices[v - 4] + Vec3{0, 0, 1}));
  // A wall on the old edge a, b reads a, b, b', a', so edge 0-1 gives 0 1 5 4. It runs 5 to 4
  // where the moved face runs 4 to 5, the opposite directions a consistent orientation needs.
  EXPECT_EQ(q.faces, (Faces{{4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}));

  Cage c = test::cube();
  c.creases = {{5, 7}, {4, 5}, {0, 1}};
  extrude_cage_faces(c, std::vector<std::uint32_t>{1}, 0.5);  // the top face [4 5 7 6]
  EXPECT_EQ(c.faces.size(), 10u);
  EXPECT_TRUE(cage_is_closed(c));
  EXPECT_EQ(test::cage_problem(c), "");
  // The top face's creases reappear on the moved face; the one on the base stays alone.
  EXPECT_EQ(c.creases.size(), 5u);
  // The three original creases keep their places, so index 3 is the first copy. Copied vertices
  // are numbered by ascending source, not by loop order: in the loop 4 5 7 6, vertex 7 comes third
  // but becomes 11.
  EXPECT_EQ(c.creases[3], (std::array<std::uint32_t, 2>{9, 11}));  // 5 -> 9, 7 -> 11

  Cage two = test::grid(2, 1);
  extrude_cage_faces(two, std::vector<std::uint32_t>{0, 1}, 1.0);
  // The two faces share edge 1-4 and move as one region, so walls rise from the six outline edges
  // and none stands on 1-4.
  EXPECT_EQ(two.faces.size(), 2u + 6u);
  EXPECT_EQ(test::cage_problem(two), "");
  // Faces meeting at one vertex only get copies each: their walls stay two to an edge.
  Cage corner = test::grid(2, 2);
  // Faces 0 [0 1 4 3] and 3 [4 5 8 7] share vertex 4, which is copied twice, giving 8 new vertices
  // and not 7. With a single copy, the edge from 4 up to it would carry four walls.
  extrude_cage_faces(corner, std::vector<std::uint32_t>{0, 3}, 1.0);
  EXPECT_EQ(corner.vertices.size(), 9u + 8u);
  EXPECT_EQ(test::cage_problem(corner), "");
  Cage zero = unit_quad();
  extrude_cage_faces(zero, std::vector<std::uint32_t>{0, 0}, 0.0);  // a repeated face is extruded once
  EXPECT_EQ(zero.faces.size(), 5u);
  EXPECT_EQ(zero.vertices[4], zero.vertices[0]);
}

TEST(Extrusion, BoundaryEdges) {
  Cage g = test::grid(2, 1);
  const Cage before = g;
  // Edge 1-4 already has two faces and cannot take a third, so the call returns nothing and leaves
  // the cage as it was.
  EXPECT_TRUE(extrude_cage_edges(g, std::vector<VertexPair>{{1, 4}}, {0, 0, 1}).empty());  // interior
  EXPECT_EQ(g, before);
  // The pairs may run against the face, which goes 0 to 1. Both edges use vertex 1, and it is
  // copied once: 6 + 3 vertices.
  const auto out = extrude_cage_edges(g, std::vector<VertexPair>{{1, 0}, {2, 1}}, {0, -1, 0});
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(g.vertices.size(), 9u);
  EXPECT_EQ(g.faces.size(), 4u);
  EXPECT_EQ(test::cage_problem(g), "");
}

TEST(Deletion, FacesVerticesAndDissolve) {
  Cage g = test::grid(2, 1);  // [0 1 4 3], [1 2 5 4]
  dissolve_cage_edges(g, std::vector<VertexPair>{{4, 1}});
  EXPECT_EQ(g.faces, (Faces{{4, 3, 0, 1, 2, 5}}));
  EXPECT_EQ(g.vertices.size(), 6u);
  Cage h = test::grid(3, 1);
  h.creases = {{1, 5}};
  // Edge 0-1 has one face, so there is nothing to merge across it. The other two edges join three
  // quads into one face, and the crease on 1-5 goes with its edge.
  dissolve_cage_edges(h, std::vector<VertexPair>{{1, 5}, {2, 6}, {0, 1}});  // the second finds its faces renumbered
  EXPECT_EQ(h.faces.size(), 1u);
  EXPECT_TRUE(h.creases.empty());
  EXPECT_EQ(test::cage_problem(h), "");

  Cage centre = test::grid(2, 2);
  // Vertex 4 is a corner of all four quads, so they go with it, and the eight outer vertices, left
  // without a face, are dropped too.
  delete_cage_vertices(centre, std::vector<std::uint32_t>{4});
  EXPECT_TRUE(centre.faces.empty());
  EXPECT_TRUE(centre.vertices.empty());

  Cage c = test::cube();
  c.creases = {{4, 5}};
  // Index 99 is past the last face and is ignored. The side faces still use the top's corners, so
  // no vertex goes, and the crease on 4-5 stays because the front face keeps that edge.
  delete_cage_faces(c, std::vector<std::uint32_t>{1, 99});
  EXPECT_EQ(c.faces.size(), 5u);
  EXPECT_EQ(c.vertices.size(), 8u);
  EXPECT_EQ(edge_faces_of(c, 4, 5), 1u);
  EXPECT_EQ(c.creases.size(), 1u);

  Cage filled = test::cube();
  // Two quads sharing an edge leave a hole of 4 + 4 - 2 = 6 edges, closed by one hexagon: 6 - 2 +
  // 1 = 5 faces.
  erase_and_fill_cage_faces(filled, std::vector<std::uint32_t>{1, 3});  // top and back share edge 6-7
  EXPECT_EQ(filled.faces.size(), 5u);
  EXPECT_EQ(filled.faces.back().size(), 6u);
  EXPECT_TRUE(cage_is_closed(filled));
  EXPECT_EQ(test::cage_problem(filled), "");
  Cage single = test::cube();
  erase_and_fill_cage_faces(single, std::vector<std::uint32_t>{0});
  EXPECT_EQ(single.faces.back(), (std::vector<std::uint32_t>{2, 3, 1, 0}));  // the cycle 0 2 3 1 again
  Cage open = test::grid(2, 1);
  erase_and_fill_cage_faces(open, std::vector<std::uint32_t>{0});  // the hole joins the open border
  EXPECT_EQ(open.faces.size(), 1u);
}

TEST(Insertion, EdgeLoopsAndPoints) {
  Cage c = test::cube();
  // The result counts split quads, not new vertices. The ring crosses the four edges parallel to
  // x, and ratio 0.5 between -1 and 1 puts the new vertices at x = 0.
  EXPECT_EQ(insert_edge_loop(c, 4, 5, 0.5), 4u);  // on the top face
  EXPECT_EQ(c.vertices.size(), 12u);
  EXPECT_EQ(c.faces.size(), 10u);
  EXPECT_TRUE(cage_is_closed(c));
  EXPECT_EQ(test::cage_problem(c), "");
  for (std::uint32_t v = 8; v < 12; ++v) EXPECT_EQ(c.vertices[v][0], 0.0);
  // 0-7 is a diagonal of the cube and not an edge, so nothing is inserted.
  EXPECT_EQ(insert_edge_loop(c, 0, 7, 0.5), 0u);

  Cage a = test::grid(1, 3), b = a;  // a ring of three quads ending at open borders
  EXPECT_EQ(insert_edge_loop(a, 0, 1, 0.25), 3u);
  EXPECT_NEAR(a.vertices[8][0], 0.25, 1e-15);
  // The ratio is measured from the first vertex named: 0.25 from vertex 0 is x = 0.25, while 0.25
  // from vertex 1 is x = 0.75.
  EXPECT_EQ(insert_edge_loop(b, 1, 0, 0.25), 3u);
  EXPECT_NEAR(b.vertices[8][0], 0.75, 1e-15);
  EXPECT_EQ(test::cage_problem(a), "");

  Cage tri = test::grid(1, 1);  // [0 1 3 2] with a triangle on its right side, where the ring stops
  tri.vertices.push_back({2.0, 0.5, 0.0});
  tri.faces.push_back({3, 1, 4});
  // Just the quad is split, hence 1. The triangle shares edge 1-3, where the ring stops, and must
  // take the new vertex into its loop or the two faces would no longer match along that side.
  EXPECT_EQ(insert_edge_loop(tri, 0, 2, 0.5), 1u);
  EXPECT_EQ(tri.faces[1].size(), 4u);  // the triangle received the new vertex
  EXPECT_EQ(test::cage_problem(tri), "");

  Cage g = test::grid(2, 1);
  g.creases = {{1, 4}};
  const std::uint32_t v = insert_cage_point(g, 1, 4, 0.5);
  EXPECT_EQ(v, 6u);
  EXPECT_EQ(g.faces, (Faces{{0, 1, 6, 4, 3}, {1, 2, 5, 4, 6}}));
  EXPECT_EQ(g.creases, (Creases{{1, 6}, {4, 6}}));
}

TEST(Splits, SubdivideBevelAndSplitOrder) {
  Cage c = test::cube();
  c.creases = {{4, 5}};
  // The top gains four midpoints and a centre (8 + 5 vertices) and becomes four quads (6 - 1 + 4
  // faces). Each side face takes one midpoint and has five corners; the bottom touches no split
  // edge and keeps four.
  subdivide_cage_faces(c, std::vector<std::uint32_t>{1});
  EXPECT_EQ(c.vertices.size(), 13u);
  EXPECT_EQ(c.faces.size(), 9u);
  for (std::uint32_t f : {0u, 2u, 3u, 4u, 5u}) EXPECT_EQ(c.faces[f].size(), f == 0 ? 4u : 5u) << f;
  EXPECT_EQ(c.creases.size(), 2u);
  EXPECT_EQ(test::cage_problem(c), "");
  Cage two = test::grid(2, 1);
  subdivide_cage_faces(two, std::vector<std::uint32_t>{0, 1});
  EXPECT_EQ(two.vertices.size(), 6u + 2u + 7u);  // two centres, seven edge midpoints (one shared)

  Cage b = test::grid(2, 1);
  bevel_cage_edges(b, std::vector<VertexPair>{{4, 1}}, 0.0);
  EXPECT_EQ(b.faces.size(), 4u);
  EXPECT_EQ(test::cage_problem(b), "");
  EXPECT_NEAR(distance(b.vertices[6], b.vertices[4]), 0.01, 1e-12);  // ratio 0 acts as 0.01
  Cage tris;
  tris.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  tris.faces = {{0, 1, 2}, {2, 1, 3}};
  const Cage t0 = tris;
  // Edge 1-2 lies between two triangles and 0-3 is not an edge, so neither is bevelled and the
  // cage comes back unchanged.
  bevel_cage_edges(tris, std::vector<VertexPair>{{1, 2}, {0, 3}}, 0.3);
  EXPECT_EQ(tris, t0);

  Cage s;
  // Positions do not matter here. Vertices 0 and 2 belong to no face, so they can serve as the
  // points inserted on edge 3-7.
  s.vertices.resize(10);
  s.faces = {{1, 7, 3, 9}, {3, 7, 8}};
  s.creases = {{3, 7}};
  EdgeSplits splits;
  splits[EdgeKey::of(3, 7)] = {0, 2};  // x = 0, y = 2 from the smaller end
  apply_edge_splits(s, splits, {});
  // The first face runs 7 to 3 and takes the points reversed, 2 then 0; the second runs 3 to 7 and
  // takes 0 then 2. One entry stored from the smaller end serves both.
  EXPECT_EQ(s.faces, (Faces{{1, 7, 2, 0, 3, 9}, {3, 0, 2, 7, 8}}));
  EXPECT_EQ(s.creases, (Creases{{0, 3}, {0, 2}, {2, 7}}));
}

TEST(Thickening, SheetsAndShells) {
  Cage q = unit_quad();
  // The sheet, its offset copy and four border walls make six faces. A positive distance goes
  // against the normal, to z = -1, and a negative one along it.
  thicken_cage(q, 1.0, true);
  EXPECT_EQ(q.vertices.size(), 8u);
  EXPECT_EQ(q.faces.size(), 6u);
  EXPECT_EQ(q.creases.size(), 8u);
  EXPECT_TRUE(cage_is_closed(q));
  EXPECT_EQ(test::cage_problem(q), "");
  EXPECT_EQ(q.vertices[4], (Vec3{0, 0, -1}));
  Cage neg = unit_quad();
  thicken_cage(neg, -1.0, false);
  EXPECT_EQ(neg.vertices[4], (Vec3{0, 0, 1}));
  EXPECT_TRUE(neg.creases.empty());
  Cage c = test::cube();
  c.creases = {{0, 1}};
  c.vertices.push_back({9, 9, 9});
  // A closed cage has no border and gets no walls: 6 + 6 faces in two shells. The stray vertex is
  // dropped, leaving 8 + 8, and the existing crease is copied to the second shell even though the
  // last argument is false.
  thicken_cage(c, 0.1, false);
  EXPECT_EQ(c.vertices.size(), 16u);
  EXPECT_EQ(c.faces.size(), 12u);
  EXPECT_EQ(c.creases, (Creases{{0, 1}, {8, 9}}));
}

TEST(Boundaries, LoopsFillAndBridge) {
  const Cage q = unit_quad();
  EXPECT_EQ(cage_boundary_loops(q), (std::vector<std::vector<std::uint32_t>>{{0, 1, 2, 3}}));
  Cage c = test::cube();
  EXPECT_TRUE(cage_boundary_loops(c).empty());
  EXPECT_FALSE(fill_cage_hole(c, 0, 1, true));

  Cage tube = primitive_cage(primitive::Cylinder{2, 2, 6, 1});
  EXPECT_EQ(cage_boundary_loops(tube).size(), 2u);
  Cage one = tube;
  ASSERT_TRUE(fill_cage_hole(one, 0, 1, true));
  EXPECT_EQ(one.faces.back().size(), 6u);
  EXPECT_EQ(test::cage_problem(one), "");
  Cage star = tube;
  ASSERT_TRUE(fill_cage_hole(star, 0, 1, false));
  // Passing false fills the hole with several faces: three for six border edges here, but five for
  // the five edges below, where the count is odd.
  EXPECT_EQ(star.faces.size(), 6u + 3u);
  EXPECT_EQ(test::cage_problem(star), "");
  Cage five = primitive_cage(primitive::Cylinder{2, 2, 5, 1});
  ASSERT_TRUE(fill_cage_hole(five, 0, 1, false));
  EXPECT_EQ(five.faces.size(), 5u + 5u);
  EXPECT_EQ(test::cage_problem(five), "");

  // Two square tubes' facing ends bridged with three rows.
  const auto ends = [](const Cage& t, double z) {
    // A loop is chosen by the height of its first vertex, compared exactly; that works because
    // each end is level and the heights 1 and 3 are exact in doubles.
    std::vector<VertexPair> pairs;
    for (const auto& loop : cage_boundary_loops(t))
      if (t.vertices[loop[0]][2] == z)
        for (std::size_t k = 0; k < loop.size(); ++k) pairs.emplace_back(loop[k], loop[(k + 1) % loop.size()]);
    return pairs;
  };
  Cage pair = primitive_cage(primitive::Cylinder{2, 2, 4, 1});
  Cage upper = pair;
  for (Vec3& p : upper.vertices) p[2] += 4.0;
  // Read before the append, which keeps these vertex numbers. The other end has to be read
  // afterwards, once the upper tube's vertices have their new numbers.
  const auto low_top = ends(pair, 1.0);
  append_cage(pair, upper);
  auto high_bottom = ends(pair, 3.0);
  const std::size_t vertices = pair.vertices.size();
  // Three rows over four edge pairs make 12 faces and need two new rings of four vertices. The
  // bridged ends stop being borders, so two of the four loops remain.
  ASSERT_TRUE(bridge_cage_edges(pair, low_top, high_bottom, 3));
  EXPECT_EQ(pair.vertices.size(), vertices + 8);
  EXPECT_EQ(pair.faces.size(), 8u + 12u);
  EXPECT_EQ(test::cage_problem(pair), "");
  EXPECT_TRUE(cage_boundary_loops(pair).size() == 2u);
  Cage short_bridge = pair;
  EXPECT_FALSE(bridge_cage_edges(short_bridge, low_top, std::vector<VertexPair>{{0, 1}, {1, 2}}, 1));

  Cage strips = test::grid(2, 1);
  Cage other = test::grid(2, 1);
  for (Vec3& p : other.vertices) p[1] += 3.0;
  append_cage(strips, other);
  // Zero rows acts as one: each edge pair gets one quad, 2 + 2 + 2 faces. The second strip's
  // vertices start at 6.
  ASSERT_TRUE(
      bridge_cage_edges(strips, std::vector<VertexPair>{{3, 4}, {4, 5}}, std::vector<VertexPair>{{6, 7}, {7, 8}}, 0));
  EXPECT_EQ(strips.faces.size(), 6u);
  EXPECT_EQ(test::cage_problem(strips), "");
}

TEST(Welding, ByDistanceMergeAndUnweld) {
  Cage c;
  c.vertices = {{0, 0, 0}, {0.005, 0, 0}, {5, 0, 0}, {5.002, 0, 0}, {0, 1, 0}, {5, 1, 0}};
  c.faces = {{0, 4, 5, 2}, {1, 3, 5, 4}};
  // Vertices 0 and 1 are 0.005 apart, 2 and 3 are 0.002 apart, both within 0.01. The result counts
  // the vertices removed, and each pair meets at its midpoint.
  EXPECT_EQ(weld_cage_vertices_by_distance(c, std::vector<std::uint32_t>{0, 1, 2, 3}, 0.01), 2u);
  EXPECT_EQ(c.vertices.size(), 4u);
  EXPECT_NEAR(c.vertices[0][0], 0.0025, 1e-15);
  Cage far = test::cube();
  EXPECT_EQ(weld_cage_vertices_by_distance(far, std::vector<std::uint32_t>{0, 1, 2}, 0.0), 0u);
  EXPECT_EQ(far, test::cube());

  Cage e = test::cube();
  e.creases = {{0, 1}};
  e.frozen = {1};
  // Collapsing the edge removes its crease, renumbers the frozen vertex 1 to 0, and turns the
  // bottom quad into a triangle by dropping the repeated corner.
  weld_cage_vertices(e, std::vector<std::uint32_t>{0, 1});
  EXPECT_EQ(e.vertices.size(), 7u);
  EXPECT_TRUE(e.creases.empty());
  EXPECT_EQ(e.frozen, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(e.faces[0].size(), 3u);

  // Two border chains of five vertices zipped together.
  Cage a = test::grid(4, 1), b = test::grid(4, 1);
  for (Vec3& p : b.vertices) p[1] += 1.001;
  append_cage(a, b);
  const std::vector<VertexPair> top{{5, 6}, {6, 7}, {7, 8}, {8, 9}}, bottom{{10, 11}, {11, 12}, {12, 13}, {13, 14}};
  // The lists name edges but the result counts vertices: four edges in a chain hold five, so 20 -
  // 5 remain. The lower numbers survive, which is why 5-6 can still be looked up.
  EXPECT_EQ(merge_cage_edges(a, top, bottom), 5u);
  EXPECT_EQ(a.vertices.size(), 15u);
  EXPECT_EQ(test::cage_problem(a), "");
  EXPECT_EQ(edge_faces_of(a, 5, 6), 2u);

  Cage g = test::grid(3, 3);
  g.creases = {{5, 6}, {9, 10}};
  // Cutting one interior edge separates nothing, since the faces round 5 and round 6 still connect
  // through the other edges. No vertex is doubled, yet the crease on the edge goes.
  unweld_cage_edges(g, std::vector<VertexPair>{{5, 6}});
  EXPECT_EQ(g.vertices.size(), 16u);
  EXPECT_EQ(g.creases, (Creases{{9, 10}}));
  Cage line = test::grid(3, 3);                                       // interior vertices 5 6 9 10
  // Two cut edges at 6 divide its four faces into two groups, so it is doubled; at 5 and 10 a
  // single edge is cut.
  unweld_cage_edges(line, std::vector<VertexPair>{{5, 6}, {6, 10}});  // only 6 splits
  EXPECT_EQ(line.vertices.size(), 17u);
  EXPECT_EQ(test::cage_problem(line), "");
  Cage ring = test::grid(3, 3);
  // The ring surrounds face 4 [5 6 10 9]. Two cut edges meet at each of its corners, so four
  // vertices double and the face stands alone.
  unweld_cage_edges(ring, std::vector<VertexPair>{{5, 6}, {6, 10}, {10, 9}, {9, 5}});
  EXPECT_EQ(ring.vertices.size(), 20u);
  EXPECT_EQ(connected_cage_faces(ring, 4), (std::vector<std::uint32_t>{4}));
}

TEST(Repair, CleansAndOrients) {
  Cage clean = test::cube();
  EXPECT_EQ(repair_cage(clean), 0u);
  EXPECT_EQ(clean, test::cube());
  Cage twice = test::cube();
  // The same cycle as face 0 (0 2 3 1) started at another corner, so it is removed as a duplicate.
  twice.faces.push_back({1, 0, 2, 3});
  EXPECT_EQ(repair_cage(twice), 1u);
  Cage flipped = test::cube();
  std::reverse(flipped.faces[3].begin(), flipped.faces[3].end());
  orient_cage_faces(flipped);
  EXPECT_EQ(test::cage_problem(flipped), "");
  EXPECT_EQ(flipped.faces[0], test::cube().faces[0]);
  Cage near = test::cube();
  near.vertices.push_back({1, 1, 1 + 1e-9});
  near.faces[1] = {4, 5, 8, 6};
  near.vertices.push_back({7, 7, 7});
  // Vertex 8 sits 1e-9 above vertex 7 and replaces it in the top face, which opens the cube there;
  // vertex 9 is in no face. Joining the one and dropping the other count as two repairs.
  EXPECT_EQ(repair_cage(near), 2u);
  EXPECT_EQ(near.vertices.size(), 8u);
  Cage empty;
  EXPECT_EQ(repair_cage(empty), 0u);
}

}  // namespace
}  // namespace vx::freeform
