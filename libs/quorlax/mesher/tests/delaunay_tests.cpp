#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <tbb/task_arena.h>

#include "quorlax/mesher/delaunay.hpp"
#include "quorlax/mesher/predicates.hpp"

namespace vx::quorlax {
namespace {

// Positive orientation, symmetric adjacency and the empty-sphere property across every face.
void expect_valid(const DelaunayMesh& m, bool delaunay = true) {
  for (std::uint32_t t = 0; t < m.tets.size(); ++t) {
    if (!m.alive[t]) continue;
    const auto& v = m.tets[t].vertices;
    ASSERT_GT(orient3d(m.points[v[0]], m.points[v[1]], m.points[v[2]], m.points[v[3]]), 0) << t;
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = m.tets[t].neighbors[k];
      if (n == kNone) continue;
      ASSERT_TRUE(m.alive[n]) << t;
      const auto f = face_vertices(v, k);
      int back = -1;
      for (int j = 0; j < 4; ++j) {
        if (m.tets[n].neighbors[j] == t) back = j;
      }
      ASSERT_GE(back, 0) << t;
      const auto g = face_vertices(m.tets[n].vertices, back);
      ASSERT_EQ(FaceKey(f[0], f[1], f[2]), FaceKey(g[0], g[1], g[2]));
      if (delaunay) {
        const std::uint32_t apex = m.tets[n].vertices[back];
        ASSERT_LE(insphere(m.points[v[0]], m.points[v[1]], m.points[v[2]], m.points[v[3]], m.points[apex]), 0);
      }
    }
  }
}

double live_volume(const DelaunayMesh& m) {
  double sum = 0;
  for (std::uint32_t t = 0; t < m.tets.size(); ++t) {
    if (!m.alive[t]) continue;
    const auto& v = m.tets[t].vertices;
    const Point& a = m.points[v[0]];
    Point d[3];
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) d[i][k] = m.points[v[i + 1]][k] - a[k];
    }
    sum += (d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) - d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
            d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0])) / 6;
  }
  return sum;
}

TEST(DelaunayMesh, EnclosingTetrahedron) {
  const auto m = DelaunayMesh::from_points({});
  ASSERT_TRUE(m.has_value());
  ASSERT_EQ(m->tets.size(), 1u);
  EXPECT_EQ(m->tets[0].vertices, (std::array<std::uint32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(m->tets[0].neighbors, (std::array<std::uint32_t, 4>{kNone, kNone, kNone, kNone}));
  // Box (0,0,0)-(1,1,1): centre 0.5, half-size 30; corners 2 and 3 swapped for the orientation.
  EXPECT_EQ(m->points[0], (Point{30.5, 30.5, 30.5}));
  EXPECT_EQ(m->points[2], (Point{-29.5, -29.5, 30.5}));
  EXPECT_EQ(m->points[3], (Point{-29.5, 30.5, -29.5}));
  const DelaunayMesh spot = DelaunayMesh::with_bounds({2, 2, 2}, {2, 2, 2});
  EXPECT_GT(orient3d(spot.points[0], spot.points[1], spot.points[2], spot.points[3]), 0);
  EXPECT_DOUBLE_EQ(spot.points[0][0], 2 + 30e-9);
}

TEST(DelaunayMesh, RandomAndDegeneratePointSetsStayValid) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Point> random(800);
  for (auto& p : random) p = {u(rng), u(rng), u(rng)};
  // A grid: many cospherical and coplanar configurations.
  std::vector<Point> grid;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      for (int k = 0; k < 6; ++k) grid.push_back({double(i), double(j), double(k)});
    }
  }
  for (const auto* pts : {&random, &grid}) {
    const auto m = DelaunayMesh::from_points(*pts);
    ASSERT_TRUE(m.has_value());
    expect_valid(*m);
    const double g = m->points[0][0] - m->points[2][0];  // 2 x half-size
    EXPECT_NEAR(live_volume(*m), g * g * g / 3, 1e-9 * g * g * g);
    for (std::uint32_t v = 4; v < m->points.size(); ++v) ASSERT_FALSE(m->tets_around_vertex(v).empty()) << v;
  }
}

