#include <gtest/gtest.h>

#include <unordered_map>

#include "app/dialogs/reference_labels.hpp"
#include "app/dialogs/dialog_helpers.hpp"
#include "doc-model/records/part_records.hpp"
#include "features/construction_geometry.hpp"

namespace vx::app {
namespace {

TEST(DialogHelpers, FeatureLabelAndMapEntry) {
  doc::Feature sketch;
  sketch.id = doc::FeatureId{3};
  sketch.name = "Esquisse1";
  EXPECT_EQ(feature_label(&sketch, sketch.id), "Esquisse1");
  EXPECT_EQ(feature_label(nullptr, doc::FeatureId{7}), "F7");

  // A hash that counts its calls: an empty map answers without hashing.
  static int hashed = 0;
  struct CountingHash {
    std::size_t operator()(doc::FeatureId id) const { return ++hashed, id.value; }
  };
  std::unordered_map<doc::FeatureId, int, CountingHash> map;
  EXPECT_EQ(feature_map_entry(map, doc::FeatureId{1}), nullptr);
  EXPECT_EQ(hashed, 0);
  map[doc::FeatureId{1}] = 10;
  ASSERT_NE(feature_map_entry(map, doc::FeatureId{1}), nullptr);
  EXPECT_EQ(*feature_map_entry(map, doc::FeatureId{1}), 10);
  EXPECT_EQ(feature_map_entry(map, doc::FeatureId{2}), nullptr);
}

TEST(DialogHelpers, NextUnprefixedEntryDropsPrefixedOnesFirstListFirst) {
  const auto lists = [] {
    EntryLists<int> l;
    l.first = {{"F2/top", 1}, {"Sketch1", 2}, {"F2", 3}};
    l.second = {{"F2/side", 4}, {"F", 5}, {"Plane1", 6}};
    return l;
  };
  const auto all = [](EntryLists<int> l, std::string_view prefix) {
    std::vector<int> out;
    while (auto e = next_unprefixed_entry(l, prefix)) out.push_back(e->value);
    EXPECT_TRUE(l.first.empty() && l.second.empty());
    return out;
  };
  // "F2" itself begins with "F2" too; the shorter "F" does not.
  EXPECT_EQ(all(lists(), "F2"), (std::vector<int>{2, 5, 6}));
  EXPECT_EQ(all(lists(), ""), (std::vector<int>{}));  // every label begins with nothing
  EXPECT_EQ(all(lists(), "a prefix longer than every label"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Entries are taken as they are reached: the ones skipped on the way are gone.
  EntryLists<int> l = lists();
  ASSERT_EQ(next_unprefixed_entry(l, "F2")->value, 2);
  EXPECT_EQ(l.first.size(), 1u);
  EXPECT_EQ(next_unprefixed_entry(l, "Sk")->value, 3);
}

}  // namespace
}  // namespace vx::app
