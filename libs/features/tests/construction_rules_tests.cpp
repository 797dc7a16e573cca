/*
 * Checks the free functions that select curves, turn topology indices into lasting references, and
 * name and group surface bodies. The tests call them on small hand-built inputs and evaluate no
 * part, so each expected value can be worked out from the literals. Bad input follows two
 * patterns: edge_refs_of_indices fails as a whole on one bad index, while the usable_edges and
 * first_..._ref functions skip bad entries. The two language texts are chosen with a LanguageScope
 * around the call.
 */
#include <gtest/gtest.h>

#include "features/body_rules.hpp"
#include "features/curve_selection.hpp"
#include "features/topology_refs.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

PlacedCurve curve(std::string name, std::vector<Point3> points, bool construction = false) {
  PlacedCurve c;
  c.name = std::move(name);
  c.points = std::move(points);
  c.construction = construction;
  return c;
}

// The curves hold one case per reason to be left out: closed, too short between its ends,
// construction, single point. Only A0 passes.
TEST(CurveSelection, RibPolylinesKeepOnlyOpenChosenCurves) {
  const std::vector<PlacedCurve> curves{
      curve("L0", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}}),  // closed
      curve("A0", {{1, 0, 5}, {2, 1, 5}, {3, 0, 5}}),                        // ends 2 apart
      curve("L1", {{0, 0, 0}, {1e-7, 0, 0}}),                                // ends 1e-7 apart
      curve("L2", {{0, 0, 0}, {0, 1, 0}}, true),                             // construction
      curve("L3", {{5, 5, 0}}),
  };
  // The plane starts at (1, 0, 5), so A0's point (2, 1, 5) becomes (1, 1) in plane coordinates.
  const PlaneAxes plane{{1, 0, 5}, {1, 0, 0}, {0, 1, 0}};
  // An empty name list means that every curve is a candidate.
  EXPECT_EQ(rib_open_polylines(curves, {}, plane), (std::vector<std::vector<Point2>>{{{0, 0}, {1, 1}, {2, 0}}}));
  // Choosing a curve by name does not override the filter: L0 is closed and is still dropped.
  const std::vector<std::string> only_line{"L0"};
  EXPECT_TRUE(rib_open_polylines(curves, only_line, plane).empty());

}

TEST(CurveSelection, ReturnSideProjectionLinksAndSectionNames) {
  const std::vector<Point2> line{{0, 0}, {1, 0}, {2, 0}};
  std::vector<Point2> outline;
  // The side is walked backwards, from the last point to the first, and shifted by 1 to the left
  // of the line's direction: (2, 0) gives (2, 1) first.
  rib_return_side(line, line, 1.0, 0, line.size(), outline);
  EXPECT_EQ(outline, (std::vector<Point2>{{2, 1}, {1, 1}, {0, 1}}));
  outline.clear();
  // The two indices bound a half-open range, so 2 to 2 adds no point. The outline is emptied
  // before so that earlier points cannot hide a wrong result.
  rib_return_side(line, line, 1.0, 2, 2, outline);
  EXPECT_TRUE(outline.empty());

  const std::vector<PlacedCurve> curves{curve("L0", {}), curve("C0", {}), curve("L0", {})};
  // The result pairs the curve found with the index from which to search on. Passing that index
  // back in finds the next curve of the same name, which is how a duplicate is noticed.
  const auto first = find_named_curve(curves, "L0", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first, &curves[0]);
  const auto second = find_named_curve(curves, "L0", first->second);
  ASSERT_TRUE(second);  // a second match: the link fails
  EXPECT_EQ(second->first, &curves[2]);
  // The only C0 sits at index 1, before the start of this search.
  EXPECT_FALSE(find_named_curve(curves, "C0", 2));

  // Names come from the position alone and the values pass through unchanged, so plain integers
  // are enough here.
  const auto named = name_section_curves(std::vector<int>{7, 8, 9});
  EXPECT_EQ(named, (std::vector<std::pair<std::string, int>>{{"E0", 7}, {"E1", 8}, {"E2", 9}}));
}

