#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "quorlax/mesher/skin.hpp"

namespace vx::quorlax {
namespace {

using tessellate::DiscreteFace;
using Tri = std::array<std::uint32_t, 3>;

Point corner(int i, double size = 1) { return {size * (i & 1), size * ((i >> 1) & 1), size * ((i >> 2) & 1)}; }

// The six faces of a cube, each two triangles wound outwards and listing its four edges; `jitter`
// moves the first face's copy of corner 0 along x.
std::vector<DiscreteFace> cube_faces(double jitter = 0, bool curvature = false) {
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::map<std::pair<int, int>, std::uint64_t> edge_ids;
  std::vector<DiscreteFace> faces;
  for (const auto& q : quads) {
    DiscreteFace f;
    for (int k = 0; k < 4; ++k) f.nodes.push_back(corner(q[k]));
    if (curvature) f.curvatures = {0.5, 0.5, 0.5, 0.5};
    f.triangles = {{0, 1, 2}, {0, 2, 3}};
    for (std::uint32_t k = 0; k < 4; ++k) {
      const int a = q[k], b = q[(k + 1) % 4];
      const auto key = std::minmax(a, b);
      const auto id = edge_ids.try_emplace(key, edge_ids.size()).first->second;
      f.edge_polylines.push_back({id, {k, (k + 1) % 4}});
    }
    faces.push_back(f);
  }
  faces[0].nodes[0][0] += jitter;
  return faces;
}

TEST(BuildSkin, WeldsTheCubeIntoAClosedSurface) {
  const auto faces = cube_faces();
  const Skin skin = build_skin(faces, {}, 12);
  EXPECT_EQ(skin.points.size(), 8u);
  EXPECT_EQ(skin.triangles.size(), 12u);
  EXPECT_EQ(skin.triangle_faces, (std::vector<std::uint32_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
  EXPECT_EQ(skin.corners, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(skin.edges.size(), 12u);
  for (const auto& e : skin.edges) EXPECT_EQ(e.size(), 2u);
  EXPECT_EQ(skin.face_count, 6u);
  EXPECT_TRUE(skin.curvature.empty());
  EXPECT_EQ(skin_open_edge_count(skin.triangles), 0u);
}

TEST(BuildSkin, WeldToleranceIsABillionthOfTheModel) {
  // The box diagonal is sqrt(3): e = 1.732e-9.
  const double e = 1e-9 * std::sqrt(3.0);
  const Skin near = build_skin(cube_faces(0.5 * e), {}, 12);
  EXPECT_EQ(near.points.size(), 8u);
  EXPECT_EQ(skin_open_edge_count(near.triangles), 0u);
  const Skin far = build_skin(cube_faces(2 * e), {}, 12);
  EXPECT_EQ(far.points.size(), 9u);
  EXPECT_GT(skin_open_edge_count(far.triangles), 0u);
}

TEST(BuildSkin, InteriorPointsStayApartAndCollapsedTrianglesGo) {
  // Two faces sharing the point (0.5, 0.5, 0) inside each: not on an edge, so not welded.
  DiscreteFace a, b;
  a.nodes = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0}};
  a.triangles = {{0, 1, 2}};
  a.edge_polylines = {{0, {0, 1}}};
  b.nodes = {{0.5, 0.5, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  b.triangles = {{0, 2, 1}, {2, 3, 0}};  // the second collapses once 2 and 3 weld
  b.edge_polylines = {{0, {1, 2, 3}}, {1, {3}}};
  const std::vector<DiscreteFace> faces{a, b};
  const bool degenerated[] = {false, true};
  const Skin skin = build_skin(faces, degenerated, 2);
  EXPECT_EQ(skin.points.size(), 4u);  // 3 of face a + the interior point of face b
  EXPECT_EQ(skin.triangles, (std::vector<Tri>{{0, 1, 2}, {3, 0, 1}}));
  EXPECT_EQ(skin.triangle_faces, (std::vector<std::uint32_t>{0, 1}));
  // Edge 0 keeps face a's chain; edge 1 is degenerated: its point is a corner, its entry empty.
  EXPECT_EQ(skin.edges[0], (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(skin.edges[1].empty());
  EXPECT_EQ(skin.corners, (std::vector<std::uint32_t>{0, 1}));
}

TEST(BuildSkin, ConeApexWeldsIntoOneCorner) {
  // A fan around an apex listed as a degenerated edge of three coincident nodes.
  DiscreteFace f;
  f.nodes = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  f.triangles = {{3, 4, 0}, {4, 5, 1}, {5, 3, 2}};
  f.edge_polylines = {{0, {0, 1, 2}}, {1, {3, 4, 5}}};
  const bool degenerated[] = {true, false};
  const Skin skin = build_skin(std::vector<DiscreteFace>{f}, degenerated, 2);
  EXPECT_EQ(skin.points.size(), 4u);
  EXPECT_TRUE(skin.edges[0].empty());
  EXPECT_EQ(skin.edges[1].size(), 3u);
  EXPECT_EQ(skin.corners, (std::vector<std::uint32_t>{0, 1, 3}));
}

TEST(BuildSkin, CurvatureMergesByMaximumOrIsDropped) {
  auto faces = cube_faces(0, true);
  faces[1].curvatures[0] = 2;  // corner 4
  const Skin skin = build_skin(faces, {}, 12);
  ASSERT_EQ(skin.curvature.size(), 8u);
  EXPECT_EQ(skin.curvature[0], 0.5);
  EXPECT_EQ(*std::max_element(skin.curvature.begin(), skin.curvature.end()), 2);
  faces[3].curvatures.clear();
  EXPECT_TRUE(build_skin(faces, {}, 12).curvature.empty());
}

TEST(SkinOpenEdgeCount, FlippedAndOpenSurfacesCount) {
  const Skin skin = build_skin(cube_faces(), {}, 12);
  auto flipped = skin.triangles;
  std::swap(flipped[0][1], flipped[0][2]);
  EXPECT_GT(skin_open_edge_count(flipped), 0u);
  auto open = skin.triangles;
  open.pop_back();
  EXPECT_EQ(skin_open_edge_count(open), 3u);  // the edges facing the removed triangle
  EXPECT_EQ(skin_open_edge_count({}), 0u);
}

}  // namespace
}  // namespace vx::quorlax
