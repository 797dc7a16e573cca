#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "quorlax/mesher/optimize.hpp"
#include "quorlax/mesher/quality.hpp"

namespace vx::quorlax {
namespace {

double volume(const VolumeMesh& m) {
  double v = 0;
  for (const auto& t : m.tets) {
    const Point& a = m.points[t[0]];
    Point d[3];
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) d[i][k] = m.points[t[i + 1]][k] - a[k];
    }
    v += (d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) - d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
          d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0])) / 6;
  }
  return v;
}

TEST(OptimizeMesh, FaceFlipImprovesAFlatPair) {
  // Two tetrahedra on a nearly flat shared face: the 2-to-3 flip through the edge (4, 5) is better.
  VolumeMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.9, 0}, {0.5, 0.3, 0.05}, {0.5, 0.3, 0.15}, {0.5, 0.3, -0.15}};
  m.tets = {{0, 1, 2, 4}, {0, 2, 1, 5}};
  // Every point a corner of the skin, so that nothing moves and only flips can act.
  m.skin.point_kinds.assign(6, PointKind::corner());
  const double before = std::min(tet_quality(m.points[0], m.points[1], m.points[2], m.points[4]),
                                 tet_quality(m.points[0], m.points[2], m.points[1], m.points[5]));
  const double v0 = volume(m);
  optimize_mesh(m, SkinProjector{}, 8, {});
  EXPECT_NEAR(volume(m), v0, 1e-12);
  double after = 1;
  for (const auto& t : m.tets) after = std::min(after, tet_quality(m.points[t[0]], m.points[t[1]], m.points[t[2]], m.points[t[3]]));
  EXPECT_GT(after, before);
  EXPECT_EQ(m.tets.size(), 3u);
}

double worst(const VolumeMesh& m) {
  double q = 1;
  for (const auto& t : m.tets) q = std::min(q, tet_quality(m.points[t[0]], m.points[t[1]], m.points[t[2]], m.points[t[3]]));
  return q;
}

// Rings of four to seven vertices around a long interior edge (0, 1): the needles around it give way
// to the best triangulation of the ring, two tetrahedra a triangle, none holding the edge. Four is
// the 4-to-4 flip; a 3-to-2 or 2-to-3 flip alone cannot remove the edge. The ring's second vertex
// is pushed in, so that a fan from it would invert a tetrahedron and the triangulation must avoid it.
TEST(OptimizeMesh, EdgeRemovalRetriangulatesTheRing) {
  for (int n = 4; n <= 7; ++n) {
    SCOPED_TRACE(n);
    VolumeMesh m;
    m.points = {{0, 0, -1.5}, {0, 0, 1.5}};
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, r = i == 1 ? 0.75 : 1.0;
      m.points.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    for (int i = 0; i < n; ++i) {
      const std::uint32_t p = 2 + i, q = 2 + (i + 1) % n;
      m.tets.push_back({0, 1, p, q});
    }
    m.skin.point_kinds.assign(m.points.size(), PointKind::corner());
    const double before = worst(m), v0 = volume(m);
    ASSERT_GT(before, 0);
    optimize_mesh(m, SkinProjector{}, 8, {});
    EXPECT_NEAR(volume(m), v0, 1e-12);
    EXPECT_EQ(m.tets.size(), 2u * (n - 2));
    for (const auto& t : m.tets) {
      EXPECT_FALSE(std::find(t.begin(), t.end(), 0u) != t.end() && std::find(t.begin(), t.end(), 1u) != t.end());
    }
    EXPECT_GT(worst(m), before * 1.01);
  }
}

// An edge on the skin has an open ring: the tetrahedra around it stay as they are.
TEST(OptimizeMesh, EdgeOnTheSkinIsKept) {
  VolumeMesh m;
  m.points = {{0, 0, -1.5}, {0, 0, 1.5}};
  for (int i = 0; i < 5; ++i) {
    const double a = 2 * M_PI * i / 5;
    m.points.push_back({std::cos(a), std::sin(a), 0});
  }
  for (std::uint32_t i = 0; i < 4; ++i) m.tets.push_back({0, 1, 2 + i, 3 + i});
  m.skin.points = m.points;
  m.skin.point_kinds.assign(m.points.size(), PointKind::corner());
  m.skin.triangles = {{0, 1, 2}, {0, 1, 6}};
  m.skin.triangle_faces = {0, 1};
  const VolumeMesh before = m;
  optimize_mesh(m, SkinProjector{}, 8, {});
  for (const auto& t : m.tets) {
    EXPECT_TRUE(std::find(t.begin(), t.end(), 0u) != t.end() && std::find(t.begin(), t.end(), 1u) != t.end());
  }
  EXPECT_NEAR(volume(m), volume(before), 1e-12);
}

