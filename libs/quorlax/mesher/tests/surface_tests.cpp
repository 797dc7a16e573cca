/*
 * Checks the editable surface between its import and its export, on meshes small enough to number
 * by hand. A skin or a surface mesh becomes a WorkingSurface, whose pieces are marked dead rather
 * than erased, and to_surface_mesh then packs the live ones under new indices. The last test
 * builds the projector from the same square skin and looks up its faces and curves by their ids.
 */
#include <gtest/gtest.h>

#include "quorlax/mesher/skin.hpp"
#include "quorlax/mesher/surface.hpp"

namespace vx::quorlax {
namespace {

using Ids = std::vector<std::uint32_t>;

// A square of two triangles on face 3 with its four sides on B-rep edges 0..3, plus a point that no
// triangle uses.
Skin square_skin() {
  Skin s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
  s.triangles = {{0, 1, 2}, {0, 2, 3}};
  s.triangle_faces = {3, 3};
  s.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  s.corners = {0, 2};
  s.face_count = 4;
  return s;
}

TEST(WorkingSurface, FromSkinClassifiesPoints) {
  const WorkingSurface w = WorkingSurface::from_skin(square_skin());
  // Point 0 also lies on edges 0 and 3; being listed as a corner takes precedence.
  EXPECT_EQ(w.point_kinds[0], PointKind::corner());
  EXPECT_EQ(w.point_kinds[1], PointKind::edge(1));  // on edges 0 and 1: the later one
  EXPECT_EQ(w.point_kinds[3], PointKind::edge(3));
  EXPECT_EQ(w.point_alive[4], 0);
  EXPECT_EQ(w.point_triangles[2], (Ids{0, 1}));
  EXPECT_EQ(w.feature_edges.at(EdgeKey(0, 3)), 3u);
  const SurfaceMesh m = w.to_surface_mesh();
  EXPECT_EQ(m.points.size(), 4u);  // the unused point is dropped
  // Segments come out sorted with the lower point first, so edge 3, given as {3, 0}, is second as
  // {0, 3, 3}.
  EXPECT_EQ(m.feature_segments,
            (std::vector<std::array<std::uint32_t, 3>>{{0, 1, 0}, {0, 3, 3}, {1, 2, 1}, {2, 3, 2}}));
  EXPECT_EQ(WorkingSurface::from_surface_mesh(m).to_surface_mesh(), m);
}

TEST(WorkingSurface, ExportRenumbersDenselyAndDropsDeadPieces) {
  WorkingSurface w = WorkingSurface::from_skin(square_skin());
  const std::uint32_t c = w.add_surface_point({0.5, 0.5, 0}, PointKind::face(3));
  // Triangle 1 is removed by hand: its flag is cleared and it leaves the lists of its points 0, 2
  // and 3, so that flags and lists agree.
  w.triangle_alive[1] = 0;
  w.point_triangles[0] = {0};
  w.point_triangles[2] = {0};
  w.point_triangles[3].clear();
  w.point_alive[3] = 0;
  w.add_triangle({0, 2, c}, 3);
  const SurfaceMesh m = w.to_surface_mesh();
  ASSERT_EQ(m.points.size(), 4u);
  // The new point had index 5; with 3 and 4 dead it moves down to 3, and the added triangle {0, 2,
  // 5} becomes {0, 2, 3}.
  EXPECT_EQ(m.points[3], (Point{0.5, 0.5, 0}));
  EXPECT_EQ(m.triangles, (std::vector<std::array<std::uint32_t, 3>>{{0, 1, 2}, {0, 2, 3}}));
  // The segments to point 3 are gone.
  EXPECT_EQ(m.feature_segments, (std::vector<std::array<std::uint32_t, 3>>{{0, 1, 0}, {1, 2, 1}}));
}

TEST(WorkingSurface, EdgesNeighboursAndReclassification) {
  SurfaceMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.point_kinds.assign(4, PointKind::face(0));
  m.triangles = {{0, 1, 2}, {2, 1, 3}};
  m.triangle_faces = {0, 1};
  m.feature_segments = {{0, 1, 7}, {1, 3, 4}};
  WorkingSurface w = WorkingSurface::from_surface_mesh(m);
  // Sides 0-2 and 2-3 are not listed: the triangles run them only from the higher index to the
  // lower (2 to 0, 3 to 2). On a closed, consistently wound surface each edge is run both ways, so
  // none would be missing.
  EXPECT_EQ(w.unique_edges(), (std::vector<std::array<std::uint32_t, 2>>{{0, 1}, {1, 2}, {1, 3}}));
  EXPECT_EQ(w.point_neighbours(1), (Ids{0, 2, 3}));
  EXPECT_EQ(w.triangles_containing(w.point_triangles[1], 3), (Ids{1}));
  EXPECT_EQ(w.opposite_vertex_set(w.point_triangles[1], 1, 2), (std::set<std::uint32_t>{0, 3}));
  EXPECT_EQ(w.triangle_normal(0), (Point{0, 0, 1}));
  // Point 1: two feature edges of different B-rep edges, to 0 and 3: the lower neighbour's edge.
  w.reclassify_point(1);
  EXPECT_EQ(w.point_kinds[1], PointKind::edge(7));
  w.reclassify_point(2);  // on faces 0 and 1 without feature edge
  EXPECT_EQ(w.point_kinds[2], PointKind::corner());
  // Point 0 is where curve 7 ends, so it has to stay fixed as a corner.
  w.reclassify_point(0);  // one feature edge
  EXPECT_EQ(w.point_kinds[0], PointKind::corner());
}

TEST(SkinProjector, OneTreePerFaceAndOnePolylinePerEdge) {
  const SkinProjector p = build_skin_projector(square_skin());
  ASSERT_EQ(p.faces.size(), 4u);
  // Faces 0 to 2 have no triangles but keep their slots, so that a face id indexes the list
  // directly; a query there finds nothing.
  EXPECT_FALSE(p.faces[0].nearest_point({0, 0, 0}).has_value());
  const auto hit = p.faces[3].nearest_point({0.25, 0.5, 2});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->point, (Point{0.25, 0.5, 0}));
  ASSERT_EQ(p.curves.size(), 4u);
  // The polyline keeps the direction of the skin's chain {2, 3}.
  EXPECT_EQ(p.curves[2], (std::vector<Point>{{1, 1, 0}, {0, 1, 0}}));
}

}  // namespace
}  // namespace vx::quorlax