// The tetrahedralisation of finite points is Delaunay at every step, which lets insertion leave out its
// checks of the cavity; a point that is not finite, wherever it comes in the order, must still be turned
// away rather than give a mesh.
TEST(DelaunayMesh, PointsThatAreNotFiniteAreTurnedAway) {
  const std::vector<Point> corners{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, 0.3, 0.3}};
  for (const Point bad : {Point{NAN, 0.2, 0.2}, Point{INFINITY, 0.2, 0.2}, Point{0.2, -INFINITY, 0.2}}) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{2}, corners.size()}) {
      std::vector<Point> pts = corners;
      pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(at), bad);
      const auto m = DelaunayMesh::from_points(pts);
      ASSERT_FALSE(m.has_value()) << at;
      EXPECT_EQ(m.error(), InsertError::Outside) << at;
    }
  }
}

// Past the first few thousand points, several threads insert in batches of planned cavities: the mesh
// must still be a valid Delaunay mesh of every point, with the duplicates left out, and the same on any
// number of threads but one.
TEST(DelaunayMesh, BatchesOnSeveralThreadsMakeOneValidMesh) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Point> random(9000);
  for (auto& p : random) p = {u(rng), u(rng), u(rng)};
  for (std::size_t i = 0; i < 300; ++i) random.push_back(random[i * 29]);
  std::vector<Point> grid;  // cospherical and coplanar everywhere
  for (int i = 0; i < 21; ++i) {
    for (int j = 0; j < 21; ++j) {
      for (int k = 0; k < 21; ++k) grid.push_back({double(i), double(j), 0.5 * k});
    }
  }
  for (const auto* pts : {&random, &grid}) {
    std::vector<DelaunayMesh> meshes;
    for (const int threads : {1, 2, 6}) {
      tbb::task_arena arena(threads);
      auto m = arena.execute([&] { return DelaunayMesh::from_points(*pts); });
      ASSERT_TRUE(m.has_value()) << threads;
      expect_valid(*m);
      const double g = m->points[0][0] - m->points[2][0];
      EXPECT_NEAR(live_volume(*m), g * g * g / 3, 1e-9 * g * g * g) << threads;
      std::size_t unused = 0;
      for (std::uint32_t v = 4; v < m->points.size(); ++v) unused += m->tets_around_vertex(v).empty();
      EXPECT_EQ(unused, pts == &random ? 300u : 0u) << threads;
      meshes.push_back(std::move(*m));
    }
    EXPECT_EQ(meshes[1].tets, meshes[2].tets);
    // Points in general position have one Delaunay mesh; the grid's cospherical ones many.
    if (pts == &random) {
      EXPECT_EQ(meshes[1].live_count(), meshes[0].live_count());
    }
  }
}