// Ten edges on two named faces; edge 3 usable, edge 8 excluded, edge 5 a spline, edge 6 straight.
BodyTopology ten_edges() {
  BodyTopology t;
  t.names = {"F1/top", "F1/side"};
  t.faces.resize(2);
  t.faces[0].centroid = {0, 0, 1};
  t.edges.resize(10);
  // Each edge starts as the same straight, named edge of length 2; the lines after the loop then
  // spoil single ones.
  for (auto& e : t.edges) {
    e.face_a = 0;
    e.face_b = 1;
    e.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    e.length = 2;
  }
  // A reference is made from the names of both adjacent faces, so an edge without face_a cannot be
  // named.
  t.edges[4].face_a.reset();
  // The middle sample lies 0.5 off the chord, so the edge is not straight.
  t.edges[5].points = {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}};
  t.edges[8].degenerate = true;
  // The points are not in line either; the circle data is what gives this edge an axis.
  t.edges[9].circle = kernel::adapter::CircleData{};
  t.edges[9].points = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  return t;
}

TEST(TopologyRefs, EdgeReferencesFromIndices) {
  const BodyTopology t = ten_edges();
  const std::vector<std::size_t> good{3, 6};
  auto refs = edge_refs_of_indices(t, good);
  ASSERT_TRUE(refs);
  EXPECT_EQ(refs->size(), 2u);
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    // Index 3 is good and 99 is past the ten edges: one bad index fails the whole list, and the
    // text gives that index.
    const std::vector<std::size_t> bad{3, 99};
    auto failed = edge_refs_of_indices(t, bad);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().ui(), english ? "unnamed edge: 99" : "arete sans nom : 99");
  }
  // Index 8 is in range, but the edge is degenerate and so gets no reference.
  const std::vector<std::size_t> excluded{8};
  EXPECT_FALSE(edge_refs_of_indices(t, excluded));

  const std::vector<std::size_t> around{8, 3, 4};
  const auto usable = usable_edges(t, around);
  // Edges 3 and 4 remain, in the order given. Edge 4 counts as usable although it lacks a face;
  // being usable asks less than having a reference.
  ASSERT_EQ(usable.size(), 2u);
  EXPECT_EQ(usable[0], &t.edges[3]);

  // The candidates fail in turn, as a spline, an edge without its first face and a degenerate
  // edge, until the straight edge 6.
  const std::vector<std::size_t> spline_then_straight{5, 4, 8, 6};
  const auto axis = first_axis_edge_ref(t, spline_then_straight);
  ASSERT_TRUE(axis);
  EXPECT_EQ(axis, edge_ref_of(t, 6));
  // Index 42 is out of range and is skipped rather than reported.
  const std::vector<std::size_t> circle{42, 9};
  EXPECT_EQ(first_axis_edge_ref(t, circle), edge_ref_of(t, 9));
  EXPECT_FALSE(first_axis_edge_ref(t, {}));

  // There are only two faces, so 7 is skipped and face 1 is taken.
  const std::vector<std::size_t> faces{7, 1};
  EXPECT_EQ(first_face_ref(t, faces), face_ref_of(t, 1));
  EXPECT_FALSE(first_face_ref(t, {}));
}

