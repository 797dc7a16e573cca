#include <gtest/gtest.h>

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
