/*
 * Builds cages from primitives and from sketch curves and checks their counts, positions,
 * closedness and orientation. Expected counts follow from the grid structure, so they show whether
 * seams are shared and whether too small or too large counts are adjusted. Orientation is tested
 * by running orient_cage_outward on a copy, which must change nothing. The sketch tests begin with
 * resampling and path frames and go on to the extrude, revolve, pipe, sweep and loft builders.
 * Several comparisons are exact and so fix the vertex and face order too.
 */
#include "freeform/primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "freeform/vec3.hpp"
#include "validity.hpp"

namespace vx::freeform {
namespace {

using Faces = std::vector<std::vector<std::uint32_t>>;

void expect_near(const Vec3& a, const Vec3& b, double tol = 1e-12) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << k;
}

// Counts edges with exactly one face, so a closed cage gives 0 and an open tube gives the edges of
// its two end rings.
std::size_t boundary_edges(const Cage& c) {
  const CageTopology t = build_cage_topology(c);
  return static_cast<std::size_t>(
      std::count_if(t.edge_faces.begin(), t.edge_faces.end(), [](const auto& l) { return l.size() == 1; }));
}

TEST(PrimitiveCages, Box) {
  // Zero divisions act as one, so both triples must give the same eight corners at +-1, half the
  // size of 2.
  for (const auto faces : {std::array<std::uint32_t, 3>{1, 1, 1}, std::array<std::uint32_t, 3>{0, 0, 0}}) {
    const Cage b = primitive_cage(primitive::Box{{2, 2, 2}, faces});
    EXPECT_EQ(b.vertices,
              (std::vector<Vec3>{
                  {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}));
    EXPECT_EQ(b.faces, (Faces{{3, 2, 1, 0}, {4, 5, 6, 7}, {4, 7, 3, 0}, {1, 2, 6, 5}, {1, 5, 4, 0}, {3, 7, 6, 2}}));
  }
  // The surface of a 3 x 4 x 5 lattice of points has 60 - 6 inner = 54 vertices, and the faces
  // number 2 (2*3 + 3*4 + 4*2) = 52. The set below shows that no vertex is doubled along the box's
  // edges.
  const Cage big = box_cage({3, 4, 5}, {2, 3, 4});
  EXPECT_EQ(big.vertices.size(), 54u);
  EXPECT_EQ(big.faces.size(), 52u);
  EXPECT_EQ(std::set<Vec3>(big.vertices.begin(), big.vertices.end()).size(), 54u);
  EXPECT_TRUE(cage_is_closed(big));
  EXPECT_EQ(test::cage_problem(big), "");
  Cage outward = big;
  orient_cage_outward(outward);
  EXPECT_EQ(outward, big);
  // Counts past what the panels offer are cut down rather than allocating without bound.
  EXPECT_EQ(box_cage({1, 1, 1}, {4000000000u, 1, 1}).faces.size(), 2u * (32 + 1 + 32));
}

TEST(PrimitiveCages, PlaneCylinderSphereTorusQuadball) {
  const Cage p = primitive_cage(primitive::Plane{{2, 2}, {0, 0}});
  EXPECT_EQ(p.vertices.size(), 4u);
  EXPECT_EQ(p.faces, (Faces{{0, 1, 3, 2}}));
  EXPECT_NEAR((*cage_face_normal(p, 0))[2], 1.0, 1e-15);

  // Two segments are raised to three and zero rows to one, giving 3 faces, 6 vertices and two open
  // ends of three edges.
  const Cage c = primitive_cage(primitive::Cylinder{2, 4, 2, 0});
  EXPECT_EQ(c.vertices.size(), 6u);
  EXPECT_EQ(c.faces.size(), 3u);
  EXPECT_EQ(boundary_edges(c), 6u);
  const Cage tube = primitive_cage(primitive::Cylinder{2, 4, 8, 3});
  for (std::uint32_t f = 0; f < tube.faces.size(); ++f) {
    const Vec3 n = *cage_face_normal(tube, f);
    const Vec3 at = tube.vertices[tube.faces[f][0]];
    EXPECT_GT(n[0] * at[0] + n[1] * at[1], 0.0);  // away from the axis
  }

  // Fewer than two rings act as two: two poles and one circle of five vertices, joined by ten
  // triangles. Vertex 1 lies on that circle, at z = 0.
  for (std::uint32_t rings : {0u, 1u, 2u}) {
    const Cage s = primitive_cage(primitive::Sphere{2, 5, rings});
    EXPECT_EQ(s.vertices.size(), 7u);
    EXPECT_EQ(s.faces.size(), 10u);
    EXPECT_NEAR(s.vertices[1][2], 0.0, 1e-15);
  }
  // Four rings have three circles between the poles: 3 * 8 + 2 = 26 vertices and 4 * 8 = 32 faces.
  const Cage s = primitive_cage(primitive::Sphere{2, 8, 4});
  EXPECT_EQ(s.vertices.size(), 26u);
  EXPECT_EQ(s.faces.size(), 32u);
  EXPECT_TRUE(cage_is_closed(s));
  EXPECT_EQ(test::cage_problem(s), "");
  Cage so = s;
  orient_cage_outward(so);
  EXPECT_EQ(so, s);

  const Cage t = primitive_cage(primitive::Torus{6, 2, 8, 6});
  EXPECT_EQ(t.vertices.size(), 48u);
  EXPECT_EQ(t.faces.size(), 48u);
  EXPECT_EQ(boundary_edges(t), 0u);
  EXPECT_EQ(test::cage_problem(t), "");

  const Cage q = primitive_cage(primitive::Quadball{4, 1});
  EXPECT_EQ(q.vertices.size(), 8u);
  EXPECT_EQ(q.faces.size(), 6u);
  for (const Vec3& v : q.vertices) EXPECT_NEAR(length(v), 2.0, 1e-12);
  EXPECT_EQ(primitive_cage(primitive::Quadball{4, 3}).faces.size(), 54u);
}

TEST(SketchCages, RingsAndResampling) {
  // The points all coincide because just the connectivity matters. Three rings have two gaps, with
  // 4 faces each when the rings are closed and 3 when they are open.
  std::vector<Polyline> rings(3, Polyline(4, Vec3{}));
  EXPECT_EQ(cage_from_rings(rings, true).faces.size(), 8u);
  EXPECT_EQ(cage_from_rings(rings, false).faces.size(), 6u);
  EXPECT_EQ(cage_from_rings(rings, true).vertices.size(), 12u);

  const std::vector<Vec3> corner{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  // The path has length 2, and five points leave four gaps of 0.5, with both ends kept.
  const Polyline open = resample_polyline(corner, 5, false);
  const std::vector<Vec3> expected{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}};
  ASSERT_EQ(open.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) expect_near(open[i], expected[i]);
  // The closing side counts too: (2 + 1.4142) / 5 = 0.6828 between points. The third lies at
  // 1.3657, so 0.3657 up the second side, and the start is not repeated at the end.
  const Polyline closed = resample_polyline(corner, 5, true);
  const std::vector<Vec3> around{{0, 0, 0}, {0.6828, 0, 0}, {1, 0.3657, 0}, {0.9657, 0.9657, 0}, {0.4828, 0.4828, 0}};
  ASSERT_EQ(closed.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) expect_near(closed[i], around[i], 1e-4);
  // A count of 1 returns the input unchanged, as does a single input point. Two coincident points
  // have no length to divide, and the point is repeated as often as asked.
  EXPECT_EQ(resample_polyline(corner, 1, false), Polyline(corner.begin(), corner.end()));
  EXPECT_EQ(resample_polyline(std::vector<Vec3>{{1, 2, 3}}, 4, false), (Polyline{{1, 2, 3}}));
  EXPECT_EQ(resample_polyline(std::vector<Vec3>{{1, 2, 3}, {1, 2, 3}}, 3, false), Polyline(3, Vec3{1, 2, 3}));
}

TEST(SketchCages, FramesAndBuilders) {
  const std::vector<Vec3> along_x{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  // The binormal is tangent x normal: (1,0,0) x (0,-1,0) = (0,0,-1). Builders that place sections
  // by these frames depend on the signs.
  for (const PathFrame& f : path_frames(along_x)) {
    expect_near(f.tangent, {1, 0, 0});
    expect_near(f.normal, {0, -1, 0});
    expect_near(f.binormal, {0, 0, -1});
  }
  const std::vector<Vec3> along_z{{0, 0, 0}, {0, 0, 1}};
  for (const PathFrame& f : path_frames(along_z)) {
    expect_near(f.normal, {0, 1, 0});
    expect_near(f.binormal, {-1, 0, 0});
  }
  // A bend keeps the frame orthonormal.
  const std::vector<Vec3> bend{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 1}};
  for (const PathFrame& f : path_frames(bend)) {
    EXPECT_NEAR(dot(f.tangent, f.normal), 0.0, 1e-12);
    EXPECT_NEAR(length(f.binormal), 1.0, 1e-12);
  }

  const std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Two rows make three rings of four vertices and no end caps. Rings are stored one after
  // another, so vertex 4 begins the middle one, at half the height.
  const Cage e = extrude_cage(square, true, {0, 0, 2}, 2);
  EXPECT_EQ(e.vertices.size(), 12u);
  EXPECT_EQ(e.faces.size(), 8u);
  EXPECT_EQ(e.vertices[4][2], 1.0);

  const std::vector<Vec3> profile{{1, 0, 0}, {1, 0, 1}, {1, 0, 2}};
  // A full turn joins the last segment to the first, so each of the three profile points has 8
  // vertices and not 9.
  const Cage full = revolve_cage(profile, {0, 0, 0}, {0, 0, 1}, 2 * std::numbers::pi, 8);
  EXPECT_EQ(full.vertices.size(), 24u);
  EXPECT_EQ(full.faces.size(), 16u);
  EXPECT_EQ(boundary_edges(full), 16u);  // the two end circles
  // Two segments are raised to three, and a partial turn keeps both ends: 3 * 4 vertices, 30
  // degrees apart. The angle runs fastest in the numbering, so vertex 3 is the first profile point
  // at 90 degrees.
  const Cage part = revolve_cage(profile, {0, 0, 0}, {0, 0, 1}, std::numbers::pi / 2, 2);
  EXPECT_EQ(part.vertices.size(), 12u);
  EXPECT_EQ(part.faces.size(), 6u);
  expect_near(part.vertices[1], {std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6), 0});
  expect_near(part.vertices[3], {0, 1, 0});
  std::vector<Vec3> circle;
  for (int k = 0; k < 8; ++k)
    circle.push_back({3 + std::cos(k * std::numbers::pi / 4), 0, std::sin(k * std::numbers::pi / 4)});
  // The profile is taken as open even when its points lie round a circle: 7 gaps times 8 segments
  // give 56 faces, not 64.
  const Cage ring = revolve_cage(circle, {0, 0, 0}, {0, 0, 1}, 2 * std::numbers::pi, 8);
  EXPECT_EQ(ring.vertices.size(), 64u);
  EXPECT_EQ(ring.faces.size(), 56u);

  std::vector<Vec3> path;
  for (int i = 0; i < 5; ++i) path.push_back({0, 0, double(i)});
  // The second argument is the diameter, so the vertices lie at distance 1 from the path. Five
  // rings of four leave 4 * 4 faces and open ends.
  const Cage pipe = pipe_cage(path, 2, 4);
  EXPECT_EQ(pipe.vertices.size(), 20u);
  EXPECT_EQ(pipe.faces.size(), 16u);
  for (const Vec3& v : pipe.vertices) EXPECT_NEAR(std::hypot(v[0], v[1]), 1.0, 1e-12);
  expect_near(pipe.vertices[0], {0, 1, 0});  // along the first frame's normal

  const Cage swept = sweep_cage(square, true, path);
  EXPECT_EQ(swept.vertices.size(), 20u);
  EXPECT_EQ(swept.faces.size(), 16u);
  Cage turned = swept;
  orient_cage_outward(turned);
  EXPECT_EQ(turned, swept);

  const std::vector<Polyline> sections{Polyline(square.begin(), square.end()),
                                       extrude_cage(square, true, {0, 0, 1}, 1).vertices};
  // The extruded cage holds both of its rings, so the first four vertices are skipped to leave the
  // upper square alone.
  std::vector<Polyline> two{sections[0], Polyline(sections[1].begin() + 4, sections[1].end())};
  const Cage loft = loft_cage(two, true, 1);
  EXPECT_EQ(loft.vertices.size(), 8u);
  EXPECT_EQ(loft.faces.size(), 4u);
  // Three rows between two sections add two rings in between: 4 * 4 = 16 vertices.
  EXPECT_EQ(loft_cage(two, true, 3).vertices.size(), 16u);
}

}  // namespace
}  // namespace vx::freeform