TEST(BodyRules, SurfaceKeysNamesAndSources) {
  const std::vector<std::string> names{"F7/b", "F2/a", "F5/c", "loose"};
  // Face 9 is past the four names, so the third set has no name to use and its key is \"#\" with
  // the set's own position, 2.
  auto keys = face_set_key({{0, 1}, {2}, {9}}, names, 10);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].key, "F2/a");  // the smallest name of the set
  EXPECT_EQ(keys[1].key, "F5/c");
  EXPECT_EQ(keys[2].key, "#2");    // no face in range

  doc::Part part;
  part.features.resize(3);
  part.features[0].id = doc::FeatureId{2};
  part.features[1].id = doc::FeatureId{5};
  part.features[2].id = doc::FeatureId{7};
  // A name chosen by the user is stored under the set's key and replaces the numbered default.
  part.surface_names = {{"F5/c", "Capot"}};
  // The last argument is the number of surfaces already counted, and next is the count to pass to
  // the following call: 0 + 3 sets = 3.
  const auto [rows, next] = surface_body_rows(keys, names, feature_table(part), part, 0);
  EXPECT_EQ(next, 3u);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Surface1");
  EXPECT_EQ(rows[1].name, "Capot");
  EXPECT_EQ(rows[2].name, "Surface3");  // the number counts sets, named or not
  // The 10 given to face_set_key shifts the indices: faces 0 and 1 become 10 and 11.
  EXPECT_EQ(rows[0].faces, (std::vector<std::size_t>{10, 11}));
  using Source = std::pair<std::size_t, doc::FeatureId>;
  // Each source pairs a position in the part's feature list with the id. The list follows the
  // part's order: F2 comes first although face 0 belongs to F7.
  EXPECT_EQ(rows[0].sources, (std::vector<Source>{{0, doc::FeatureId{2}}, {2, doc::FeatureId{7}}}));
  EXPECT_TRUE(rows[2].sources.empty());
  // Pins the hash to a fixed value, so a change in how keys are hashed shows up here.
  EXPECT_EQ(key_hash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(rows[1].key_hash, key_hash("F5/c"));

  // Faces of one feature give one source; a name without "/" is looked up whole.
  const std::vector<std::string> same{"F2/x", "F2/y", "F5"};
  const auto one = surface_body_rows(face_set_key({{0, 1, 2}}, same, 0), same, feature_table(part), part, 4);
  // With four surfaces counted before, the first default name is Surface5.
  EXPECT_EQ(one.first[0].name, "Surface5");
  EXPECT_EQ(one.first[0].sources, (std::vector<Source>{{0, doc::FeatureId{2}}, {1, doc::FeatureId{5}}}));

  // The tag ends at the first "/"; the text must match exactly.
  const FeatureTable table = feature_table(part);
  ASSERT_TRUE(face_name_prefix_lookup(table, "F5/sweep/end"));
  EXPECT_EQ(*face_name_prefix_lookup(table, "F5/sweep/end"), (Source{1, doc::FeatureId{5}}));
  EXPECT_EQ(*face_name_prefix_lookup(table, "F7"), (Source{2, doc::FeatureId{7}}));
  // The misses are a longer tag that starts like F5, a different case, an empty tag before the
  // slash, a tag without a number and an empty name.
  for (const char* none : {"F55/a", "f5/a", "/F5", "F", ""}) EXPECT_FALSE(face_name_prefix_lookup(table, none)) << none;

  // B2 comes first in the set but A7 sorts lower, so the key does not depend on the order of the
  // faces.
  const std::vector<std::string> keyed{"B2", "A7", "C1"};
  EXPECT_EQ(face_set_key({{0, 1}, {2}}, keyed, 0)[0].key, "A7");
}

TEST(BodyRules, SelectionAndNames) {
  const doc::BodyId a{doc::FeatureId{1}, 0}, b{doc::FeatureId{2}, 0};
  const std::vector<IsolateBodyEntry> entries{{{1, 2}, a}, {{3}, b}};
  // Id 3 belongs to body b; 9 belongs to no entry and is ignored.
  const std::vector<std::uint64_t> picked{3, 9};
  EXPECT_EQ(bodies_touching_selection(entries, picked), (std::vector<doc::BodyId>{b}));
  EXPECT_TRUE(bodies_touching_selection(entries, {}).empty());

  const std::vector<std::string> names{"L0", "A1", "C2"};
  // The names follow the order of the choice, not that of the list: 2 then 0 gives C2, L0.
  const std::vector<std::size_t> chosen{2, 0};
  EXPECT_EQ(names_by_index(chosen, names), (std::vector<std::string>{"C2", "L0"}));
}

TEST(BodyRules, LargestLoftGroupByBoxDiagonal) {
  // Item 1 spans 5 and item 3 spans 5 too; item 2 has no point; item 0 is one point.
  const std::vector<std::vector<doc::Vec3>> items{{{1, 1, 1}}, {{0, 0, 0}, {3, 4, 0}}, {}, {{0, 0, 0}, {0, 5, 0}}};
  using G = std::vector<std::vector<std::size_t>>;
  // A group is measured by the diagonal of one box around all its items' points. In the last case
  // items 0 and 1 span (0, 0, 0) to (3, 4, 1), a diagonal of √26 ≈ 5.1, which beats the 5 of item
  // 1 alone.
  const struct {
    G groups;
    std::optional<std::size_t> kept;
  } cases[] = {
      {{}, std::nullopt},
      {{{0}, {1}}, 1},
      {{{1}, {0}}, 0},
      {{{1}, {3}}, 1},             // equal diagonals: the last
      {{{2}, {1}}, 0},             // no points: infinitely large
      {{{1}, {}, {3}}, 1},         // an empty group as well
      {{{0, 1}, {1}, {0}}, 0},     // one box over the group's items
  };
  for (const auto& c : cases) EXPECT_EQ(largest_loft_group(items, c.groups), c.kept);
}

}  // namespace
}  // namespace vx::features