TEST(DelaunayMesh, DuplicatesOutsidePointsAndSplits) {
  auto m = *DelaunayMesh::from_points(std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
  // One of the two equal inputs (vertices 4 and 8) stays unused, whichever came second.
  EXPECT_NE(m.tets_around_vertex(4).empty(), m.tets_around_vertex(8).empty());
  const auto tets_before = m.live_count();
  const auto points_before = m.points.size();
  const auto made_before = m.new_tets;
  // A point on a vertex answers that vertex and changes nothing, new_tets included: they are still the
  // last insertion's, which a caller must not take for this point's.
  EXPECT_EQ(m.insert_point({1, 0, 0}), 5u);
  const FaceKeySet none;
  EXPECT_EQ(m.insert_point_protected({0, 1, 0}, none), 6u);
  EXPECT_EQ(m.points.size(), points_before);
  EXPECT_EQ(m.live_count(), tets_before);
  EXPECT_EQ(m.new_tets, made_before);

  EXPECT_EQ(m.insert_point({1e6, 0, 0}), std::unexpected(InsertError::Outside));
  EXPECT_EQ(m.points.size(), points_before);

  // A point on the face (0,0,0),(1,0,0),(0,1,0): splitting gives a flat tetrahedron.
  EXPECT_EQ(m.insert_by_split({0.2, 0.2, 0}), std::unexpected(InsertError::Rejected));
  EXPECT_EQ(m.points.size(), points_before);
  expect_valid(m);
  // Bowyer-Watson takes it.
  const auto on_face = m.insert_point({0.2, 0.2, 0});
  ASSERT_TRUE(on_face.has_value());
  expect_valid(m);
  const auto split = m.insert_by_split({0.1, 0.13, 0.1});
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(m.new_tets.size(), 4u);
  expect_valid(m, false);
  EXPECT_EQ(m.tets_around_vertex(*split).size(), 4u);
  EXPECT_TRUE(m.has_edge(*on_face, 5) && m.has_edge(*on_face, 6));
}

TEST(DelaunayMesh, ProtectedTrianglesSurviveOnTheCavityBorder) {
  const auto m0 = *DelaunayMesh::from_points(std::vector<Point>{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {5, 5, 5}});
  ASSERT_TRUE(m0.has_triangle(5, 6, 7));
  // Just beyond the face 5-6-7, inside the sphere of the tetrahedron behind it.
  const Point x{1.4, 1.4, 1.4};
  auto open = m0;
  ASSERT_TRUE(open.insert_point(x).has_value());
  EXPECT_FALSE(open.has_triangle(5, 6, 7));
  auto guarded = m0;
  const FaceKeySet protect{FaceKey(5, 6, 7)};
  ASSERT_TRUE(guarded.insert_point_protected(x, protect).has_value());
  EXPECT_TRUE(guarded.has_triangle(5, 6, 7));
  expect_valid(guarded, false);
}

TEST(DelaunayMesh, ReplaceTetsValidatesTheFilling) {
  auto m = *DelaunayMesh::from_points(std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  std::uint32_t inner = kNone;
  for (std::uint32_t t = 0; t < m.tets.size(); ++t) {
    auto v = m.tets[t].vertices;
    std::sort(v.begin(), v.end());
    if (m.alive[t] && v == std::array<std::uint32_t, 4>{4, 5, 6, 7}) inner = t;
  }
  ASSERT_NE(inner, kNone);
  m.points.push_back({0.1, 0.1, 0.1});
  const std::uint32_t p = 8;
  const auto base = m.tets[inner].vertices;
  std::vector<std::array<std::uint32_t, 4>> four;
  for (int k = 0; k < 4; ++k) {
    four.push_back(base);
    four.back()[k] = p;
  }
  const auto snapshot = m.tets;
  const std::uint32_t old[] = {inner};
  // A face left open, a flat tetrahedron, an interior face used once.
  EXPECT_FALSE(m.replace_tets(old, std::span(four).first(3)));
  auto flat = four;
  flat[0] = {base[0], base[1], base[2], base[2]};
  EXPECT_FALSE(m.replace_tets(old, flat));
  auto swapped = four;
  std::swap(swapped[0][1], swapped[0][2]);
  EXPECT_FALSE(m.replace_tets(old, swapped));
  EXPECT_EQ(m.tets, snapshot);
  EXPECT_TRUE(m.replace_tets(old, four));
  EXPECT_EQ(m.new_tets.size(), 4u);
  EXPECT_EQ(m.last_tet, m.new_tets.front());
  expect_valid(m, false);
  const auto ring = m.tets_around_vertex(p);
  EXPECT_EQ(ring.size(), 4u);
  EXPECT_EQ(m.edge_ring_pairs(ring, p, base[0]).size(), 4u);
}

TEST(VertexKeyTables, KeysIgnoreOrientation) {
  const std::vector<std::array<std::uint32_t, 3>> tris{{1, 2, 3}, {3, 2, 1}};
  const auto positions = triangle_position_map(tris, 10);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions.at(FaceKey(1, 2, 3)), 11u);
  const std::vector<std::array<std::uint32_t, 3>> edges{{7, 3, 11}};
  EXPECT_EQ(edge_value_map(edges).at(EdgeKey(3, 7)), 11u);
  // Skin triangles are keyed in the Delaunay numbering, four enclosing vertices first.
  FaceKeySet set{FaceKey(5, 6, 7)};
  insert_skin_triangle_keys(set, tris);
  EXPECT_EQ(set.size(), 1u);
  FaceKeySet fresh;
  insert_skin_triangle_keys(fresh, std::vector<std::array<std::uint32_t, 3>>{{0, 5, 2}});
  EXPECT_TRUE(fresh.contains(FaceKey(4, 6, 9)));
  insert_skin_triangle_keys(fresh, {});
  EXPECT_EQ(fresh.size(), 1u);
}

}  // namespace
}  // namespace vx::quorlax
