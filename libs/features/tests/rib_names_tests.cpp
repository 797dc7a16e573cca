/*
 * Checks how face names alone tell a rib's own faces from those of other features, on topology
 * records built by hand and without a solid. A cap name must match the feature id and the suffix
 * exactly; an edge can be referred to for a fillet when it joins one face under the rib's prefix
 * to one outside it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/rib_names.hpp"

namespace vx::features {
namespace {

TEST(RibNames, CapFacesAreTheTwoExactNames) {
  const doc::FeatureId rib{12};
  EXPECT_TRUE(is_cap_face_name(rib, "F12/start"));
  EXPECT_TRUE(is_cap_face_name(rib, "F12/end"));
  EXPECT_FALSE(is_cap_face_name(rib, "F12/start2"));
  EXPECT_FALSE(is_cap_face_name(rib, "F12/side"));
  EXPECT_FALSE(is_cap_face_name(rib, "F1/start"));
  EXPECT_FALSE(is_cap_face_name(doc::FeatureId{1}, "F12/start"));
  EXPECT_FALSE(is_cap_face_name(rib, "F12"));
}

// Both sides are optional because an edge may have a face on one side only.
TopologyEdge edge_between(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
  TopologyEdge e;
  e.face_a = a;
  e.face_b = b;
  e.mid_point = {1, 2, 3};
  return e;
}

TEST(RibNames, FilletEdgesJoinTheRibToTheRest) {
  BodyTopology t;
  t.names = {"F12/side", "F3/top", "F12/start", "F4/side"};
  t.faces.resize(4);
  // The numbers index t.names: 0 and 2 carry the "F12/" prefix, 1 and 3 do not. Edge 5 joins 3 and
  // 2, so the rib face comes second there, yet the result must list "F12/start" first.
  t.edges = {edge_between(0, 1), edge_between(0, 2), edge_between(1, 3), edge_between(0, std::nullopt),
             edge_between(0, 9), edge_between(3, 2)};
  TopologyEdge degenerate = edge_between(0, 1);
  degenerate.degenerate = true;
  t.edges.push_back(degenerate);

  const auto ref = rib_fillet_edge_ref(t, "F12/", 0);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->faces[0], "F12/side");
  EXPECT_EQ(ref->faces[1], "F3/top");
  EXPECT_EQ(ref->hint, (doc::Vec3{1, 2, 3}));
  const auto flipped = rib_fillet_edge_ref(t, "F12/", 5);  // same rule whichever face comes first
  ASSERT_TRUE(flipped);
  EXPECT_EQ(flipped->faces[0], "F12/start");
  EXPECT_FALSE(rib_fillet_edge_ref(t, "F12/", 1));   // two rib faces
  EXPECT_FALSE(rib_fillet_edge_ref(t, "F12/", 2));   // two faces of other features
  EXPECT_FALSE(rib_fillet_edge_ref(t, "F12/", 3));   // one face only
  EXPECT_FALSE(rib_fillet_edge_ref(t, "F12/", 4));   // a face the naming data lacks
  EXPECT_FALSE(rib_fillet_edge_ref(t, "F12/", 6));   // not referable
  EXPECT_FALSE(rib_fillet_edge_ref(t, "F12/", 70));  // no such edge
  EXPECT_FALSE(rib_fillet_edge_ref(t, "F1/", 0));    // "F12/side" does not begin with "F1/"
}

}  // namespace
}  // namespace vx::features
