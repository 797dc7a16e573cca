#include "freeform/symmetry.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "freeform/display_mesh.hpp"
#include "freeform/edit.hpp"
#include "freeform/primitives.hpp"
#include "freeform/vec3.hpp"
#include "validity.hpp"

namespace vx::freeform {
namespace {

void expect_near(const Vec3& a, const Vec3& b, double tol = 1e-12) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << k;
}

// A 2 x 1 x 1 box [-1, 1] x [0, 1] x [0, 1] in 2 x 1 x 1 faces, mirror symmetric about x = 0.
Cage mirror_box() {
  Cage c = box_cage({2, 1, 1}, {2, 1, 1});
  for (Vec3& p : c.vertices) p[1] += 0.5, p[2] += 0.5;
  c.symmetry = symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
  return c;
}

std::uint32_t vertex_at(const Cage& c, const Vec3& p) {
  for (std::uint32_t v = 0; v < c.vertices.size(); ++v)
    if (distance(c.vertices[v], p) < 1e-12) return v;
  ADD_FAILURE() << "no vertex at " << p[0] << " " << p[1] << " " << p[2];
  return 0;
}

TEST(SymmetricTransform, PairsMoveTogetherAndSinglesDragPartners) {
  Cage c = mirror_box();
  ASSERT_EQ(unmatched_vertex_count(c), 0u);
  const std::uint32_t right = vertex_at(c, {1, 0, 0}), left = vertex_at(c, {-1, 0, 0});
  const std::uint32_t mid = vertex_at(c, {0, 0, 0});
  // Both members of a pair listed: the second moves to the image of the first, whatever the transform.
  const std::vector<VertexTarget> both{{right, c.vertices[right]}, {left, c.vertices[left]}};
  const std::vector<std::uint32_t> lead{right};
  transform_vertices_symmetric(c, both, lead, [](const Vec3& p) { return p + Vec3{0.5, 0.25, 0}; });
  expect_near(c.vertices[right], {1.5, 0.25, 0});
  expect_near(c.vertices[left], {-1.5, 0.25, 0});
  // A single vertex drags its partner through the enforcement; a vertex on the plane stays on it.
  const std::vector<VertexTarget> one{{right, c.vertices[right]}, {mid, c.vertices[mid]}};
  transform_vertices_symmetric(c, one, {}, [](const Vec3& p) { return p + Vec3{0.5, 0, 0.125}; });
  expect_near(c.vertices[left], {-2.0, 0.25, 0.125});
  expect_near(c.vertices[mid], {0, 0, 0.125});
  EXPECT_EQ(unmatched_vertex_count(c), 0u);
  // An axis scale doubles the distance from the plane through the centre across the direction.
  const AxisScale s{{0, 0, 0}, {0, 0, 1}, 2.0};
  expect_near(s({1, 2, 3}), {1, 2, 6});
  // Without symmetry the listed vertices are simply set.
  Cage plain = test::cube();
  const std::vector<VertexTarget> first{{0, plain.vertices[0]}};
  transform_vertices_symmetric(plain, first, {}, s);
  expect_near(plain.vertices[0], {-1, -1, -2});
  expect_near(plain.vertices[1], {1, -1, -1});
}

TEST(SymmetricLists, FacesVerticesEdges) {
  const Cage c = mirror_box();
  const std::uint32_t right = vertex_at(c, {1, 0, 0}), left = vertex_at(c, {-1, 0, 0});
  // The face at x = 1 and its image at x = -1.
  std::uint32_t face_right = 0;
  for (std::uint32_t f = 0; f < c.faces.size(); ++f) {
    bool all = true;
    for (std::uint32_t v : c.faces[f]) all = all && c.vertices[v][0] == 1.0;
    if (all) face_right = f;
  }
  const auto faces = faces_with_symmetric(c, std::vector<std::uint32_t>{face_right});
  ASSERT_EQ(faces.size(), 2u);
  for (std::uint32_t v : c.faces[faces[1]]) EXPECT_EQ(c.vertices[v][0], -1.0);
  EXPECT_EQ(vertices_with_symmetric(c, std::vector<std::uint32_t>{right}), (std::vector<std::uint32_t>{right, left}));
  const std::uint32_t mid = vertex_at(c, {0, 0, 0});
  EXPECT_EQ(vertices_with_symmetric(c, std::vector<std::uint32_t>{mid}), (std::vector<std::uint32_t>{mid}));
  const auto edges = edges_with_symmetric(c, std::vector<VertexPair>{{mid, right}});
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[1], EdgeKey::of(mid, left));

