#include "doc-model/edits/cage_symmetry.hpp"

#include <gtest/gtest.h>

namespace vx::doc {
namespace {

void expect_near(const Vec3& a, const Vec3& b) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-12) << k;
}

// A box symmetric about x = 0 plus a vertex on the plane.
Cage mirror_box() {
  Cage c;
  for (double x : {-1.0, 1.0})
    for (double y : {0.0, 1.0})
      for (double z : {0.0, 1.0}) c.vertices.push_back({x, y, z});
  c.vertices.push_back({0.0, 0.5, 0.5});
  c.symmetry = symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
  return c;
}

TEST(CageSymmetry, ImagesAndProjection) {
  const Symmetry mirror = symmetry::Mirror{{0, 0, 0}, {2, 0, 0}};
  ASSERT_EQ(symmetric_images(mirror, {3, 1, 1}).size(), 1u);
  expect_near(symmetric_images(mirror, {3, 1, 1})[0], {-3, 1, 1});
  expect_near(project_onto_symmetry(mirror, {3, 1, 1}), {0, 1, 1});

  const Symmetry four = symmetry::Circular{{0, 0, 0}, {0, 0, 1}, 4};
  const auto images = symmetric_images(four, {1, 0, 0});
  ASSERT_EQ(images.size(), 3u);
  expect_near(images[0], {0, 1, 0});
  expect_near(images[1], {-1, 0, 0});
  expect_near(images[2], {0, -1, 0});
  for (std::uint32_t n : {0u, 1u})
    EXPECT_TRUE(symmetric_images(symmetry::Circular{{0, 0, 0}, {0, 0, 1}, n}, {1, 0, 0}).empty());
  expect_near(project_onto_symmetry(four, {1, 2, 3}), {0, 0, 3});
  // A zero normal makes every point its own image.
  expect_near(symmetric_images(symmetry::Mirror{{0, 0, 0}, {0, 0, 0}}, {3, 1, 1})[0], {3, 1, 1});
}

TEST(CageSymmetry, PartnersAndEnforcement) {
  Cage c = mirror_box();
  EXPECT_EQ(unmatched_vertex_count(c), 0u);
  const PartnerTable t = symmetry_partners(c);
  EXPECT_EQ(t.at(8)[0], 8u);  // on the plane: its own partner
  EXPECT_EQ(t.at(4)[0], 0u);

  // Moving a vertex at x = 1 by +0.5 moves its partner from x = -1 to -1.5.
  const std::pair<std::uint32_t, Vec3> move[] = {{4, {1.5, 0, 0}}};
  enforce_cage_symmetry(c, move);
  expect_near(c.vertices[4], {1.5, 0, 0});
  expect_near(c.vertices[0], {-1.5, 0, 0});

  // A vertex on the plane moved off it is projected back.
  const std::pair<std::uint32_t, Vec3> off[] = {{8, {0.3, 0.5, 0.7}}};
  enforce_cage_symmetry(c, off);
  expect_near(c.vertices[8], {0, 0.5, 0.7});

  // Both members listed: each gets exactly its target.
  Cage both = mirror_box();
  const std::pair<std::uint32_t, Vec3> pair[] = {{4, {1.5, 0, 0}}, {0, {-0.5, 0, 0}}};
  enforce_cage_symmetry(both, pair);
  expect_near(both.vertices[4], {1.5, 0, 0});
  expect_near(both.vertices[0], {-0.5, 0, 0});

  // A frozen partner stays; an isolated vertex moves alone and leaves its partner unmatched.
  Cage frozen = mirror_box();
  frozen.frozen = {0};
  enforce_cage_symmetry(frozen, move);
  expect_near(frozen.vertices[0], {-1, 0, 0});
  Cage isolated = mirror_box();
  isolated.isolated = {4};
  EXPECT_EQ(unmatched_vertex_count(isolated), 1u);
  enforce_cage_symmetry(isolated, move);
  expect_near(isolated.vertices[0], {-1, 0, 0});

  // No symmetry: the listed positions only; a vertex past the list is skipped.
  Cage plain = mirror_box();
  plain.symmetry = symmetry::None{};
  EXPECT_TRUE(symmetry_partners(plain).empty());
  const std::pair<std::uint32_t, Vec3> far[] = {{4, {1.5, 0, 0}}, {99, {0, 0, 0}}};
  enforce_cage_symmetry(plain, far);
  expect_near(plain.vertices[4], {1.5, 0, 0});
  expect_near(plain.vertices[0], {-1, 0, 0});
}

TEST(CageSymmetry, ImageJustBeyondTheToleranceIsUnmatched) {
  Cage c = mirror_box();
  const double diagonal = std::sqrt(4.0 + 1.0 + 1.0);
  c.vertices[0][0] -= 1.5e-4 * diagonal;
  EXPECT_EQ(unmatched_vertex_count(c), 2u);
}

TEST(CageSymmetry, ClosestPointOnTriangleRegions) {
  const Vec3 a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
  struct Case {
    Vec3 p, expected;
  } cases[] = {
      {{-1, -1, 3}, a},
      {{3, -1, 0}, b},
      {{-1, 3, 0}, c},
      {{1, -1, 0}, {1, 0, 0}},
      {{-1, 1, 0}, {0, 1, 0}},
      {{2, 2, 0}, {1, 1, 0}},
      {{0.5, 0.5, 4}, {0.5, 0.5, 0}},
  };
  for (const Case& k : cases) expect_near(closest_point_on_triangle(k.p, a, b, c), k.expected);
  // A degenerate triangle still gives one of its points.
  const Vec3 q = closest_point_on_triangle({1, 1, 1}, a, a, a);
  expect_near(q, a);
}

TEST(CageSymmetry, PullMovesOntoTheNearestTriangleAndKeepsTheMirror) {
  Cage c = mirror_box();
  const Triangle3 far{{{5, -10, 5}, {5, 10, 5}, {5, 0, -10}}};
  const Triangle3 near{{{3, -10, -10}, {3, 10, -10}, {3, 0, 10}}};
  const std::uint32_t pick[] = {4, 99};
  const Triangle3 target[] = {far, near};
  EXPECT_EQ(pull_vertices_to_target(c, pick, target), 1u);
  EXPECT_NEAR(c.vertices[4][0], 3.0, 1e-12);
  EXPECT_NEAR(c.vertices[0][0], -3.0, 1e-12);
  EXPECT_EQ(pull_vertices_to_target(c, pick, {}), 0u);
}

TEST(CageSymmetry, NearestPointOnMeshTakesTheFirstOfEquallyNearTriangles) {
  const Vec3 points[] = {{0.25, 0.25, 2.0}, {5, 5, 5}};
  const Triangle3 low{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  const Triangle3 high{{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}};
  const Triangle3 twin{{{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}};  // as near as `high` to the first point
  EXPECT_FALSE(nearest_point_on_mesh(points, {}, 0));
  const Triangle3 one[] = {low};
  auto r = nearest_point_on_mesh(points, one, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, 0u);
  expect_near(r->second, {0.25, 0.25, 0});
  const Triangle3 three[] = {low, high, twin};
  r = nearest_point_on_mesh(points, three, 0);
  ASSERT_TRUE(r);
  expect_near(r->second, {0.25, 0.25, 1});
  const Triangle3 swapped[] = {twin, high};
  expect_near(nearest_point_on_mesh(points, swapped, 0)->second, {0.25, 0.25, 3});
  EXPECT_FALSE(nearest_point_on_mesh(points, three, 2));  // no such point
}

}  // namespace
}  // namespace vx::doc
