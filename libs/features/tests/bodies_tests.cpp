/*
 * Checks how evaluated bodies are joined, merged, split, marked with the features that changed
 * them and combined with a tool. The pure topology rules run on hand-built faces and edges with an
 * empty shape, while the tests that measure, split or cut start from real kernel boxes. Helpers
 * build both sorts of shared body and wrap them in list entries that carry an id and a feature
 * history. Many checks compare shared pointers, so they tell a body handed back untouched from an
 * equal one built anew. Face indices, names and solid numbers must stay in step through every
 * join, which is why the tests follow them across body boundaries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "features/bodies.hpp"
#include "features/body_helpers.hpp"
#include "features/combine.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

namespace bridge = kernel::bridge;

// The solid number is local to one body, and nullopt stands for a face that belongs to no solid.
// Fields not set here keep their defaults.
TopologyFace face_in(std::optional<std::uint64_t> solid, double area = 1) {
  TopologyFace f;
  f.solid = solid;
  f.area = area;
  return f;
}

// The shape is left empty, so such a body suits only functions that read the topology. Nothing
// makes the number of names match the number of faces, and one test relies on that.
SharedBody body_of(std::vector<std::string> names, std::vector<TopologyFace> faces, std::vector<TopologyEdge> edges = {}) {
  return share(BodyData{BodyTopology{std::move(names), std::move(faces), std::move(edges)}, {}});
}

// A named box body read from the kernel: faces "F{feature}/new".
SharedBody box(double x, double y, double z, double size, std::uint32_t feature = 1) {
  // The two points are opposite corners, so the box is a cube of side size. An empty Kept means no
  // face carries over an earlier name.
  auto body = make_named_body(doc::FeatureId{feature},
                              kernel::adapter::ShapeWithOrigins{bridge::make_box({x, y, z}, {x + size, y + size, z + size}), {}},
                              naming::Kept{});
  // The result is dereferenced unchecked, as a plain box is expected to build.
  return share(std::move(*body));
}

// The feature and index form the body's identity, while history is the separate list of features
// that shaped it. The two need not agree, and an empty history is allowed.
EvaluatedBody entry(SharedBody data, std::uint32_t feature, std::uint64_t index, std::vector<std::uint32_t> history) {
  EvaluatedBody b{"Corps", {}, std::move(data), doc::BodyId{doc::FeatureId{feature}, index}};
  for (const auto f : history) b.features.push_back(doc::FeatureId{f});
  return b;
}

// Solid numbers are only unique within a body, so both bodies use 7 here for different solids. The
// first body's 7 and 9 become 0 and 1, and the second body's 7 becomes 2.
TEST(AppendTopology, RenumbersSolidsAndShiftsEdges) {
  TopologyEdge inner;
  inner.face_a = 0;
  inner.face_b = 1;
  TopologyEdge free_edge;
  free_edge.face_a = 1;
  const SharedBody first = body_of({"a", "b", "c"}, {face_in(7), face_in(9), face_in(std::nullopt)});
  const SharedBody second = body_of({"d"}, {face_in(7), face_in(7)}, {inner, free_edge});  // one name short
  const SharedBody both[] = {first, second};
  const BodyData joined = join_topologies(both, {});
  ASSERT_EQ(joined.topology.faces.size(), 5u);
  // The second body has two faces but one name, so an empty name fills the gap. Without it, the
  // names of a body appended later would slide onto the wrong faces.
  EXPECT_EQ(joined.topology.names, (std::vector<std::string>{"a", "b", "c", "d", ""}));
  EXPECT_EQ(joined.topology.faces[0].solid, std::optional<std::uint64_t>(0));
  EXPECT_EQ(joined.topology.faces[1].solid, std::optional<std::uint64_t>(1));
  EXPECT_EQ(joined.topology.faces[2].solid, std::nullopt);
  EXPECT_EQ(joined.topology.faces[3].solid, std::optional<std::uint64_t>(2));
  // Edges refer to faces by index, so the second body's 0 and 1 move up by the first body's three
  // faces to 3 and 4. An absent face stays absent instead of being shifted.
  EXPECT_EQ(joined.topology.edges[0].face_a, std::optional<std::uint64_t>(3));
  EXPECT_EQ(joined.topology.edges[0].face_b, std::optional<std::uint64_t>(4));
  EXPECT_EQ(joined.topology.edges[1].face_b, std::nullopt);

  // Appending moved topologies gives the same result as appending copies.
  BodyTopology moved;
  // The running count is passed by reference and must start at zero and be kept between calls. It
  // ends at 3, two solids from the first body and one from the second.
  std::uint64_t solids = 0;
  for (const SharedBody& b : both) {
    BodyTopology own = b->topology;
    append_topology(moved, std::move(own), solids);
  }
  EXPECT_EQ(solids, 3u);
  EXPECT_EQ(moved.names, joined.topology.names);
  ASSERT_EQ(moved.faces.size(), joined.topology.faces.size());
  for (std::size_t i = 0; i < moved.faces.size(); ++i) EXPECT_EQ(moved.faces[i].solid, joined.topology.faces[i].solid);
  ASSERT_EQ(moved.edges.size(), 2u);
  EXPECT_EQ(moved.edges[0].face_a, joined.topology.edges[0].face_a);
  EXPECT_EQ(moved.edges[0].face_b, joined.topology.edges[0].face_b);
  EXPECT_EQ(moved.edges[1].face_a, joined.topology.edges[1].face_a);
}

TEST(MarkChangedBodies, NewOrChangedFacesOnly) {
  const SharedBody a = body_of({"x", "y"}, {face_in(0, 10), face_in(0, 0.5)});
  // Area differences of 1e-9 on 10 and 5e-10 on 0.5 count as rounding, so this body is not marked
  // as changed.
  const SharedBody same_faces = body_of({"x", "y"}, {face_in(0, 10 + 1e-9), face_in(0, 0.5 + 5e-10)});
  const SharedBody renamed = body_of({"x", "z"}, {face_in(0, 10), face_in(0, 0.5)});
  const SharedBody lost_face = body_of({"x"}, {face_in(0, 10)});
  const BodyList before = {entry(a, 1, 0, {1}), entry(a, 2, 0, {2}), entry(a, 3, 0, {3, 9}), entry(a, 4, 0, {4})};
  // Entries match the earlier list by body id. Body 5 has no earlier entry and so counts as new,
  // even though it shares its data with the others.
  BodyList after = {entry(same_faces, 1, 0, {1}), entry(renamed, 2, 0, {2}), entry(lost_face, 3, 0, {3, 9}),
                    entry(a, 4, 0, {4}), entry(a, 5, 0, {})};
  mark_changed_bodies(before, after, doc::FeatureId{9});
  const auto history = [&](std::size_t i) {
    std::vector<std::uint32_t> ids;
    for (const auto f : after[i].features) ids.push_back(f.value);
    return ids;
  };
  EXPECT_EQ(history(0), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(history(1), (std::vector<std::uint32_t>{2, 9}));
  EXPECT_EQ(history(2), (std::vector<std::uint32_t>{3, 9}));  // already there
  EXPECT_EQ(history(3), (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(history(4), (std::vector<std::uint32_t>{9}));
  BodyList fresh = {entry(a, 1, 0, {})};
  // With no earlier bodies, everything in the list is new and receives the feature.
  mark_changed_bodies({}, fresh, doc::FeatureId{3});
  EXPECT_EQ(fresh[0].features, (std::vector<doc::FeatureId>{doc::FeatureId{3}}));
}

TEST(InheritBodyFeatures, ToolIdsAppendedAscendingAndOnce) {
  const SharedBody a = body_of({}, {});
  BodyList bodies = {entry(a, 1, 0, {1, 3}), entry(a, 2, 0, {3, 5}), entry(a, 4, 0, {5, 2}),
                     entry(a, 7, 0, {7})};
  // The target is given by its position in the list but the tools by body id, which here finds the
  // entries at positions 1 and 2.
  const doc::BodyId tools[] = {{doc::FeatureId{2}, 0}, {doc::FeatureId{4}, 0}};
  inherit_body_features(bodies, 0, tools);
  std::vector<std::uint32_t> ids;
  for (const auto f : bodies[0].features) ids.push_back(f.value);
  // The tools' 3, 5, 5, 2 sorted and once each; body 0's own 3 is not looked at.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 3, 2, 3, 5}));
  // Body 7 is neither the target nor a tool, so its history is left alone.
  EXPECT_EQ(bodies[3].features, (std::vector<doc::FeatureId>{doc::FeatureId{7}}));
}

TEST(MergeBodies, NoneOneAndSeveral) {
  EXPECT_FALSE(merge_bodies({}).model);
  const SharedBody a = box(0, 0, 0, 1), b = box(5, 0, 0, 1);
  const MergedBodies one = merge_bodies({entry(a, 1, 0, {})});
  // A single body is passed through as the same pointer, without a new merge.
  EXPECT_EQ(one.model, a);
  const MergedBodies two = merge_bodies({entry(a, 1, 0, {}), entry(b, 2, 0, {})});
  ASSERT_TRUE(two.model);
  EXPECT_EQ(two.model->topology.faces.size(), 12u);
  // Ranges are half open: faces 0 to 5 come from the first body and 6 to 11 from the second.
  EXPECT_EQ(two.face_ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 6}, {6, 12}}));
  EXPECT_NEAR(kernel::adapter::measure_volume(two.model->shape).volume, 2, 1e-9);
  // The topology is copied and the shape handle cloned, so that cutting the names to two for six
  // faces does not touch the box used above.
  BodyData short_names_data{a->topology, bridge::clone_shape_handle(a->shape)};
  short_names_data.topology.names.resize(2);
  const SharedBody short_names = share(std::move(short_names_data));
  // Once names and faces disagree in number, no ranges are given at all.
  EXPECT_TRUE(merge_bodies({entry(short_names, 1, 0, {}), entry(b, 2, 0, {})}).face_ranges.empty());
}

TEST(FeatureSnapshot, MergedOnceWhenRead) {
  const SharedBody a = box(0, 0, 0, 1), b = box(5, 0, 0, 1);
  EXPECT_FALSE(FeatureSnapshot::merge_of({}));
  EXPECT_EQ(FeatureSnapshot::merge_of({a}).get(), a.get());
  const FeatureSnapshot two = FeatureSnapshot::merge_of({a, b});
  ASSERT_TRUE(two);
  const FeatureSnapshot copy = two;  // made before the merge: shares it
  // Read from several threads at once: one merge, the same data for all.
  std::vector<const BodyData*> seen(4, nullptr);
  {
    std::vector<std::thread> readers;
    // Each thread writes its own element of a vector sized beforehand, so the writes do not
    // collide. The index is captured by value because the loop variable moves on while the threads
    // run.
    for (std::size_t i = 0; i < seen.size(); ++i) readers.emplace_back([&, i] { seen[i] = copy.get(); });
    for (std::thread& t : readers) t.join();
  }
  for (const BodyData* d : seen) EXPECT_EQ(d, two.get());
  EXPECT_EQ(two, copy);
  const SharedBody& read = two;
  EXPECT_EQ(two, read);
  // The same topology and shape as the eager merge of the list.
  const MergedBodies eager = merge_bodies({entry(a, 1, 0, {}), entry(b, 2, 0, {})});
  EXPECT_EQ(two->topology, eager.model->topology);
  EXPECT_NEAR(kernel::adapter::measure_volume(two->shape).volume, 2, 1e-9);
  // Another merge of the same bodies is other data.
  EXPECT_FALSE(FeatureSnapshot::merge_of({a, b}) == two);
  EXPECT_TRUE(FeatureSnapshot(a) == a);
  EXPECT_TRUE(FeatureSnapshot() == nullptr);
}

TEST(JoinBodies, SideBySideOrReadBack) {
  const SharedBody a = box(0, 0, 0, 1), apart = box(5, 0, 0, 1), touching = box(1, 1, 1, 1);
  // The outer result holds a success whose body is null: joining nothing is not an error.
  EXPECT_FALSE(*join_bodies(nullptr, nullptr));
  EXPECT_EQ(*join_bodies(a, nullptr), a);
  EXPECT_EQ(*join_bodies(nullptr, a), a);
  const SharedBody side = *join_bodies(a, apart);
  EXPECT_EQ(side->topology.faces.size(), 12u);
  EXPECT_EQ(side->topology.faces[6].solid, std::optional<std::uint64_t>(1));
  // A box has 12 edges, so edge 12 is the second box's first one and must point at face 6 or
  // later. A missing face reads as 0 and fails the check.
  EXPECT_EQ(side->topology.edges[12].face_a.value_or(0) >= 6, true);
  // Boxes meeting at one vertex share no kernel vertex, so they are still put side by side; a body and a
  // copy of itself placed at the same spot share none either. Either way the topology holds both.
  EXPECT_EQ((*join_bodies(a, touching))->topology.names.size(), 12u);
}

TEST(SplitIntoSolids, OneBodyPerSolid) {
  // Two boxes in one compound, read back: two solids in one body.
  const SharedBody a = box(0, 0, 0, 1), b = box(5, 0, 0, 1);
  const SharedBody pair = *join_bodies(a, b);
  std::uint64_t counter = 3;
  // Written out in full because the name matters here: the first solid must keep Corps2.
  const BodyList before = {EvaluatedBody{"Corps2", {doc::FeatureId{1}}, pair, doc::BodyId{doc::FeatureId{1}, 0}}};
  const auto split = split_into_solids(doc::FeatureId{6}, before, counter);
  ASSERT_TRUE(split);
  ASSERT_EQ(split->size(), 2u);
  EXPECT_EQ((*split)[0].name, "Corps2");
  EXPECT_EQ((*split)[0].id, (doc::BodyId{doc::FeatureId{1}, 0}));
  // The counter goes from 3 to 4 and supplies the new name's number. Only the further solid uses
  // it, as the first keeps its name and id.
  EXPECT_EQ((*split)[1].name, "Corps4");
  EXPECT_EQ((*split)[1].id, (doc::BodyId{doc::FeatureId{6}, 1}));
  EXPECT_EQ((*split)[1].features, (std::vector<doc::FeatureId>{doc::FeatureId{1}, doc::FeatureId{6}}));
  EXPECT_EQ((*split)[1].data->topology.faces.size(), 6u);
  // This solid was number 1 in the pair and is numbered from 0 again in a body of its own.
  EXPECT_EQ((*split)[1].data->topology.faces[0].solid, std::optional<std::uint64_t>(0));
  EXPECT_NEAR(kernel::adapter::measure_volume((*split)[1].data->shape).volume, 1, 1e-9);
  EXPECT_EQ(counter, 4u);
}

// A union that leaves its new solid apart from the body: the first solid keeps the body's whole list, as
// the further one does with the splitting feature added when it is not there yet, whichever features own
// faces of which solid.
TEST(SplitIntoSolids, EachSolidKeepsTheBodysFeatures) {
  // The second box's faces are named after feature 6 alone and no face is named after 4, yet both
  // solids must list 1, 4 and 6.
  const SharedBody pair = *join_bodies(box(0, 0, 0, 1, 1), box(5, 0, 0, 1, 6));
  const std::vector<doc::FeatureId> history{doc::FeatureId{1}, doc::FeatureId{4}, doc::FeatureId{6}};
  struct Case {
    std::uint32_t feature;
    std::vector<doc::FeatureId> further;
  };
  // Feature 6 is already in the history and is not repeated, while 9 is new and goes at the end.
  const Case cases[] = {{6, history}, {9, {doc::FeatureId{1}, doc::FeatureId{4}, doc::FeatureId{6}, doc::FeatureId{9}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    std::uint64_t counter = 3;
    const auto split = split_into_solids(doc::FeatureId{c.feature}, {entry(pair, 1, 0, {1, 4, 6})}, counter);
    ASSERT_TRUE(split);
    ASSERT_EQ(split->size(), 2u);
    EXPECT_EQ((*split)[0].features, history);
    EXPECT_EQ((*split)[1].features, c.further);
  }
}

TEST(CombineWithTarget, ModesAndTheBoxTest) {
  const SharedBody target = box(0, 0, 0, 10, 1);
  // A gap of 1e-3 is enough for the boxes to count as apart, so a difference returns the target
  // pointer itself.
  const SharedBody far_tool = box(10 + 1e-3, 0, 0, 1, 2);
  const SharedBody touching_tool = box(10, 0, 0, 1, 2);
  EXPECT_EQ(*combine_with_target(doc::FeatureId{2}, target, far_tool, doc::BooleanOp::Difference), target);
  const SharedBody touched = *combine_with_target(doc::FeatureId{2}, target, touching_tool, doc::BooleanOp::Difference);
  EXPECT_NE(touched, target);  // went through the kernel
  // With no target, a new body or a union simply yields the tool. The other two operations have
  // nothing to work on and fail.
  EXPECT_EQ(*combine_with_target(doc::FeatureId{2}, nullptr, far_tool, doc::BooleanOp::NewBody), far_tool);
  EXPECT_EQ(*combine_with_target(doc::FeatureId{2}, nullptr, far_tool, doc::BooleanOp::Union), far_tool);
  for (const auto op : {doc::BooleanOp::Difference, doc::BooleanOp::Intersection}) {
    i18n::LanguageScope english(true);
    EXPECT_EQ(combine_with_target(doc::FeatureId{2}, nullptr, far_tool, op).error().text, "no body to modify");
    // This scope opens inside the English one and overrides it until both end with the loop pass.
    i18n::LanguageScope french(false);
    EXPECT_EQ(combine_with_target(doc::FeatureId{2}, nullptr, far_tool, op).error().text, "aucun solide a modifier");
  }
}

TEST(BodyHelpers, ScoresEdgesOfAFaceAndThroughLength) {
  TopologyEdge edge;
  edge.face_a = 0;
  edge.face_b = 1;
  edge.mid_point = {0, 0, 3};
  TopologyEdge degenerate = edge;
  degenerate.degenerate = true;
  std::vector<TopologyFace> faces = {face_in(0), face_in(0), face_in(0)};
  faces[0].centroid = {0, 0, 5};
  faces[1].centroid = {0, 0, 1};
  faces[2].centroid = {0, 0, 2};
  const SharedBody body = body_of({"a", "b", "b"}, faces, {edge, degenerate});
  // The score is a distance to the nearest face of that name. From z = 0 the two faces named b lie
  // at 1 and 2, and from z = 3 at 2 and 1, so both give 1.
  EXPECT_EQ(reference_match_score({{"b", {0, 0, 0}}}, {}, *body), std::optional(1.0));
  EXPECT_EQ(reference_match_score({{"b", {0, 0, 3}}}, {}, *body), std::optional(1.0));
  EXPECT_EQ(reference_match_score({}, {{{"a", "b"}, {0, 0, 0}}}, *body), std::optional(3.0));
  // One reference without a match voids the whole score, although face a is found.
  EXPECT_EQ(reference_match_score({{"a", {}}}, {{{"a", "zz"}, {}}}, *body), std::nullopt);
  EXPECT_EQ(reference_match_score({}, {}, *body_of({}, {})), std::optional(0.0));
  // The degenerate edge borders the same two faces but is left out, so only edge 0 is listed.
  EXPECT_EQ(edges_of_face(body->topology, 1), (std::vector<std::size_t>{0}));
  EXPECT_TRUE(edges_of_face(body->topology, 2).empty());
  // A box whose diagonal is 50.
  const SharedBody slab = share(BodyData{{}, bridge::make_box({0, 0, 0}, {10, 20, std::sqrt(2000.0)})});
  // The squared sides add up to 100 + 400 + 2000 = 2500, hence the diagonal of 50. The expected
  // length is over twice that.
  EXPECT_NEAR(through_length(*slab), 110, 1e-3);
  // The source box is a temporary that ends with this statement, so the copy must hold its own
  // topology and shape for the checks below.
  const BodyData copy = copy_body_data(*box(0, 0, 0, 2));
  EXPECT_EQ(copy.topology.names.size(), 6u);
  EXPECT_NEAR(kernel::adapter::measure_volume(copy.shape).volume, 8, 1e-9);
}

}  // namespace
}  // namespace vx::features