  Cage plain = test::cube();
  const std::vector<std::uint32_t> f{3, 1};
  EXPECT_EQ(faces_with_symmetric(plain, f), f);
  EXPECT_EQ(edges_with_symmetric(plain, std::vector<VertexPair>{{1, 0}}), (std::vector<EdgeKey>{{0, 1}}));
  // A face that is its own image is listed once.
  Cage straddle = test::cube();
  straddle.symmetry = symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(faces_with_symmetric(straddle, std::vector<std::uint32_t>{0}), (std::vector<std::uint32_t>{0}));
}

TEST(MirrorFromEdges, CutThenSymmetrize) {
  // A cube cut at x = 0.2: one loop round the band, new vertices on the plane, a second cut adds nothing.
  Cage c = test::cube();
  for (Vec3& p : c.vertices) p[1] *= 1.5;  // not symmetric in y/x so the plane must come from the line
  EXPECT_EQ(cut_cage_along_plane(c, {0.2, 0, 0}, {3, 0, 0}), 1u);
  EXPECT_EQ(c.vertices.size(), 12u);
  for (std::size_t v = 8; v < 12; ++v) EXPECT_NEAR(c.vertices[v][0], 0.2, 1e-15);
  EXPECT_EQ(cut_cage_along_plane(c, {0.2, 0, 0}, {1, 0, 0}), 0u);
  EXPECT_EQ(test::cage_problem(c), "");
  EXPECT_EQ(cut_cage_along_plane(c, {0.2, 0, 0}, {0, 0, 0}), 0u);

  // The loop on the plane as the line: the two sides are averaged about the fitted plane x = 0.2.
  const CageTopology t = build_cage_topology(c);
  std::vector<VertexPair> line;
  for (const EdgeKey& k : t.edges)
    if (k.lo >= 8 && k.hi >= 8) line.emplace_back(k.lo, k.hi);
  ASSERT_EQ(line.size(), 4u);
  const std::vector<VertexPair> one_edge{line.front()};
  ASSERT_TRUE(symmetrize_from_edge_line(c, one_edge, Symmetry{}));
  const auto& m = std::get<symmetry::Mirror>(c.symmetry);
  EXPECT_NEAR(std::abs(m.normal[0]), 1.0, 1e-12);
  EXPECT_NEAR(m.origin[0], 0.2, 1e-12);
  EXPECT_EQ(unmatched_vertex_count(c), 0u);
  for (std::uint32_t v = 0; v < 8; ++v) EXPECT_NEAR(std::abs(c.vertices[v][0] - 0.2), 1.0, 1e-12);
}

