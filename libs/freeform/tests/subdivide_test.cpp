#include "freeform/subdivide.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

using test::cube;

double max_gap(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  double g = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) g = std::max(g, distance(a[i], b[i]));
  return g;
}

TEST(Subdivision, CountsOfCubeAndTriangle) {
  const Cage c = cube();
  const SmoothMesh one = subdivide_cage(c, 1);
  EXPECT_EQ(one.positions.size(), 26u);
  EXPECT_EQ(one.quads.size(), 24u);
  EXPECT_EQ(one.patch_count, 6u);
  EXPECT_EQ(one.resolution, 2u);
  const auto grids = subdivided_surface_points(one);
  ASSERT_EQ(grids.size(), 6u);
  for (const auto& g : grids) {
    EXPECT_EQ(g.points.size(), 9u);
    EXPECT_EQ(g.rows, 3u);
    EXPECT_EQ(g.columns, 3u);
  }
  const SmoothMesh two = subdivide_cage(c, 2);
  EXPECT_EQ(two.quads.size(), 96u);
  EXPECT_EQ(two.resolution, 4u);
  EXPECT_EQ(subdivided_surface_points(two)[0].points.size(), 25u);

  // Levels 0 and 1 agree; levels past the largest any caller uses are cut down to it.
  const SmoothMesh zero = subdivide_cage(c, 0);
  EXPECT_EQ(zero.positions, one.positions);
  EXPECT_EQ(zero.quads, one.quads);
  EXPECT_EQ(subdivide_cage(c, 1000).quads.size(), subdivide_cage(c, max_subdivision_levels).quads.size());
  EXPECT_EQ(body_subdivision_levels(0), 1u);
  EXPECT_EQ(body_subdivision_levels(7), 4u);
  EXPECT_EQ(display_subdivision_levels(7), 3u);

  Cage tri;
  tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tri.faces = {{0, 1, 2}};
  EXPECT_EQ(cage_corner_vertices(tri, build_cage_topology(tri)), (std::vector<std::uint32_t>{0, 1, 2}));
  const SmoothMesh t = subdivide_cage(tri, 1);
  EXPECT_EQ(t.quads.size(), 3u);
  EXPECT_EQ(t.patch_count, 3u);
  EXPECT_EQ(t.resolution, 1u);
  EXPECT_EQ(t.patch, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(t.face_source, (std::vector<std::uint32_t>{0, 0, 0}));
  for (int v = 0; v < 3; ++v) EXPECT_EQ(t.positions[v], tri.vertices[v]);
  EXPECT_EQ(subdivided_surface_points(t).size(), 3u);
  EXPECT_EQ(subdivided_surface_points(t)[0].points.size(), 4u);
}

// Old vertices keep their numbers through every refinement, so a cage vertex's limit position must be
// the same whatever the level; the valence-3 corner of the cube [-1, 1]^3 has the closed form 1/2
// ((9 P + 4 sum E + sum D) / 24 on the cage).
TEST(Subdivision, LimitPositionsDoNotDependOnTheLevel) {
  const Cage c = cube();
  const auto once = subdivide_cage_once(c);
  ASSERT_EQ(once.size(), 8u);
  for (std::uint32_t level = 1; level <= 4; ++level) {
    const SmoothMesh m = subdivide_cage(c, level);
    const std::vector<Vec3> first(m.positions.begin(), m.positions.begin() + 8);
    EXPECT_LT(max_gap(first, once), 1e-12) << level;
  }
  for (const Vec3& p : once)
    for (double x : p) EXPECT_NEAR(std::abs(x), 0.5, 1e-12);

  // A pentagon's centre (valence 5 after the first step) and an n-gon cage converge in the same way.
  Cage prism;
  for (int k = 0; k < 5; ++k) {
    const double a = 2 * 3.14159265358979323846 * k / 5;
    prism.vertices.push_back({std::cos(a), std::sin(a), -1.0});
  }
  for (int k = 0; k < 5; ++k) prism.vertices.push_back({prism.vertices[k][0], prism.vertices[k][1], 1.0});
  prism.faces = {{4, 3, 2, 1, 0}, {5, 6, 7, 8, 9}};
  for (std::uint32_t k = 0; k < 5; ++k) prism.faces.push_back({k, (k + 1) % 5, (k + 1) % 5 + 5, k + 5});
  const SmoothMesh p2 = subdivide_cage(prism, 2), p4 = subdivide_cage(prism, 4);
  // The face points of the first refinement keep their numbers too (vertices, edges, faces).
  const std::size_t first_level = 10 + 15 + 7;
  const std::vector<Vec3> a(p2.positions.begin(), p2.positions.begin() + first_level),
      b(p4.positions.begin(), p4.positions.begin() + first_level);
  EXPECT_LT(max_gap(a, b), 1e-12);
}

TEST(Subdivision, CreasesAndCorners) {
  Cage sharp = cube();
  test::all_edges_creased(sharp);
  EXPECT_EQ(cage_corner_vertices(sharp, build_cage_topology(sharp)).size(), 8u);
  EXPECT_EQ(subdivide_cage_once(sharp), sharp.vertices);
  const SmoothMesh m = subdivide_cage(sharp, 3);
  for (const Vec3& p : m.positions) {
    const double far = std::max({std::abs(p[0]), std::abs(p[1]), std::abs(p[2])});
    EXPECT_NEAR(far, 1.0, 1e-12);  // on the cube's surface: faces stay flat
  }
  // The refined edges along a crease stay creased at every level: 12 edges x 2^3 pieces.
  EXPECT_EQ(m.creases.size(), 96u);

  // One creased edge: its two ends follow the smooth (dart) rule, and the surface keeps a fold along the
  // edge at every level while the uncreased cube becomes smooth there.
  Cage one = cube();
  one.creases = {{0, 1}};
  EXPECT_TRUE(cage_corner_vertices(one, build_cage_topology(one)).empty());
  EXPECT_EQ(subdivide_cage(one, 3).creases.size(), 8u);
  const auto fold = [](const Cage& cage) {
    const SmoothMesh s = subdivide_cage(cage, 4);
    // The point of edge 0-1 is vertex 8 + its edge number; compare the normals of the quads around it.
    const auto point = static_cast<std::uint32_t>(8 + *build_cage_topology(cage).find_edge(0, 1));
    std::vector<Vec3> normals;
    for (const auto& q : s.quads)
      if (std::find(q.begin(), q.end(), point) != q.end())
        normals.push_back(
            normalise_or_zero(cross(s.positions[q[2]] - s.positions[q[0]], s.positions[q[3]] - s.positions[q[1]])));
    double smallest = 1.0;
    for (const Vec3& a : normals)
      for (const Vec3& b : normals) smallest = std::min(smallest, dot(a, b));
    return smallest;
  };
  EXPECT_LT(fold(one), 0.5);     // more than 60 degrees between the two sides
  EXPECT_GT(fold(cube()), 0.9);  // smooth
  // A pair stored larger index first is no crease.
  Cage reversed = cube();
  reversed.creases = {{1, 0}};
  EXPECT_TRUE(subdivide_cage(reversed, 1).creases.empty());
  EXPECT_EQ(subdivide_cage(reversed, 2).positions, subdivide_cage(cube(), 2).positions);
}

TEST(Subdivision, FlatOpenQuadAndLooseVertex) {
  Cage q;
  q.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {7, 7, 7}};
  q.faces = {{0, 1, 2, 3}};
  EXPECT_EQ(cage_corner_vertices(q, build_cage_topology(q)), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  const auto grids = subdivided_surface_points(subdivide_cage(q, 1));
  ASSERT_EQ(grids.size(), 1u);
  ASSERT_EQ(grids[0].points.size(), 9u);
  for (const Vec3& p : grids[0].points) EXPECT_EQ(p[2], 0.0);
  EXPECT_EQ(grids[0].points[0], q.vertices[0]);
  EXPECT_EQ(grids[0].points[2], q.vertices[1]);  // u runs from corner 0 towards corner 1
  EXPECT_EQ(grids[0].points[8], q.vertices[2]);
  EXPECT_EQ(grids[0].points[6], q.vertices[3]);
  EXPECT_EQ(subdivide_cage_once(q)[4], q.vertices[4]);
}

// subdivide_cage carries each level's adjacency over to the next; the steps one by one, each deriving
// its adjacency afresh, must give the same mesh bit for bit.
TEST(Subdivision, ChainedStepsAgreeWithTheWholeRun) {
  Cage creased = test::cube();
  creased.creases = {{0, 1}, {1, 3}, {3, 2}};
  Cage open = test::grid(3, 2);
  open.vertices.push_back({1.5, 3, 1});
  open.faces.push_back({8, 9, 10, 11, 12});  // a pentagon on the top border
  Cage repeated = test::grid(2, 1);
  repeated.faces.push_back({2, 5, 2, 1});  // a face running over one edge twice
  for (const Cage& c : {test::cube(), creased, open, test::torus(5, 4), repeated}) {
    SubdivisionMesh m = subdivision_mesh_of(c);
    for (int level = 0; level < 3; ++level) m = subdivision_step(m).mesh;
    const SmoothMesh whole = subdivide_cage(c, 3);
    EXPECT_EQ(whole.positions, limit_positions(m));
    EXPECT_EQ(whole.creases, m.creases);
    ASSERT_EQ(whole.quads.size(), m.face_count());
    for (std::size_t q = 0; q < whole.quads.size(); ++q)
      for (std::size_t k = 0; k < 4; ++k) ASSERT_EQ(whole.quads[q][k], m.face_vertices[4 * q + k]);
  }
}

// Neighbouring patches share their border points exactly.
TEST(Subdivision, PatchGridsMeetOnTheirBorders) {
  const Cage c = cube();
  const SmoothMesh m = subdivide_cage(c, 3);
  const auto grids = subdivided_surface_points(m);
  const std::size_t r = m.resolution + 1;
  // Faces 0 (loop 0 2 3 1) and 2 (loop 0 1 5 4) share the edge 0-1: it is the column u = 0 of the first
  // and the row v = 0 of the second.
  for (std::size_t k = 0; k < r; ++k) EXPECT_EQ(grids[0].points[k * r], grids[2].points[k]);
}

}  // namespace
}  // namespace vx::freeform
