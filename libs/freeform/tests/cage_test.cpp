/*
 * Pins down connectivity, normals, edge chains, renumbering and index checks on cages small enough
 * to follow by hand. build_cage_topology derives the edges and the per-vertex lists from the face
 * loops, and the boundary and vertex normal queries take that result beside the cage, so the two
 * have to describe the same loops. The edits that renumber vertices are checked for carrying
 * creases, frozen and isolated entries along.
 */
#include "freeform/cage.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "freeform/checks.hpp"

namespace vx::freeform {
namespace {

using test::cube;

TEST(CageTopology, EmptySingleQuadAndCube) {
  Cage empty;
  empty.vertices = {{0, 0, 0}, {1, 0, 0}};
  const CageTopology te = build_cage_topology(empty);
  EXPECT_TRUE(te.edges.empty());
  // The per-vertex lists are as long as the vertex list even without faces, so a valid vertex
  // index can be used on them directly.
  EXPECT_EQ(te.vertex_faces.size(), 2u);
  EXPECT_EQ(te.vertex_edges.size(), 2u);
  EXPECT_FALSE(cage_is_closed(empty));

  const Cage quad = test::grid(1, 1);  // loop [0, 1, 3, 2]
  Cage q;
  q.vertices = quad.vertices;
  q.faces = {{0, 1, 2, 3}};
  const CageTopology tq = build_cage_topology(q);
  // Edges appear in the order the loop meets them, smaller vertex first: the closing side from 3
  // to 0 comes last and is stored as (0, 3).
  EXPECT_EQ(tq.edges, (std::vector<EdgeKey>{{0, 1}, {1, 2}, {2, 3}, {0, 3}}));
  for (const auto& l : tq.edge_faces) EXPECT_EQ(l.size(), 1u);
  // The result is the direction in which the edge's single face runs it, whatever the order of the
  // arguments. The diagonal (0, 2) gives nothing, and neither does the cube's edge (0, 1) further
  // down, which has two faces.
  EXPECT_EQ(boundary_edge_direction(q, tq, 3, 0), (VertexPair{3, 0}));
  EXPECT_EQ(boundary_edge_direction(q, tq, 0, 3), (VertexPair{3, 0}));
  EXPECT_EQ(boundary_edge_direction(q, tq, 0, 2), std::nullopt);

  Cage c = cube();
  const CageTopology tc = build_cage_topology(c);
  EXPECT_EQ(tc.edges.size(), 12u);
  for (const auto& l : tc.edge_faces) EXPECT_EQ(l.size(), 2u);
  for (const auto& l : tc.vertex_edges) EXPECT_EQ(l.size(), 3u);
  for (const auto& l : tc.vertex_faces) EXPECT_EQ(l.size(), 3u);
  EXPECT_TRUE(cage_is_closed(c));
  EXPECT_EQ(boundary_edge_direction(c, tc, 0, 1), std::nullopt);
  c.faces.pop_back();
  EXPECT_FALSE(cage_is_closed(c));
}

TEST(CageTopology, RepeatsAndNonManifoldEdges) {
  Cage c;
  c.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
  c.faces = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
  const CageTopology t = build_cage_topology(c);
  ASSERT_TRUE(t.find_edge(1, 0));
  // An edge keeps every face that uses it, here three, in face order and regardless of the
  // direction each loop takes.
  EXPECT_EQ(t.edge_faces[*t.find_edge(0, 1)], (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_FALSE(cage_is_closed(c));

  // A loop repeating a vertex in neighbouring corners yields the edge (v, v), listed twice at v.
  Cage r;
  r.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  r.faces = {{0, 1, 1, 2}};
  const CageTopology tr = build_cage_topology(r);
  const auto loop = tr.find_edge(1, 1);
  ASSERT_TRUE(loop);
  EXPECT_EQ(std::count(tr.vertex_edges[1].begin(), tr.vertex_edges[1].end(), *loop), 2);
  // There is one entry per corner, not per face, so face 0 is listed twice at vertex 1.
  EXPECT_EQ(tr.vertex_faces[1], (std::vector<std::uint32_t>{0, 0}));
}

TEST(CageGeometry, NormalsAndOrientation) {
  const Cage c = cube();
  const auto n = cage_face_normal(c, 1);  // top
  ASSERT_TRUE(n);
  EXPECT_NEAR((*n)[2], 1.0, 1e-15);
  const auto vn = cage_vertex_normals(c, build_cage_topology(c));
  // Three perpendicular unit normals meet at a corner; their sum (1, 1, 1) has length sqrt(3),
  // which leaves 1/sqrt(3) in each component.
  const double s = 1.0 / std::sqrt(3.0);
  EXPECT_NEAR(vn[7][0], s, 1e-15);
  EXPECT_NEAR(vn[0][2], -s, 1e-15);

  Cage degenerate;
  degenerate.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}};
  degenerate.faces = {{0, 1, 2}};
  EXPECT_EQ(cage_face_normal(degenerate, 0), std::nullopt);
  const auto dn = cage_vertex_normals(degenerate, build_cage_topology(degenerate));
  // Neither the collinear face nor the unused vertex 3 has a direction to offer, and both must end
  // as exact zeros, not as NaN from dividing by a zero length.
  for (const auto& v : dn) EXPECT_EQ(v, (Vec3{0, 0, 0}));

  Cage inside = cube();
  for (auto& f : inside.faces) std::reverse(f.begin(), f.end());
  orient_cage_outward(inside);
  EXPECT_EQ(inside, cube());
  // A second call has to leave outward loops alone; the comparison is exact, so even the first
  // vertex of each loop must be unchanged.
  orient_cage_outward(inside);
  EXPECT_EQ(inside, cube());

  Cage flat;
  flat.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};  // turning clockwise from +z
  flat.faces = {{0, 1, 2, 3}};
  const Cage before = flat;
  // A flat sheet encloses no volume and so has no outside; its clockwise loop must stay as it is.
  orient_cage_outward(flat);
  EXPECT_EQ(flat, before);
}

TEST(CageChains, ChainEdges) {
  const std::vector<VertexPair> open{{2, 3}, {1, 2}, {3, 4}};
  // An open chain is walked from its end with the smaller index, here 1 and not 4, whatever the
  // order of the pairs.
  EXPECT_EQ(chain_edges(open), (VertexChain{{1, 2, 3, 4}, false}));
  const std::vector<VertexPair> square{{7, 5}, {5, 6}, {8, 7}, {6, 8}};
  // A closed chain has no ends, so the walk begins with the first pair as given: 7, then 5,
  // although 5 is the smaller index.
  EXPECT_EQ(chain_edges(square), (VertexChain{{7, 5, 6, 8}, true}));
  EXPECT_EQ(chain_edges({}), (VertexChain{{}, false}));
  // Only the component through the start vertex is walked.
  const std::vector<VertexPair> two{{10, 11}, {0, 1}};
  EXPECT_EQ(chain_edges(two), (VertexChain{{0, 1}, false}));
}

TEST(CageEdits, AppendCompactAndPolygon) {
  Cage c = cube();
  c.symmetry = symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
  c.isolated = {2};
  Cage other = cage_from_polygon(std::vector<Vec3>{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}});
  other.creases = {{0, 1}};
  other.frozen = {3};
  other.isolated = {1};
  append_cage(c, other);
  EXPECT_EQ(c.vertices.size(), 12u);
  // The cube has 8 vertices, so appended indices move up by 8: crease (0, 1) becomes (8, 9) and
  // frozen 3 becomes 11. The receiving cage keeps its own symmetry, and the other cage's isolated
  // list is not taken over.
  EXPECT_EQ(c.faces.back(), (std::vector<std::uint32_t>{8, 9, 10, 11}));
  EXPECT_EQ(c.creases, (std::vector<std::array<std::uint32_t, 2>>{{8, 9}}));
  EXPECT_EQ(c.frozen, (std::vector<std::uint32_t>{11}));
  EXPECT_EQ(c.isolated, (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE((std::holds_alternative<symmetry::Mirror>(c.symmetry)));

  // Vertex 0 used by no face: everything renumbers down by one.
  Cage g;
  g.vertices = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  g.faces = {{1, 2, 3, 4}};
  g.creases = {{0, 1}, {2, 3}, {1, 3}, {3, 4}, {3, 4}};
  g.frozen = {0, 4, 2, 9};
  g.isolated = {0, 1};
  // Creases follow the renumbering, then lose what is no longer an edge and any duplicates: (0, 1)
  // goes with vertex 0, and the two (3, 4) become one (2, 3). Of the frozen entries 0 and 9 drop
  // out, while 4 and 2 become 3 and 1, stored in ascending order.
  compact_cage(g);
  EXPECT_EQ(g.vertices.size(), 4u);
  EXPECT_EQ(g.faces[0], (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(g.creases, (std::vector<std::array<std::uint32_t, 2>>{{1, 2}, {2, 3}}));  // (1, 3) is a diagonal
  EXPECT_EQ(g.frozen, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(g.isolated, (std::vector<std::uint32_t>{0}));

  const Cage p = cage_from_polygon(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(p.faces, (std::vector<std::vector<std::uint32_t>>{{0, 1, 2}}));
  EXPECT_TRUE((std::holds_alternative<symmetry::None>(p.symmetry)));
}

TEST(CageChecks, IndicesFromOutsideAreRefused) {
  Cage c = cube();
  EXPECT_TRUE(check_cage(c));
  struct Case {
    void (*damage)(Cage&);
    CageFaultKind kind;
  };
  const Case cases[] = {
      {[](Cage& k) { k.faces[3][2] = 8; }, CageFaultKind::FaceVertex},
      {[](Cage& k) { k.faces.push_back({}); }, CageFaultKind::EmptyFace},
      {[](Cage& k) {
         k.creases.push_back({1, 99});
       },
       CageFaultKind::CreaseVertex},
      {[](Cage& k) { k.frozen.push_back(8); }, CageFaultKind::FrozenVertex},
      {[](Cage& k) { k.isolated.push_back(4000000000u); }, CageFaultKind::IsolatedVertex},
  };
  for (const Case& k : cases) {
    Cage d = cube();
    k.damage(d);
    const auto r = check_cage(d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, k.kind);
    EXPECT_FALSE(r.error().text().fr.empty());
  }
  const std::vector<std::uint32_t> ok{0, 7}, bad{0, 8};
  EXPECT_TRUE(check_vertex_indices(c, ok));
  // The first index past the end is the case to catch: 8 with eight vertices, 6 with six faces.
  EXPECT_EQ(check_vertex_indices(c, bad).error(), (CageFault{CageFaultKind::Vertex, 8, 8}));
  EXPECT_EQ(check_face_indices(c, std::vector<std::uint32_t>{6}).error(), (CageFault{CageFaultKind::Face, 6, 6}));
  EXPECT_TRUE(check_edge_pairs(c, std::vector<VertexPair>{{1, 0}}));
  EXPECT_EQ(check_edge_pairs(c, std::vector<VertexPair>{{0, 7}}).error().kind, CageFaultKind::NotAnEdge);
  // The range is tested before the edge lookup, so 70 is reported as a bad vertex and not as a
  // missing edge.
  EXPECT_EQ(check_edge_pairs(c, std::vector<VertexPair>{{0, 70}}).error().kind, CageFaultKind::Vertex);
  EXPECT_EQ(check_edge_pairs(c, std::vector<VertexPair>{{0, 7}}).error().text().en,
            "vertices 0 and 7 are not an edge of the cage");
}

}  // namespace
}  // namespace vx::freeform