TEST(MirrorFromEdges, Refusals) {
  Cage c = test::cube();
  cut_cage_along_plane(c, {0, 0, 0}, {1, 0, 0});
  const CageTopology t = build_cage_topology(c);
  std::vector<VertexPair> ring;
  for (const EdgeKey& k : t.edges)
    if (k.lo >= 8 && k.hi >= 8) ring.emplace_back(k.lo, k.hi);
  ASSERT_EQ(ring.size(), 4u);
  const auto [p, q] = ring.front();
  std::uint32_t off = 0;  // a neighbour of q off the plane
  for (std::uint64_t e : t.vertex_edges[q])
    if (t.far_end(e, q) < 8) off = t.far_end(e, q);

  std::vector<VertexPair> branch;  // the three edges at vertex 0
  for (std::uint64_t e : t.vertex_edges[0]) branch.emplace_back(0, t.far_end(e, 0));
  ASSERT_EQ(branch.size(), 3u);
  // Two quads side by side under a face that is its own mirror image about the line between them.
  Cage crossing = test::grid(2, 1);  // vertices i + 3 j
  crossing.vertices.push_back({1, 2, 0});
  crossing.faces.push_back({3, 4, 5, 6});
  Cage two = c;
  append_cage(two, test::cube(5, 6));
  Cage open = c;  // without the top faces on the side x > 0, the top edge of the loop is a border
  std::erase_if(open.faces, [&](const auto& f) {
    return std::all_of(f.begin(), f.end(),
                       [&](std::uint32_t v) { return open.vertices[v][2] == 1.0 && open.vertices[v][0] >= 0.0; });
  });
  std::optional<VertexPair> border;
  const CageTopology to = build_cage_topology(open);
  for (std::size_t e = 0; e < to.edges.size(); ++e)
    if (to.edge_faces[e].size() == 1 && to.edges[e].lo >= 8 && to.edges[e].hi >= 8)
      border = VertexPair{to.edges[e].lo, to.edges[e].hi};
  ASSERT_TRUE(border);

  struct Case {
    const char* name;
    Cage cage;
    std::vector<VertexPair> edges;
    Symmetry plane;
    SymmetryLineError error;
  };
  const Case cases[] = {
      {"no edges", c, {}, {}, SymmetryLineError::NotAPath},
      {"two pieces", c, {{0, 2}, {5, 7}}, {}, SymmetryLineError::NotAPath},
      {"a branch", c, branch, {}, SymmetryLineError::NotAPath},
      {"no edge", c, {{0, 7}}, {}, SymmetryLineError::NotAPath},
      {"off the line", c, {{p, q}, {q, off}}, {}, SymmetryLineError::EdgeOffLine},
      {"border", open, {*border}, {}, SymmetryLineError::TopologyDiffers},
      {"two bodies", two, ring, {}, SymmetryLineError::TopologyDiffers},
      {"crosses a face", crossing, {{1, 4}}, {}, SymmetryLineError::LineCrossesFace},
      {"zero normal", c, ring, symmetry::Mirror{{0, 0, 0}, {0, 0, 0}}, SymmetryLineError::NoPlane},
  };
  for (const Case& k : cases) {
    Cage d = k.cage;
    const auto r = symmetrize_from_edge_line(d, k.edges, k.plane);
    ASSERT_FALSE(r) << k.name;
    EXPECT_EQ(r.error(), k.error) << k.name;
    EXPECT_EQ(d, k.cage) << k.name;
  }
}

TEST(MirrorFromEdges, PlaneOfAStraightLineAcrossAGrid) {
  Cage g = test::grid(2, 2);  // vertices i + 3 j
  for (Vec3& p : g.vertices) p[2] = 0.1 * p[1] * p[1];
  const std::vector<VertexPair> line{{1, 4}, {4, 7}};
  const auto plane = symmetry_plane_from_edges(g, line);
  ASSERT_TRUE(plane);
  const auto& m = std::get<symmetry::Mirror>(*plane);
  EXPECT_NEAR(std::abs(m.normal[0]), 1.0, 1e-12);
  EXPECT_NEAR(m.origin[0], 1.0, 1e-12);
  EXPECT_EQ(least_squares_plane_normal(std::vector<Vec3>{{1, 1, 1}}, {1, 1, 1}), std::nullopt);
  const auto n =
      least_squares_plane_normal(std::vector<Vec3>{{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}}, {0.5, 0.5, 2});
  ASSERT_TRUE(n);
  EXPECT_NEAR(std::abs((*n)[2]), 1.0, 1e-12);
  EXPECT_TRUE(is_simple_edge_path(g, line));
  EXPECT_TRUE(is_simple_edge_path(g, std::vector<VertexPair>{{0, 1}, {1, 4}, {4, 3}, {3, 0}}));
}

TEST(MirrorFromEdges, PlaneSectionOfADisplayMesh) {
  const CageDisplayMesh m = build_flat_display_mesh(test::cube());
  const auto ring = mesh_plane_section(m, {0, 0, 0.25}, {0, 0, 1});
  EXPECT_EQ(ring.size(), 8u);  // two triangles on each of the four sides
  for (const auto& [a, b] : ring) {
    EXPECT_NEAR(a[2], 0.25, 1e-6);
    EXPECT_NEAR(b[2], 0.25, 1e-6);
  }
  EXPECT_TRUE(mesh_plane_section(m, {0, 0, 5}, {0, 0, 1}).empty());
  EXPECT_TRUE(mesh_plane_section(m, {0, 0, 0}, {0, 0, 0}).empty());
}

}  // namespace
}  // namespace vx::freeform
