#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "kernel/bridge/shape.hpp"
#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/remesh.hpp"
#include "quorlax/mesher/skin.hpp"
#include "tessellate/discrete_brep.hpp"

namespace vx::quorlax {
namespace {

Skin kernel_skin(const kernel::bridge::ShapeHandle& shape) {
  const auto brep = tessellate::discrete_brep(shape, 0.01, 0.15);
  EXPECT_TRUE(brep.has_value());
  const std::size_t n = brep->edges.size();
  std::unique_ptr<bool[]> flags(new bool[n]);
  for (std::size_t i = 0; i < n; ++i) flags[i] = brep->edges[i].degenerate;
  return build_skin(brep->faces, std::span<const bool>(flags.get(), n), n);
}

TEST(RemeshSurface, EdgesApproachTheTargetSizeAndTheSurfaceStaysClosed) {
  const Skin skin = kernel_skin(kernel::bridge::make_box({0, 0, 0}, {20, 10, 10}));
  ASSERT_EQ(skin_open_edge_count(skin.triangles), 0u);
  const SizeField size = SizeField::from_sources({}, 2, 0, 0.3);
  const auto surface = remesh_surface(skin, size, 8, {});
  ASSERT_TRUE(surface.has_value());
  EXPECT_EQ(skin_open_edge_count(surface->triangles), 0u);
  double sum = 0, longest = 0;
  std::size_t n = 0;
  for (const auto& t : surface->triangles) {
    for (int k = 0; k < 3; ++k) {
      const double l = geo::dist(surface->points[t[k]], surface->points[t[(k + 1) % 3]]);
      sum += l;
      longest = std::max(longest, l);
      ++n;
    }
  }
  EXPECT_NEAR(sum / n, 2, 0.5);
  EXPECT_LT(longest, 2 * 4.0 / 3 * 1.2);
  // Every point stays on the box's surface; corners stay corners.
  for (const Point& p : surface->points) {
    const double d = std::min({p[0], 20 - p[0], p[1], 10 - p[1], p[2], 10 - p[2]});
    EXPECT_NEAR(d, 0, 1e-9);
  }
  std::size_t corners = 0;
  for (const PointKind& k : surface->point_kinds) corners += k.tag == PointKind::Tag::Corner;
  EXPECT_EQ(corners, 8u);
  // Twelve B-rep edges, each split into segments of about 2.
  std::map<std::uint32_t, double> edge_length;
  for (const auto& s : surface->feature_segments) edge_length[s[2]] += geo::dist(surface->points[s[0]], surface->points[s[1]]);
  EXPECT_EQ(edge_length.size(), 12u);
}

TEST(RemeshSurface, CancelAndZeroCycles) {
  const Skin skin = kernel_skin(kernel::bridge::make_box({0, 0, 0}, {10, 10, 10}));
  const SizeField size = SizeField::from_sources({}, 2, 0, 0.3);
  EXPECT_FALSE(remesh_surface(skin, size, 8, [] { return true; }).has_value());
  // The coarsening and the fold removal are asked too: a cancel ends even a run of no cycle.
  EXPECT_FALSE(remesh_surface(skin, size, 0, [] { return true; }).has_value());
  const auto none = remesh_surface(skin, size, 0, [] { return false; });
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(skin_open_edge_count(none->triangles), 0u);
}

TEST(UndoFolds, DuplicatedTrianglesBothGo) {
  SurfaceMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.point_kinds.assign(3, PointKind::face(0));
  m.triangles = {{0, 1, 2}, {0, 2, 1}};
  m.triangle_faces = {0, 0};
  WorkingSurface w = WorkingSurface::from_surface_mesh(m);
  EXPECT_EQ(undo_folds(w), 1u);
  EXPECT_EQ(w.triangle_alive, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_TRUE(w.point_triangles[0].empty());
}

TEST(CollapseEdge, CornersStayUnlessForced) {
  // A fan of four triangles around point 4 in the square (0..2)^2.
  SurfaceMesh m;
  m.points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
  m.point_kinds = {PointKind::corner(), PointKind::corner(), PointKind::corner(), PointKind::corner(), PointKind::face(0)};
  m.triangles = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
  m.triangle_faces.assign(4, 0);
  WorkingSurface w = WorkingSurface::from_surface_mesh(m);
  w.target_size.assign(5, 10.0);
  EXPECT_FALSE(collapse_edge(w, 0, 4, false, false));  // a corner is never removed unforced
  EXPECT_TRUE(collapse_edge(w, 4, 0, false, false));
  EXPECT_EQ(w.point_alive[4], 0);
  EXPECT_EQ(std::count(w.triangle_alive.begin(), w.triangle_alive.end(), 1), 2);
  for (std::uint32_t t = 0; t < 4; ++t) {
    if (w.triangle_alive[t]) {
      EXPECT_GT(w.triangle_normal(t)[2], 0);
    }
  }
}


// A 4 x 3 grid on the plane z = 0, point r * 4 + c at (c, r - 1), each cell cut along its rising
// diagonal: a curve along the middle row (id 7) and, in the second case, one down the second column
// (id 3) make point 5 an edge point or a corner. Collapsing 5 into 6 hands 5's curve segments to 6
// and leaves every other segment as it was.
TEST(CollapseEdge, CurveSegmentsPassToTheKeptPoint) {
  SurfaceMesh m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.points.push_back({double(c), double(r - 1), 0});
  for (std::uint32_t r = 0; r < 2; ++r) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      const std::uint32_t p = r * 4 + c;
      m.triangles.push_back({p, p + 1, p + 5});
      m.triangles.push_back({p, p + 5, p + 4});
    }
  }
  m.triangle_faces.assign(m.triangles.size(), 0);
  using Segments = std::vector<std::array<std::uint32_t, 3>>;
  struct Case {
    bool column, forced;
    Segments after;  // in the numbering of the working surface
  };
  const Case cases[] = {
      {false, false, {{2, 3, 5}, {4, 6, 7}, {6, 7, 7}}},
      {true, true, {{1, 6, 3}, {2, 3, 5}, {4, 6, 7}, {6, 7, 7}, {6, 9, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column ? "corner, forced" : "edge point");
    m.point_kinds.assign(12, PointKind::face(0));
    m.feature_segments = {{2, 3, 5}, {4, 5, 7}, {5, 6, 7}, {6, 7, 7}};  // (2, 3): a segment away from 5
    for (std::uint32_t p : {4u, 5u, 6u, 7u}) m.point_kinds[p] = PointKind::edge(7);
    if (c.column) {
      m.feature_segments.push_back({1, 5, 3});
      m.feature_segments.push_back({5, 9, 3});
      m.point_kinds[5] = PointKind::corner();
    }
    WorkingSurface w = WorkingSurface::from_surface_mesh(m);
    w.target_size.assign(12, 10.0);
    ASSERT_TRUE(collapse_edge(w, 5, 6, c.forced, false));
    EXPECT_EQ(w.point_alive[5], 0);
    Segments after;
    for (const auto& [key, k] : w.feature_edges) after.push_back({key.a, key.b, k});
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after);
  }
}

}  // namespace
}  // namespace vx::quorlax
