#include "doc-model/records/record_lookups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>

using namespace vx::doc;

namespace {
struct Entry {
  std::string title;
  std::string category;
};
}  // namespace

TEST(RecordLookups, MaterialEntriesSortByCategoryThenTitleIgnoringCase) {
  EXPECT_TRUE(entry_less_by_names(Entry{"Oak", "metal"}, Entry{"Ash", "Wood"}));
  EXPECT_FALSE(entry_less_by_names(Entry{"Ash", "Wood"}, Entry{"Oak", "metal"}));
  EXPECT_TRUE(entry_less_by_names(Entry{"Ash", "WOOD"}, Entry{"Oak", "wood"}));
  EXPECT_TRUE(entry_less_by_names(Entry{"Oak", "Wood"}, Entry{"oak 2", "Wood"}));
  EXPECT_FALSE(entry_less_by_names(Entry{"OAK", "Wood"}, Entry{"oak", "wood"}));
  EXPECT_FALSE(entry_less_by_names(Entry{"oak", "wood"}, Entry{"OAK", "Wood"}));
  // Full lower-casing: a final capital sigma becomes the final small sigma (U+03C2), which sorts
  // before the medial one (U+03C3).
  EXPECT_TRUE(entry_less_by_names(Entry{"ΟΔΟΣ", "x"}, Entry{"οδοσ", "x"}));

  std::vector<Entry> list{{"b", "Wood"}, {"A", "wood"}, {"x", "Metal"}, {"a", "WOOD"}};
  std::stable_sort(list.begin(), list.end(), entry_less_by_names<Entry>);
  EXPECT_EQ(list[0].title, "x");
  EXPECT_EQ(list[1].title, "A");  // equal keys keep their order
  EXPECT_EQ(list[2].title, "a");
  EXPECT_EQ(list[3].title, "b");
}

TEST(RecordLookups, SymmetryOrderPutsListedVerticesFirst) {
  const std::vector<std::uint32_t> vertices{7, 3, 9, 5};
  const std::vector<std::uint32_t> listed{9, 5};
  EXPECT_EQ(symmetry_vertex_order_key(vertices, listed, 2), std::make_pair(false, 9u));
  EXPECT_EQ(symmetry_vertex_order_key(vertices, listed, 0), std::make_pair(true, 7u));
  std::vector<std::size_t> order(vertices.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return symmetry_vertex_order_key(vertices, listed, a) < symmetry_vertex_order_key(vertices, listed, b);
  });
  std::vector<std::uint32_t> walked;
  for (std::size_t i : order) walked.push_back(vertices[i]);
  EXPECT_EQ(walked, (std::vector<std::uint32_t>{5, 9, 3, 7}));
}

TEST(RecordLookups, ChainExtentComparesDiagonals) {
  const std::vector<std::vector<Vec3>> items{{{1, 1, 1}}, {{0, 0, 0}, {3, 4, 0}}, {}, {{0, 0, 0}, {0, 5, 0}}};
  using V = std::vector<std::size_t>;
  EXPECT_EQ(compare_chain_extent(items, V{}, V{}), std::strong_ordering::equal);
  EXPECT_EQ(compare_chain_extent(items, V{}, V{1}), std::strong_ordering::greater);
  EXPECT_EQ(compare_chain_extent(items, V{0}, V{1}), std::strong_ordering::less);     // one point: 0
  EXPECT_EQ(compare_chain_extent(items, V{2}, V{1}), std::strong_ordering::greater);  // no points: +inf
  EXPECT_EQ(compare_chain_extent(items, V{1}, V{3}), std::strong_ordering::equal);
  // One box over all items of the chain: (1, 1, 1) lifts it out of the plane of item 1.
  EXPECT_EQ(compare_chain_extent(items, V{0, 1}, V{1}), std::strong_ordering::greater);
}

TEST(RecordLookups, EdgeBetweenFacesNeedsTwoDifferentMappedFaces) {
  const std::unordered_map<std::size_t, std::size_t> positions{{4, 0}, {7, 1}};
  using R = std::array<std::size_t, 3>;
  EXPECT_EQ(edge_between_faces(positions, 3, {4, 7, false}), (R{3, 0, 1}));
  EXPECT_EQ(edge_between_faces(positions, 3, {4, 4, false}), std::nullopt);
  EXPECT_EQ(edge_between_faces(positions, 3, {4, 7, true}), std::nullopt);
  EXPECT_EQ(edge_between_faces(positions, 3, {4, 8, false}), std::nullopt);
  EXPECT_EQ(edge_between_faces(positions, 3, {std::nullopt, 7, false}), std::nullopt);
  EXPECT_EQ(edge_between_faces({}, 3, {4, 7, false}), std::nullopt);
}

