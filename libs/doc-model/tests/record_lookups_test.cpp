#include "doc-model/records/record_lookups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