// A free vertex just above the plane of the other three: the mean of its neighbours lies in that
// plane and is refused, the climb along the quality's gradient lifts it.
TEST(OptimizeMesh, FlatTetrahedronsFreeVertexClimbs) {
  VolumeMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 0.01}};
  m.tets = {{0, 1, 2, 3}};
  m.skin.point_kinds.assign(3, PointKind::corner());
  const std::vector<Point> corners(m.points.begin(), m.points.begin() + 3);
  const double before = worst(m);
  ASSERT_GT(before, 0);
  optimize_mesh(m, SkinProjector{}, 8, {});
  ASSERT_EQ(m.tets.size(), 1u);
  EXPECT_GT(worst(m), 4 * before);
  EXPECT_EQ(std::vector<Point>(m.points.begin(), m.points.begin() + 3), corners);
}

// A flat tetrahedron with two faces on the skin (p q g, p q h), the skin bent along p q, over three
// tetrahedra around its interior edge g h: splitting g h at a vertex that climbs away from the skin
// leaves a better worst, the same volume and both skin faces.
TEST(SplitEdge, LiftsACapOffTheSkinAndRefusesSkinEdges) {
  const std::vector<Point> start{{0, -1, 0}, {0, 1, 0}, {-1, 0, -0.25}, {1, 0, -0.25}, {0, -0.3, -1.5}, {0, 0.3, -1.5}};
  enum : std::uint32_t { p, q, g, h, x, y };
  OptimizerState s;
  s.tets = {{p, q, g, h}, {q, g, h, y}, {g, h, x, y}, {p, g, h, x}};
  std::vector<Point> pts = start;
  for (auto& t : s.tets) {
    if (tet_quality(pts[t[0]], pts[t[1]], pts[t[2]], pts[t[3]]) < 0) std::swap(t[0], t[1]);
  }
  s.alive.assign(s.tets.size(), 1);
  s.vertex_tets.assign(pts.size(), {});
  for (std::uint32_t i = 0; i < s.tets.size(); ++i)
    for (std::uint32_t v : s.tets[i]) s.vertex_tets[v].push_back(i);
  s.skin_index = {{FaceKey(p, q, g), 0}, {FaceKey(p, q, h), 1}};
  auto live = [&] {
    VolumeMesh m;
    m.points = pts;
    for (std::size_t i = 0; i < s.tets.size(); ++i)
      if (s.alive[i]) m.tets.push_back(s.tets[i]);
    return m;
  };
  const VolumeMesh before = live();
  EXPECT_FALSE(split_edge(s, pts, p, q));
  EXPECT_EQ(pts.size(), start.size());
  ASSERT_TRUE(split_edge(s, pts, g, h));
  const VolumeMesh after = live();
  EXPECT_EQ(pts.size(), start.size() + 1);
  EXPECT_EQ(after.tets.size(), 8u);
  EXPECT_NEAR(volume(after), volume(before), 1e-12);
  EXPECT_GT(worst(after), 1.01 * worst(before));
  EXPECT_TRUE(std::equal(start.begin(), start.end(), pts.begin()));
  for (const auto& [f, at] : s.skin_index) {
    int holders = 0;
    for (const auto& t : after.tets) holders += std::ranges::all_of(f.v, [&](std::uint32_t v) { return std::ranges::find(t, v) != t.end(); });
    EXPECT_EQ(holders, 1);
  }
}

TEST(OptimizeMesh, GoodMeshComesBackUnchanged) {
  VolumeMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  m.tets = {{0, 1, 2, 3}};
  m.skin.points = m.points;
  m.skin.point_kinds.assign(4, PointKind::corner());
  m.skin.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  m.skin.triangle_faces = {0, 1, 2, 3};
  const VolumeMesh before = m;
  optimize_mesh(m, SkinProjector{}, 8, {});
  EXPECT_EQ(m.tets, before.tets);
  EXPECT_EQ(m.points, before.points);
  optimize_mesh(m, SkinProjector{}, 0, {});
  EXPECT_EQ(m.tets, before.tets);
}

TEST(TryReplaceTets, RefusesUnequalVolumesAndSmallGains) {
  OptimizerState s;
  const std::vector<Point> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  s.tets = {{0, 1, 2, 3}};
  s.alive = {1};
  s.vertex_tets.assign(5, {});
  for (std::uint32_t v : s.tets[0]) s.vertex_tets[v].push_back(0);
  const std::uint32_t old[] = {0};
  // A different volume.
  EXPECT_FALSE(try_replace_tets(s, p, old, {{0, 1, 2, 4}}));
  // The same tetrahedron: no gain.
  EXPECT_FALSE(try_replace_tets(s, p, old, {{1, 2, 0, 3}}));
  EXPECT_EQ(s.tets.size(), 1u);
  EXPECT_EQ(orient_skin_triangle(p, 0, 1, 2, 3), (std::array<std::uint32_t, 3>{0, 1, 2}));
  EXPECT_EQ(orient_skin_triangle(p, 0, 2, 1, 3), (std::array<std::uint32_t, 3>{0, 1, 2}));
}

}  // namespace
}  // namespace vx::quorlax