TEST(RecordLookups, FaceDistanceFirstNearestWins) {
  const std::vector<Vec3> centres{{5, 0, 0}, {0, 2, 0}, {0, 0, -2}, {3, 0, 0}};
  const Vec3 r{0, 0, 0};
  EXPECT_EQ(compare_face_distance(centres, r, 1, 2), std::strong_ordering::equal);
  EXPECT_EQ(compare_face_distance(centres, r, 0, 3), std::strong_ordering::greater);
  std::size_t m = 0;
  for (std::size_t k = 1; k < centres.size(); ++k)
    if (compare_face_distance(centres, r, m, k) == std::strong_ordering::greater) m = k;
  EXPECT_EQ(m, 1u);
}

TEST(RecordLookupsDeathTest, IndexPastTheListEndsTheProgram) {
  const std::vector<Vec3> centres{{0, 0, 0}};
  EXPECT_DEATH(compare_face_distance(centres, Vec3{}, 0, 1), "index out of range");
}

namespace {
// Looking down -z from the origin: clip x = x, y = y, z = -z (0 at the eye), w = -z.
SamplingView looking_down_z(float height) {
  SamplingView v;
  v.view_projection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, 0, 0}}};
  v.eye = {0, 0, 0};
  v.viewport_height = height;
  v.camera = {50.0f, static_cast<float>(std::numbers::pi / 2), 0.1f, false};
  return v;
}
}  // namespace

TEST(RecordLookups, ViewToleranceIsAQuarterPixel) {
  const PlaneFrame plane{{0, 0, -100}, {1, 0, 0}, {0, 1, 0}};
  auto t = view_tolerance_of_plane_box(looking_down_z(800), plane, -1, -1, 1, 1);
  ASSERT_TRUE(t);
  EXPECT_NEAR(*t, 0.0625, 1e-9);
  // A height of 0 counts as 1.
  auto t0 = view_tolerance_of_plane_box(looking_down_z(0), plane, -1, -1, 1, 1);
  ASSERT_TRUE(t0);
  EXPECT_NEAR(*t0, 50.0, 1e-4);
  // An orthographic view ignores the eye: tan(pi/4) * 100 / 800 / 4.
  SamplingView ortho = looking_down_z(800);
  ortho.camera.orthographic = true;
  EXPECT_NEAR(*view_tolerance_of_plane_box(ortho, plane, -1, -1, 1, 1), 0.03125, 1e-7);
  // An eye inside the box gives the near distance.
  auto inside = view_tolerance_of_mapped_box(
      looking_down_z(800), [](const Vec3& p) { return p; }, Vec3{-1, -1, -1}, Vec3{1, 1, 1});
  ASSERT_TRUE(inside);
  EXPECT_NEAR(*inside, 0.1 * 2 / 800 / 4, 1e-9);
}

TEST(RecordLookups, ViewToleranceOffScreen) {
  const auto view = looking_down_z(800);
  // Behind the camera: clip z < 0 everywhere.
  EXPECT_EQ(view_tolerance_of_plane_box(view, {{0, 0, 10}, {1, 0, 0}, {0, 1, 0}}, -1, -1, 1, 1), std::nullopt);
  // Wholly left of the view.
  EXPECT_EQ(view_tolerance_of_plane_box(view, {{-500, 0, -100}, {1, 0, 0}, {0, 1, 0}}, -1, -1, 1, 1), std::nullopt);
  // Across the left edge, inside the other planes.
  EXPECT_TRUE(view_tolerance_of_plane_box(view, {{-100, 0, -100}, {1, 0, 0}, {0, 1, 0}}, -5, -1, 5, 1));
  // Through a mapping: the box moved in front of the camera.
  auto t = view_tolerance_of_mapped_box(
      view,
      [](const Vec3& p) {
        return Vec3{p[0], p[1], p[2] - 100};
      },
      Vec3{-1, -1, 0}, Vec3{1, 1, 0});
  ASSERT_TRUE(t);
  EXPECT_NEAR(*t, 0.0625, 1e-9);
}
