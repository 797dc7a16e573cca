/*
 * Checks the helpers that turn document data into tab titles, tree and object visibility, and
 * measured offsets. Documents are built in memory by the short builders below and passed straight
 * to the helper under test, so no app state, worker or saved file is involved. The view state
 * tests run as sequences on one DocumentViewState, where a later expectation rests on the toggles
 * made before it. Tests that compare translated titles hold an i18n::LanguageScope, because the
 * text for a document without a file name depends on the language.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/base/name_lists.hpp"
#include "app/document/root_item.hpp"
#include "app/document/titles.hpp"
#include "app/state/open_document.hpp"
#include "app/view/measure_points.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace di = doc::document_item;
using doc::DocumentItem;

// Each feature gets the name "F", so tests tell features apart by id alone; the caller keeps ids
// unique within a part.
doc::Feature feature(std::uint32_t id, doc::FeatureKind kind) {
  return doc::Feature{doc::FeatureId{id}, "F", false, std::move(kind), std::nullopt};
}

doc::Feature sketch_feature(std::uint32_t id) { return feature(id, doc::feature_kind::Sketch{}); }

// Names its sketch by id only. The sketch has to be put into the same part for the link to lead
// anywhere, as FeatureVisibility does with sketch 1 and extrusion 2.
doc::Feature extrude_of(std::uint32_t id, std::uint32_t sketch) {
  doc::ExtrudeFeature e;
  e.sketch = doc::FeatureId{sketch};
  return feature(id, doc::feature_kind::Extrude{e});
}

doc::Part part(std::string name, std::vector<doc::Feature> features = {}) {
  doc::Part p;
  p.name = std::move(name);
  p.features = std::move(features);
  return p;
}

// The source names a part or assembly by its position in the document's lists, so it must agree
// with the order of the lists given to document().
doc::Component component_of(std::uint32_t id, doc::ComponentSource source) {
  doc::Component c;
  c.id = doc::ComponentId{id};
  c.source = source;
  return c;
}

doc::Assembly assembly(std::string name, std::vector<doc::Component> components = {}) {
  doc::Assembly a;
  a.name = std::move(name);
  a.components = std::move(components);
  return a;
}

// Starts from a plain Document rather than doc::new_document() and replaces both lists, so
// document({}) has neither a part nor an assembly.
doc::Document document(std::vector<doc::Part> parts, std::vector<doc::Assembly> assemblies = {}) {
  doc::Document d;
  d.parts = std::move(parts);
  d.assemblies = std::move(assemblies);
  return d;
}

// The table pins an order of choice: the first assembly that no other assembly holds, then the
// first part with features, then the first part, then nothing.
TEST(DocumentRootItem, PicksThePartOrAssemblyThatStandsForTheDocument) {
  struct Case {
    const char* what;
    doc::Document document;
    std::optional<DocumentItem> root;
  };
  // Positions in the assembly list, which the cases fill as A, then B: Assembly{1} is B and
  // Assembly{0} is A.
  const doc::ComponentSource holds_b = doc::component_source::Assembly{1};
  const doc::ComponentSource holds_a = doc::component_source::Assembly{0};
  // In the two cycle cases A holds B and B holds A, so neither assembly stands at the top. The
  // choice then moves on to the parts: part 0 where there is one, nullopt where the part list is
  // empty.
  const std::vector<Case> cases = {
      {"one empty part", document({part("P")}), di::Part{0}},
      {"only the second part has features", document({part("A"), part("B", {sketch_feature(1)}), part("C")}),
       di::Part{1}},
      {"two parts with features", document({part("A", {sketch_feature(1)}), part("B", {sketch_feature(1)}), part("C")}),
       di::Part{0}},
      {"A holds B", document({part("P")}, {assembly("A", {component_of(1, holds_b)}), assembly("B")}), di::Assembly{0}},
      {"B holds A", document({part("P")}, {assembly("A"), assembly("B", {component_of(1, holds_a)})}), di::Assembly{1}},
      {"A and B side by side", document({part("P")}, {assembly("A"), assembly("B")}), di::Assembly{0}},
      {"nothing", document({}), std::nullopt},
      {"a cycle without parts",
       document({}, {assembly("A", {component_of(1, holds_b)}), assembly("B", {component_of(1, holds_a)})}),
       std::nullopt},
      {"a cycle falls back to the first part",
       document({part("P")}, {assembly("A", {component_of(1, holds_b)}), assembly("B", {component_of(1, holds_a)})}),
       di::Part{0}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and `what` names the
  // row that failed.
  for (const Case& c : cases) EXPECT_EQ(document_root_item(c.document), c.root) << c.what;
}

// Only the last extension is cut off, so "bracket.v2.vxtl" keeps its ".v2". A path that ends in a
// slash has no file name and is treated like no path at all.
TEST(DocumentTitles, FileStemOrUntitled) {
  using Path = std::optional<std::filesystem::path>;
  {
    // true selects English and false French; the enclosing block ends this scope before the French
    // one begins.
    i18n::LanguageScope english(true);
    EXPECT_EQ(document_title_of(std::nullopt), "Untitled");
    EXPECT_EQ(document_title_of(Path("/tmp/")), "Untitled");  // no file name
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(document_title_of(std::nullopt), "Sans titre");
  EXPECT_EQ(document_title_of(Path("/w/bracket.v2.vxtl")), "bracket.v2");
  // A leading dot does not start an extension for std::filesystem, so the stem is the whole name
  // and not an empty title.
  EXPECT_EQ(document_title_of(Path("/w/.vxtl")), ".vxtl");
  EXPECT_EQ(document_title_of(Path("/w/plain")), "plain");
  // The byte 0xFF cannot occur in UTF-8. It is replaced by U+FFFD, whose encoding is EF BF BD, so
  // the title stays valid text.
  EXPECT_EQ(document_title_of(Path("/w/bad\xff.vxtl")), "bad\xEF\xBF\xBD");
}

// The braced record gives the document, its path, the items with a tab, the active item and two
// flags. The fifth value lets a lone tab be closed, the sixth puts the marker on the active tab.
TEST(DocumentTitles, TabRecords) {
  i18n::LanguageScope english(true);
  doc::Document one = document({part("Part1", {sketch_feature(1)})});
  const std::vector<DocumentItem> single = {di::Part{0}};
  const std::optional<std::filesystem::path> none;
  const std::optional<std::filesystem::path> saved = std::filesystem::path("/w/bracket.vxtl");

  // A new document: the part's own name, not closable when alone.
  auto tabs = document_tabs({one, none, single, di::Part{0}, false, false});
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].label, "Part1");
  EXPECT_EQ(tabs[0].hover, "Part1");
  EXPECT_TRUE(tabs[0].active);
  EXPECT_FALSE(tabs[0].closable);
  EXPECT_FALSE(tabs[0].marker);
  EXPECT_EQ(document_tabs({one, none, single, di::Part{0}, true, false})[0].closable, true);

  // A saved single-part document shows the file stem, and names the part on hover.
  tabs = document_tabs({one, saved, single, di::Part{0}, false, true});
  EXPECT_EQ(tabs[0].label, "bracket");
  EXPECT_EQ(tabs[0].hover, "bracket.vxtl — Part1");
  EXPECT_TRUE(tabs[0].marker);
  // With a part name equal to the file stem the hover text is that name alone, not "bracket.vxtl —
  // bracket".
  one.parts[0].name = "bracket";
  EXPECT_EQ(document_tabs({one, saved, single, di::Part{0}, false, false})[0].hover, "bracket");

  // Several items: the root item bearing a default name takes the title, only the active one carries the
  // marker; a root the user named shows its name.
  doc::Document two = document({part("Base", {sketch_feature(1)}), part("Lid")},
                               {assembly("Assembly1", {component_of(1, doc::component_source::Part{0})})});
  // Tabs come out in this order, not in the document's. Assembly 0 is the root because no assembly
  // holds it, even though part 0 has features. Part 7 lies beyond the two parts and plays an item
  // that is gone.
  const std::vector<DocumentItem> items = {di::Part{0}, di::Assembly{0}, di::Part{1}, di::Part{7}};
  tabs = document_tabs({two, saved, items, di::Part{1}, false, true});
  ASSERT_EQ(tabs.size(), 4u);
  EXPECT_EQ(tabs[0].label, "Base");
  EXPECT_EQ(tabs[1].label, "bracket");
  EXPECT_EQ(tabs[1].hover, "bracket.vxtl — Assembly1");
  two.assemblies[0].name = "bracket-asm";
  EXPECT_EQ(document_tabs({two, saved, items, di::Part{1}, false, true})[1].label, "bracket-asm");
  EXPECT_EQ(document_tabs({two, saved, items, di::Part{1}, false, true})[1].hover, "bracket-asm");
  // `tabs` was filled before this rename; the new name is read by item_name further down.
  two.assemblies[0].name = "Asm";
  EXPECT_EQ(tabs[3].label, "");  // an item the document lost shows no name rather than failing
  // The fifth value is false here, yet each of the four tabs can be closed: it matters for a tab
  // that stands alone.
  for (const auto& t : tabs) EXPECT_TRUE(t.closable);
  EXPECT_FALSE(tabs[1].marker);
  EXPECT_TRUE(tabs[2].active && tabs[2].marker);
  // A missing item gives nullopt here, whereas its tab record above carries an empty label.
  EXPECT_EQ(item_name(two, di::Drawing{0}), std::nullopt);
  EXPECT_EQ(item_name(two, di::Assembly{0}), "Asm");

  // Another open document's tabs: never active, always closable, the marker on its remembered item, the
  // file's path on hover with the item's own name where the tab shows the title.
  OpenDocument other;
  // A default name, which lets this part's tab take the file's title once the part is the root
  // item.
  two.parts[0].name = "Part1";
  other.document = two;
  other.item_tabs = {di::Part{0}, di::Part{1}};
  other.item = di::Part{1};
  other.path = std::filesystem::path("/w/bracket.vxtl");
  other.document.assemblies.clear();  // the one part with features stands for the file
  tabs = open_document_tabs(other, true);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].label, "bracket");
  EXPECT_EQ(tabs[0].hover, "/w/bracket.vxtl — Part1");
  EXPECT_EQ(tabs[1].label, "Lid");
  EXPECT_EQ(tabs[1].hover, "/w/bracket.vxtl");
  for (const auto& t : tabs) EXPECT_TRUE(t.closable && !t.active);
  EXPECT_FALSE(tabs[0].marker);
  EXPECT_TRUE(tabs[1].marker);
  EXPECT_FALSE(open_document_tabs(other, false)[1].marker);
  // Without a path there is no file title to borrow, so the root's tab falls back to the part's
  // own name and not to "Untitled".
  other.path.reset();
  tabs = open_document_tabs(other, false);
  EXPECT_EQ(tabs[0].label, "Part1");
  EXPECT_EQ(tabs[0].hover, "Part1");
}

// `planes` lists the hidden base planes. The kind counts as hidden only when all three are listed,
// also in another order, so a partly hidden set still reads as visible and the first toggle
// completes it instead of clearing it.
TEST(DocumentViewState, BasePlanesHideTogether) {
  DocumentViewState s;
  s.planes = {doc::BasePlane::XY};
  EXPECT_TRUE(object_kind_visible(s, doc::ObjectKind::BasePlanes));
  toggle_object_kind(s, doc::ObjectKind::BasePlanes);  // only XY was hidden: all three now are
  EXPECT_EQ(s.planes, (std::vector{doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ}));
  EXPECT_FALSE(object_kind_visible(s, doc::ObjectKind::BasePlanes));
  toggle_object_kind(s, doc::ObjectKind::BasePlanes);
  EXPECT_TRUE(s.planes.empty());
  s.planes = {doc::BasePlane::YZ, doc::BasePlane::XY, doc::BasePlane::XZ};
  EXPECT_FALSE(object_kind_visible(s, doc::ObjectKind::BasePlanes));
  // Hiding the axes must leave the other kinds alone, so Points is checked while Axes is hidden.
  toggle_object_kind(s, doc::ObjectKind::Axes);
  EXPECT_FALSE(object_kind_visible(s, doc::ObjectKind::Axes));
  EXPECT_TRUE(object_kind_visible(s, doc::ObjectKind::Points));
  toggle_object_kind(s, doc::ObjectKind::Axes);
  EXPECT_TRUE(object_kind_visible(s, doc::ObjectKind::Axes));
}

// Three rules stack up: a sketch used by an extrusion starts hidden and other features start
// visible, an entry in `toggled` inverts that start, and a hidden object kind overrides both.
// Sketch 1 is the profile of extrusion 2, sketch 3 is free, 4 is an axis and 5 a point.
TEST(DocumentViewState, FeatureVisibility) {
  doc::construction::EdgeAxis axis;
  doc::construction::CoordinatesPoint point;
  const doc::Part p = part(
      "P", {sketch_feature(1), extrude_of(2, 1), sketch_feature(3), feature(4, doc::feature_kind::Construction{axis}),
            feature(5, doc::feature_kind::Construction{point})});
  DocumentViewState s;
  EXPECT_FALSE(feature_visible(s, 0, p, doc::FeatureId{1}));  // the extrusion's profile
  EXPECT_TRUE(feature_visible(s, 0, p, doc::FeatureId{3}));
  EXPECT_TRUE(feature_visible(s, 0, p, doc::FeatureId{2}));
  // An id the part does not hold counts as visible, and a toggle inverts it like any other, as {0,
  // 99} shows below.
  EXPECT_TRUE(feature_visible(s, 0, p, doc::FeatureId{99}));
  // Entries pair the part's index with the feature's id, since ids may repeat from part to part.
  // The profile starts hidden, so its toggle shows it.
  s.toggled.insert({0, 1});
  EXPECT_TRUE(feature_visible(s, 0, p, doc::FeatureId{1}));
  EXPECT_FALSE(feature_visible(s, 1, p, doc::FeatureId{1}));  // the toggle of part 0 leaves part 1 alone
  s.toggled.insert({0, 99});
  EXPECT_FALSE(feature_visible(s, 0, p, doc::FeatureId{99}));
  toggle_object_kind(s, doc::ObjectKind::Sketches);
  EXPECT_FALSE(feature_visible(s, 0, p, doc::FeatureId{1}));  // the hidden kind wins over the toggle
  EXPECT_FALSE(feature_visible(s, 0, p, doc::FeatureId{3}));
  // A construction feature follows the kind of what it constructs: hiding axes hides feature 4 and
  // leaves the point, feature 5, until Points is hidden too.
  toggle_object_kind(s, doc::ObjectKind::Axes);
  EXPECT_FALSE(feature_visible(s, 0, p, doc::FeatureId{4}));
  EXPECT_TRUE(feature_visible(s, 0, p, doc::FeatureId{5}));
  toggle_object_kind(s, doc::ObjectKind::Points);
  EXPECT_FALSE(feature_visible(s, 0, p, doc::FeatureId{5}));
}

TEST(DocumentViewState, TreeNodesComponentsAndSaving) {
  DocumentViewState s;
  flip_tree_node(s, "p0/bodies");
  EXPECT_TRUE(s.flipped.contains("p0/bodies"));
  flip_tree_node(s, "p0/bodies");
  EXPECT_TRUE(s.flipped.empty());
  // false puts the key into `flipped`, and a second call adds nothing; true takes it out. Unlike
  // flip_tree_node, the result does not depend on the state before.
  set_tree_node_flipped(s, "k", false);
  set_tree_node_flipped(s, "k", false);
  EXPECT_EQ(s.flipped.size(), 1u);
  set_tree_node_flipped(s, "k", true);
  EXPECT_TRUE(s.flipped.empty());

  // Revealing component 9 under 4 and 7 in assembly 2 takes out the keys of the assembly and its
  // component list and puts in those of the ancestors, "a2/4" and "a2/4.7". The component itself
  // gets no key, and "other" stays.
  s.flipped = {"a2", "a2/components", "other"};
  reveal_component_node(s, 2, {doc::ComponentId{4}, doc::ComponentId{7}, doc::ComponentId{9}});
  EXPECT_EQ(s.flipped, (std::set<std::string, std::less<>>{"a2/4", "a2/4.7", "other"}));

  // A component is known by its assembly's index together with its whole path of ids, so both have
  // to match for the second toggle to undo the first.
  const std::vector<doc::ComponentId> path = {doc::ComponentId{3}};
  toggle_component_flag(s, 1, path);
  EXPECT_TRUE(s.components.contains({1, path}));
  toggle_component_flag(s, 1, path);
  EXPECT_TRUE(s.components.empty());

  s.planes = {doc::BasePlane::YZ, doc::BasePlane::XY};
  s.objects = {doc::ObjectKind::Measures, doc::ObjectKind::Axes};
  s.toggled = {{2, 5}, {0, 9}, {0, 3}};
  s.components = {{1, {doc::ComponentId{2}}}, {0, {doc::ComponentId{5}}}};
  s.solids = {{1, doc::BodyId{doc::FeatureId{4}, 0}}, {0, doc::BodyId{doc::FeatureId{7}, 1}}};
  s.bodies = {5, 2};
  s.surfaces = {{3, 1}, {1, 2}};
  // Apart from the planes, the lists compared here come out sorted however they were filled:
  // toggles entered as {2, 5}, {0, 9}, {0, 3} are saved as {0, 3}, {0, 9}, {2, 5}.
  const doc::Visibility v = view_state_to_visibility(s);
  EXPECT_EQ(v.planes, s.planes);  // in its own order
  EXPECT_EQ(v.objects, (std::vector{doc::ObjectKind::Axes, doc::ObjectKind::Measures}));
  EXPECT_EQ(v.toggled, (std::vector<std::pair<doc::Index, std::uint32_t>>{{0, 3}, {0, 9}, {2, 5}}));
  EXPECT_EQ(v.flipped, (std::vector<std::string>{"a2/4", "a2/4.7", "other"}));
  // Only the first solid's index is compared here; the remaining solids, the components and the
  // surfaces are covered by the round trip below.
  EXPECT_EQ(v.solids.front().first, 0u);
  EXPECT_EQ(v.bodies, (std::vector<doc::Index>{2, 5}));

  // Restoring must replace what the state held. If "stale" survived, the comparison with `s` at
  // the end would fail.
  DocumentViewState back;
  back.flipped = {"stale"};
  doc::Visibility repeated = v;
  // A saved list may name a toggle twice; the restored state has to hold it once to equal `s`.
  repeated.toggled.push_back({0, 3});
  restore_visibility(back, repeated);
  EXPECT_EQ(back, s);
}

// Names match as a whole and by case: neither "face2" nor the beginning "Face" is found.
TEST(ItemHelpers, NamesInAList) {
  const std::vector<std::string> names = {"Face1", "Face2"};
  EXPECT_TRUE(name_in_list("Face2", names));
  EXPECT_FALSE(name_in_list("face2", names));
  EXPECT_FALSE(name_in_list("Face", names));
}

TEST(MeasurePoints, OffsetsAlongTheFrameAxes) {
  // A moved frame only subtracts its origin: (4, 6, 8) - (1, 2, 3) = (3, 4, 5). Projecting on the
  // empty axes would give zeros instead.
  MeasureFrame moved{.kind = MeasureFrameKind::Moved, .origin = {1, 2, 3}, .axes = {}};
  // From the origin the pick (3, 4, 5) lies at (2, 4, 5). Along y that is 4, along z 5, and along
  // their cross product x it is 2; the stored (9, 9, 9) would give 99.
  MeasureFrame plane{.kind = MeasureFrameKind::Plane,
                     .origin = {1, 0, 0},
                     .axes = {doc::Vec3{0, 1, 0}, doc::Vec3{0, 0, 1}, doc::Vec3{9, 9, 9}}};
  // The offsets are plain dot products with axes that are not normalised: 5 along z, 3 along x,
  // and 4 × 2 = 8 along the axis of length 2.
  MeasureFrame axes{.kind = MeasureFrameKind::Axes,
                    .origin = {0, 0, 0},
                    .axes = {doc::Vec3{0, 0, 1}, doc::Vec3{1, 0, 0}, doc::Vec3{0, 2, 0}}};
  const PickedPoint picks[] = {{{4, 6, 8}, moved}, {{3, 4, 5}, plane}, {{3, 4, 5}, axes}, {{3, 4, 5}, MeasureFrame{}}};
  std::vector<MeasuredPoint> report = {MeasuredPoint{}};
  measure_report_points(picks, report);
  ASSERT_EQ(report.size(), 5u);                             // appended after what the report held
  EXPECT_EQ(report[1], (MeasuredPoint{4, 6, 8, 3, 4, 5}));  // the stored axes of a moved frame do not count
  EXPECT_EQ(report[2], (MeasuredPoint{3, 4, 5, 4, 5, 2}));  // the third axis is y × z = x, not the stored one
  EXPECT_EQ(report[3], (MeasuredPoint{3, 4, 5, 5, 3, 8}));
  EXPECT_EQ(report[4], (MeasuredPoint{3, 4, 5, 3, 4, 5}));
}

}  // namespace
}  // namespace vx::app
