// Edits that move vertices (through the symmetry enforcement) and the list edits: relaxation, curve
// fitting, move/scale/rotate/flatten, sliding, creases and frozen vertices, symmetry set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "freeform/edit.hpp"
#include "freeform/primitives.hpp"
#include "freeform/subdivide.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"
#include "validity.hpp"

namespace vx::freeform {
namespace {

using Creases = std::vector<std::array<std::uint32_t, 2>>;

// Compares component by component, so the tolerance applies to each coordinate and not to the
// distance; a failure prints the component's index.
void expect_near(const Vec3& a, const Vec3& b, double tol = 1e-12) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << k;
}

TEST(Relaxation, UniformSmoothAndMatch) {
  Cage c = test::cube();
  make_cage_uniform(c, 3);
  // The mean of a corner's three neighbours lies straight inward, at a third of its position, yet
  // the cube must not shrink under repeated passes.
  for (std::size_t v = 0; v < 8; ++v) expect_near(c.vertices[v], test::cube().vertices[v]);

  Cage g = test::grid(2, 2);
  g.vertices[4] = {1.4, 0.8, 0.0};
  g.frozen = {};
  make_cage_uniform(g, 0);  // one pass
  // A count of 0 still runs one pass. It takes vertex 4 halfway to (1, 1), the mean of its four
  // edge neighbours: (1.4 + 1) / 2 = 1.2 and (0.8 + 1) / 2 = 0.9. The border vertices stay exactly
  // where they were.
  expect_near(g.vertices[4], {1.2, 0.9, 0.0});
  for (std::uint32_t v : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) EXPECT_EQ(g.vertices[v], test::grid(2, 2).vertices[v]);
  Cage pinned = test::grid(2, 2);
  pinned.vertices[4] = {1.4, 0.8, 0.0};
  pinned.frozen = {4};
  make_cage_uniform(pinned, 5);
  EXPECT_EQ(pinned.vertices[4], (Vec3{1.4, 0.8, 0.0}));
  pinned.frozen.clear();
  // With the frozen list cleared, a single crease ending at vertex 4 is enough to hold it in
  // place.
  pinned.creases = {{1, 4}};
  make_cage_uniform(pinned, 5);
  EXPECT_EQ(pinned.vertices[4], (Vec3{1.4, 0.8, 0.0}));

  // Smoothing draws the limit surface towards the control points: the cube's corners move out.
  Cage s = test::cube();
  std::vector<std::uint32_t> all{0, 1, 2, 3, 4, 5, 6, 7};
  smooth_cage(s, all, 0);
  for (const Vec3& p : s.vertices) EXPECT_GT(std::abs(p[0]), 1.0);
  const auto gap = [&](std::uint32_t passes) {  // how far the limit points are from the first positions
    Cage k = test::cube();
    // smooth_cage moves vertices even for a count of 0, as checked above, so the untouched cage
    // that gap(0) measures needs the call left out.
    if (passes > 0) smooth_cage(k, all, passes);
    double g = 0.0;
    const auto limit = subdivide_cage_once(k);
    for (std::size_t v = 0; v < 8; ++v) g = std::max(g, distance(limit[v], test::cube().vertices[v]));
    return g;
  };
  EXPECT_LT(gap(1), gap(0));
  EXPECT_LT(gap(10), 0.1 * gap(1));
  Cage frozen = test::cube();
  frozen.frozen = {0};
  smooth_cage(frozen, std::vector<std::uint32_t>{0}, 3);
  EXPECT_EQ(frozen.vertices[0], test::cube().vertices[0]);

  Cage m = test::grid(2, 1);
  const std::vector<Vec3> target{{2, 5, 0}, {0, 5, 0}};
  // The curve runs against the chain 0, 1, 2. Keeping its direction would take each end sqrt(29)
  // away, reversing it only 5, so vertex 0 goes to the curve's last point and vertex 1 to its
  // middle.
  match_cage_to_curve(m, std::vector<VertexPair>{{0, 1}, {1, 2}}, target);
  expect_near(m.vertices[0], {0, 5, 0});  // the order with the smaller end distances
  expect_near(m.vertices[1], {1, 5, 0});
  expect_near(m.vertices[2], {2, 5, 0});
  Cage unchanged = test::grid(2, 1);
  // A single point is no curve to spread vertices along, so the cage must come back unchanged.
  match_cage_to_curve(unchanged, std::vector<VertexPair>{{0, 1}}, std::vector<Vec3>{{9, 9, 9}});
  EXPECT_EQ(unchanged, test::grid(2, 1));
}

TEST(VertexMoves, MoveScaleRotateFlatten) {
  Cage c = test::cube();
  c.frozen = {7};
  const std::vector<std::uint32_t> top{4, 5, 6, 7};
  move_cage_elements(c, top, {0, 0, 1});
  expect_near(c.vertices[4], {-1, -1, 2});
  // Frozen vertices ignore the move even when they are listed, and the comparison is exact because
  // nothing may be written to them.
  EXPECT_EQ(c.vertices[7], (Vec3{1, 1, 1}));
  move_cage_elements(c, {}, {5, 5, 5});
  // A factor of 0 flattens the listed vertices onto the centre's height: vertex 4 goes from z = 2
  // to exactly 0.
  scale_cage_elements(c, top, {0, 0, 0}, {1, 1, 0});
  EXPECT_EQ(c.vertices[4][2], 0.0);
  Cage r;
  r.vertices = {{1, 0, 0}};
  // The axis need not have unit length, and the turn is right-handed: a quarter turn about +z
  // takes +x to +y.
  rotate_cage_elements(r, std::vector<std::uint32_t>{0}, {0, 0, 0}, {0, 0, 5}, std::numbers::pi / 2);
  expect_near(r.vertices[0], {0, 1, 0});
  rotate_cage_elements(r, std::vector<std::uint32_t>{0}, {0, 0, 0}, {0, 0, 0}, 1.0);  // no direction: no move
  expect_near(r.vertices[0], {0, 1, 0});

  const Plane flat = best_fit_plane(std::vector<Vec3>{{0, 0, 2}, {3, 0, 2}, {0, 1, 2}, {5, 4, 2}});
  // Either sign of the normal describes the same plane, hence the absolute value.
  EXPECT_NEAR(std::abs(flat.normal[2]), 1.0, 1e-12);
  EXPECT_NEAR(flat.origin[2], 2.0, 1e-12);
  // A single point or an empty list fixes no direction; the normal then falls back to +x, with the
  // point itself or zero as origin.
  EXPECT_EQ(best_fit_plane(std::vector<Vec3>{{1, 2, 3}}), (Plane{{1, 2, 3}, {1, 0, 0}}));
  EXPECT_EQ(best_fit_plane({}), (Plane{{0, 0, 0}, {1, 0, 0}}));
  const Plane line = best_fit_plane(std::vector<Vec3>{{0, 3, 3}, {1, 3, 3}, {4, 3, 3}});
  // Every plane containing this line along x fits it equally well; the expected choice is the one
  // facing y.
  EXPECT_NEAR(std::abs(line.normal[1]), 1.0, 1e-12);

  Cage f = test::grid(2, 2);
  f.vertices[4][2] = 0.3;
  // The plane's normal is given with length 7, so the projection must not depend on its length.
  flatten_cage_elements(f, std::vector<std::uint32_t>{0, 2, 4, 6, 8}, Plane{{0, 0, 0}, {0, 0, 7}});
  EXPECT_EQ(f.vertices[4][2], 0.0);
  Cage b = test::grid(2, 2);
  flatten_cage_elements(b, std::vector<std::uint32_t>{0, 1, 2, 3, 4}, std::nullopt);
  // The listed vertices already share a plane, and without a given plane they must not shift even
  // by rounding.
  EXPECT_EQ(b, test::grid(2, 2));
}

TEST(Sliding, AcrossAStrip) {
  const Cage strip = test::grid(1, 2);  // edge (2, 3) across the middle, neighbours below 0 1 and above 4 5
  Cage up = strip, down = strip, far = strip, none = strip;
  const std::vector<VertexPair> middle{{2, 3}};
  slide_cage_edges(up, middle, 0.5);
  slide_cage_edges(down, middle, -0.5);
  slide_cage_edges(far, middle, 3.0);
  slide_cage_edges(none, middle, 0.0);
  EXPECT_EQ(none, strip);
  // The sign picks the side, but the test leaves open which one: 0.5 and -0.5 must land at 0.5 and
  // 1.5 in either order, so the two heights add up to 2.
  EXPECT_NEAR(up.vertices[2][1] + down.vertices[2][1], 2.0, 1e-12);
  EXPECT_NEAR(std::abs(up.vertices[2][1] - 1.0), 0.5, 1e-12);
  EXPECT_NEAR(up.vertices[2][1], up.vertices[3][1], 1e-12);  // both ends to the same side
  // A slide is capped at 0.95 of the way to the neighbouring edge, so a request of 3.0 leaves a
  // strip 0.05 wide instead of collapsing the faces on that side.
  EXPECT_NEAR(std::abs(far.vertices[2][1] - 1.0), 0.95, 1e-12);
  Cage frozen = strip;
  frozen.frozen = {3};
  slide_cage_edges(frozen, middle, 0.5);
  // A frozen end stays put while the other end of the same edge still slides, so the edge may
  // tilt.
  EXPECT_EQ(frozen.vertices[3], strip.vertices[3]);
  EXPECT_NE(frozen.vertices[2], strip.vertices[2]);
}

TEST(ListEdits, CreasesFrozenAndConversions) {
  Cage c = test::grid(3, 3);
  set_cage_creases(c, std::vector<VertexPair>{{7, 3}, {3, 7}}, true);
  // A pair is stored once with its smaller vertex first, so (7, 3) and (3, 7) are the same crease.
  EXPECT_EQ(c.creases, (Creases{{3, 7}}));
  set_cage_creases(c, std::vector<VertexPair>{{2, 9}, {1, 12}}, true);
  // Neither (2, 9) nor (1, 12) is an edge of this grid: only the index range is tested here, and
  // the list stays sorted across calls.
  EXPECT_EQ(c.creases, (Creases{{1, 12}, {2, 9}, {3, 7}}));
  set_cage_creases(c, std::vector<VertexPair>{{0, 15}}, false);
  EXPECT_EQ(c.creases.size(), 3u);
  set_cage_creases(c, std::vector<VertexPair>{{1, 99}}, true);  // past the vertex list: not stored
  EXPECT_EQ(c.creases.size(), 3u);
  set_cage_frozen(c, std::vector<std::uint32_t>{5, 2, 5, 16}, true);
  // The repeated 5 is stored once, and 16 is dropped because the 4 x 4 vertices end at 15.
  EXPECT_EQ(c.frozen, (std::vector<std::uint32_t>{2, 5}));
  set_cage_frozen(c, std::vector<std::uint32_t>{5}, false);
  EXPECT_EQ(c.frozen, (std::vector<std::uint32_t>{2}));

  Cage g = test::grid(2, 2);
  crease_vertex_edges(g, std::vector<std::uint32_t>{4}, true);
  EXPECT_EQ(g.creases, (Creases{{1, 4}, {3, 4}, {4, 5}, {4, 7}}));
  crease_vertex_edges(g, std::vector<std::uint32_t>{4}, false);
  EXPECT_TRUE(g.creases.empty());

  Cage q;
  q.vertices.resize(6);
  q.faces = {{0, 1, 2, 3}, {1, 2, 5, 4}};
  EXPECT_EQ(vertices_of_faces(q, std::vector<std::uint32_t>{0, 1}), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(vertices_of_faces(q, {}).empty());
  Cage d;
  d.vertices.resize(8);
  d.faces = {{4, 5, 4, 5}, {1, 2, 3}, {7, 7, 7}, {1, 2, 1, 3}};
  remove_degenerate_faces(d);
  // A face needs three distinct vertices. {4, 5, 4, 5} has two and {7, 7, 7} one, while {1, 2, 1,
  // 3} has three and keeps its repeated corner.
  EXPECT_EQ(d.faces, (std::vector<std::vector<std::uint32_t>>{{1, 2, 3}, {1, 2, 1, 3}}));

  Cage one;
  one.vertices.resize(4);
  one.faces = {{0, 1, 2, 3}};
  const std::vector<VertexPair> two{{1, 0}, {2, 1}};
  // The chain follows the adjacent face's loop, not the order inside the pairs: (1, 0) and (2, 1)
  // still give 0, 1, 2. With the loop reversed below, the same pairs give 2, 1, 0.
  EXPECT_EQ(oriented_boundary_chain(one, two), (VertexChain{{0, 1, 2}, false}));
  Cage back = one;
  back.faces = {{0, 3, 2, 1}};
  EXPECT_EQ(oriented_boundary_chain(back, two), (VertexChain{{2, 1, 0}, false}));
  EXPECT_EQ(oriented_boundary_chain(back, std::vector<VertexPair>{{0, 1}, {1, 2}, {2, 3}, {3, 0}}),
            (VertexChain{{0, 3, 2, 1}, true}));
  // Edge (1, 4) lies between both faces, so it has no single loop to take a direction from; the
  // diagonal (0, 2) in the next check is no edge at all.
  EXPECT_EQ(oriented_boundary_chain(test::grid(2, 1), std::vector<VertexPair>{{1, 4}}), std::nullopt);
  EXPECT_EQ(oriented_boundary_chain(one, std::vector<VertexPair>{{0, 2}}), std::nullopt);
}

TEST(SymmetrySetUp, MirrorCircularIsolate) {
  Cage m = test::cube();
  m.isolated = {1};
  mirror_cage(m, {0, 0, 0}, {0, 0, 2});
  // The normal is stored at unit length, and setting the mirror empties the isolated list.
  EXPECT_EQ(m.symmetry, (Symmetry{symmetry::Mirror{{0, 0, 0}, {0, 0, 1}}}));
  EXPECT_TRUE(m.isolated.empty());
  EXPECT_EQ(m.vertices, test::cube().vertices);

  // Half a box open on x = 0, mirrored: ten quads, twelve vertices, closed and outward.
  Cage half = box_cage({2, 2, 2}, {2, 1, 1});
  std::erase_if(half.faces, [&](const auto& f) {
    return std::any_of(f.begin(), f.end(), [&](std::uint32_t v) { return half.vertices[v][0] < 0.0; });
  });
  // Erasing faces leaves their vertices behind. Compacting keeps the 8 still in use; mirroring
  // makes 16, and the 4 on x = 0 are shared, which leaves 12.
  compact_cage(half);
  ASSERT_EQ(half.faces.size(), 5u);
  mirror_duplicate_cage(half, {0, 0, 0}, {3, 0, 0});
  EXPECT_EQ(half.faces.size(), 10u);
  EXPECT_EQ(half.vertices.size(), 12u);
  EXPECT_TRUE(cage_is_closed(half));
  EXPECT_EQ(test::cage_problem(half), "");
  EXPECT_EQ(unmatched_vertex_count(half), 0u);
  Cage outward = half;
  orient_cage_outward(outward);
  // A reflection turns loops inside out, so the copied faces must already have been reversed for
  // this call to find nothing to change.
  EXPECT_EQ(outward, half);

  Cage apart = test::cube(1, 2);
  duplicate_cage_by_symmetry(apart, symmetry::Mirror{{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(apart.vertices.size(), 16u);
  EXPECT_EQ(apart.faces.size(), 12u);
  Cage same = test::cube();
  // A count of 1 means the original alone, so no copy may be added.
  duplicate_cage_by_symmetry(same, symmetry::Circular{{0, 0, 0}, {0, 0, 1}, 1});
  EXPECT_EQ(same, test::cube());

  Cage torus = primitive_cage(primitive::Torus{6, 2, 8, 4});
  EXPECT_EQ(set_circular_symmetry(torus, {0, 0, 0}, {0, 0, 1}, 8), 0u);
  EXPECT_EQ(std::get<symmetry::Circular>(torus.symmetry).count, 8u);
  Cage plain = test::cube(0, 1);
  // The count 0 is raised to 2, a half turn. It sends (1, 0, 0) to (-1, 0, 0), where the cage has
  // no vertex, and likewise for the other five off the axis.
  EXPECT_EQ(set_circular_symmetry(plain, {0, 0, 0}, {0, 0, 1}, 0), 6u);  // the two on the axis pair with themselves
  EXPECT_EQ(std::get<symmetry::Circular>(plain.symmetry).count, 2u);
  Cage huge = test::cube();
  set_circular_symmetry(huge, {0, 0, 0}, {0, 0, 1}, 4000000000u);
  // Large counts are cut to 64, which bounds the number of images.
  EXPECT_EQ(std::get<symmetry::Circular>(huge.symmetry).count, 64u);

  // A quarter of a ring touching the planes x = 0 and y = 0, copied three times about z.
  Cage quarter = primitive_cage(primitive::Torus{6, 2, 8, 4});
  std::erase_if(quarter.faces, [&](const auto& f) {
    return std::any_of(f.begin(), f.end(), [&](std::uint32_t v) {
      // The small margin keeps faces on the cutting planes: a cosine that should be zero may come
      // out slightly negative, and a test against 0 could then drop them.
      return quarter.vertices[v][0] < -1e-9 || quarter.vertices[v][1] < -1e-9;
    });
  });
  compact_cage(quarter);
  ASSERT_EQ(quarter.faces.size(), 8u);
  circular_duplicate_cage(quarter, {0, 0, 0}, {0, 0, 1}, 4);
  EXPECT_EQ(quarter.faces.size(), 32u);
  // The quarter has 3 rings of 4 vertices; four copies make 48, and each of the 4 seams merges 4
  // of them, leaving 32.
  EXPECT_EQ(quarter.vertices.size(), 32u);
  EXPECT_TRUE(cage_is_closed(quarter));
  EXPECT_EQ(unmatched_vertex_count(quarter), 0u);

  Cage iso = test::cube();
  iso.symmetry = symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
  isolate_cage_symmetry(iso, std::vector<std::uint32_t>{0, 0});
  // The image of 0 across x = 0 is 1, so both are isolated together, and the repeated 0 counts
  // once. Without a symmetry, as below, just the listed vertex is stored.
  EXPECT_EQ(iso.isolated, (std::vector<std::uint32_t>{0, 1}));
  Cage none = test::cube();
  isolate_cage_symmetry(none, std::vector<std::uint32_t>{3});
  EXPECT_EQ(none.isolated, (std::vector<std::uint32_t>{3}));
}

}  // namespace
}  // namespace vx::freeform
