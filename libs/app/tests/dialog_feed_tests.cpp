/*
 * Drives the open feature dialog with picks and checks what reaches the feature's record, the
 * view's selection and the journal. Each dialog case builds an AppState from a small part, opens a
 * dialog, then either hands picked elements straight to feed_pick_to_dialog or changes the
 * selection and lets feed_selection_changes find what is new against the baseline it keeps. Edits
 * ask for rebuilds that run apart from the test, so a case waits for the rebuild before it looks
 * for faces or edges the edit has made. Face and edge indices belong to one evaluation; references
 * hold names and position hints and are what the records store.
 */
#include "app/dialogs/dialog_feed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "app/browser/browser_action.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/commands/app_command.hpp"
#include "app/commands/run_command.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/selection/surface_from_selection.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "app/tests/open_dialog.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/import_cache.hpp"
#include "pennox/i18n/text.hpp"
#include "render/viewport.hpp"
#include "render/widget_input.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
namespace fk = doc::feature_kind;

// Declared first in a test, it is destroyed last, after the AppState, since locals go in reverse
// order. Its destructor then fails the test if threads are still running after 30 seconds.
struct Finish {
  ~Finish() { EXPECT_TRUE(jobs::wait_for_threads(30s)); }
};

using test::state_of;

using test::open_new;
using test::part0;
using test::record_of;

// The reference points into the snapshot of the current evaluation, so ask again once a rebuild
// has put another evaluation in its place.
const features::BodyTopology& topology(const AppState& app) { return app.evaluation->snapshot->topology; }

// Takes the first match in the topology's own order. When there is none, the failure is recorded
// but the test goes on with face 0, because a function that returns a value cannot use the ASSERT
// macros.
std::uint32_t first_face(const AppState& app, features::SurfaceKind kind) {
  const auto& t = topology(app);
  for (std::uint32_t i = 0; i < t.faces.size(); ++i)
    if (features::surface_kind(t.faces[i]) == kind) return i;
  ADD_FAILURE() << "no such face";
  return 0;
}

// Straight edges of the current model, not degenerate.
std::vector<std::uint32_t> straight_edges(const AppState& app) {
  std::vector<std::uint32_t> out;
  const auto& t = topology(app);
  // The last condition drops edges that no reference can name, so callers may dereference
  // edge_ref_of for the indices returned here while the same topology stands.
  for (std::uint32_t i = 0; i < t.edges.size(); ++i)
    if (!t.edges[i].degenerate && !t.edges[i].circle && features::edge_ref_of(t, i)) out.push_back(i);
  return out;
}

// Replaces the whole selection and runs the feed once. The feed acts on a change, so two clicks on
// the same edge count as two because the dialog emptied the selection after the first. Picks the
// dialog does not take stay selected, and some cases check just that.
void click(AppState& app, std::vector<tessellate::ModelPick> picks) {
  app.viewport.selection.picks = std::move(picks);
  feed_selection_changes(app);
}

TEST(BlendFaceNames, SplitAtTheFirstBarOutsideParentheses) {
  using Pair = std::optional<std::pair<std::string, std::string>>;
  // Bars inside nested parentheses do not count: in F4/blend(F1/blend(a|b)|c) the first bar sits
  // one level deeper, so the split falls at the second one and gives F1/blend(a|b) and c. Empty
  // names on both sides of a bar are still a split, but no bar, no closing parenthesis or another
  // feature's prefix gives none.
  const struct {
    const char* name;
    const char* prefix;
    Pair split;
  } cases[] = {
      {"F4/blend(F1/side|F2/top)", "F4/", Pair{{"F1/side", "F2/top"}}},
      {"F4/blend(F1/blend(a|b)|c)", "F4/", Pair{{"F1/blend(a|b)", "c"}}},
      {"F4/blend(|)", "F4/", Pair{{"", ""}}},
      {"F4/blend(", "F4/", std::nullopt},
      {"F4/blend()", "F4/", std::nullopt},
      {"F4/blend(a|b", "F4/", std::nullopt},
      {"F4/blend(ab)", "F4/", std::nullopt},
      {"F5/blend(a|b)", "F4/", std::nullopt},
      {"F4/end", "F4/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(split_blend_face_name(c.name, c.prefix), c.split) << c.name;
}

TEST(FeatureInputs, APickFillsTheFirstEmptyInputElseReplacesTheLast) {
  // An id of 0 stands for an input not set yet, so sweep(1, 0) has its profile and still waits for
  // its path.
  const auto sweep = [](std::uint32_t profile, std::uint32_t path) {
    doc::SweepFeature s;
    s.profile = doc::FeatureId{profile};
    s.path = doc::FeatureId{path};
    return doc::Feature{doc::FeatureId{9}, "Balayage1", false, fk::Sweep{s}, std::nullopt};
  };
  // The profile comes before the path: from (0, 0) a pick of sketch 5 gives (5, 0), from (1, 0) it
  // gives (1, 5), and from (1, 2) it replaces the path and gives (1, 5). The 3D sketch skips the
  // empty profile and gives (0, 5). The plane is refused and must leave both inputs as they were.
  const struct {
    const char* what;
    doc::Feature feature;
    PickedElement pick;
    bool filled;
    std::uint32_t profile, path;
  } cases[] = {
      {"profile set: the path", sweep(1, 0), SketchPick{doc::FeatureId{5}}, true, 1, 5},
      {"both empty: the profile", sweep(0, 0), SketchPick{doc::FeatureId{5}}, true, 5, 0},
      {"both set: the last", sweep(1, 2), SketchPick{doc::FeatureId{5}}, true, 1, 5},
      {"a 3D sketch only as a path", sweep(0, 0), SketchPick{doc::FeatureId{5}, true}, true, 0, 5},
      {"no sketch input for a plane", sweep(0, 0), doc::PlaneRef{doc::plane_ref::Base{}}, false, 0, 0},
  };
  for (const auto& c : cases) {
    // The fill edits the feature in place, so each row works on a copy and keeps its own starting
    // state.
    doc::Feature f = c.feature;
    EXPECT_EQ(fill_feature_input(f, std::span(&c.pick, 1)), c.filled) << c.what;
    const auto& s = std::get<fk::Sweep>(f.kind).value;
    EXPECT_EQ(s.profile.value, c.profile) << c.what;
    EXPECT_EQ(s.path.value, c.path) << c.what;
  }
}

TEST(DialogPicks, CoordinateSystemTakesItsOriginThenDirectionsInOrder) {
  Finish finish;
  AppState app = state_of(drilled_plate());
  doc::construction::CoordinateSystem cs;
  // A datum with id 0 marks the origin as unset, which is why the first vertex goes there and not
  // to a direction.
  cs.origin = doc::point_ref::Datum{doc::FeatureId{0}};
  const doc::FeatureId id = open_new(app, fk::Construction{doc::Construction{cs}});
  // Copies the record out of the document at each call, so a check after a click reads the values
  // that click left.
  const auto system = [&] {
    return std::get<doc::construction::CoordinateSystem>(record_of<fk::Construction>(app, id));
  };
  const std::vector<std::uint32_t> edges = straight_edges(app);
  ASSERT_GE(edges.size(), 3u);
  const auto edge = [&](std::size_t i) { return *features::edge_ref_of(topology(app), edges[i]); };

  // A vertex (an edge's start) with the origin unset: the origin.
  const PickedElement vertex = doc::PointRef{doc::point_ref::Start{edge(0)}};
  EXPECT_TRUE(feed_pick_to_dialog(app, std::span(&vertex, 1)));
  EXPECT_EQ(system().origin, std::get<doc::PointRef>(vertex));
  EXPECT_TRUE(app.viewport.selection.picks.empty());

  // A planar face: X takes its normal; a straight edge: Y; then Z, replaced each time.
  const std::uint32_t top = first_face(app, features::SurfaceKind::Plane);
  click(app, {render::face_pick(top)});
  const doc::FaceRef top_ref = *features::face_ref_of(topology(app), top);
  EXPECT_EQ(system().x, (doc::AxisRef{doc::axis_ref::Face{top_ref}}));
  click(app, {render::edge_pick(edges[1])});
  EXPECT_EQ(system().y, (doc::AxisRef{doc::axis_ref::Edge{edge(1)}}));
  click(app, {render::edge_pick(edges[2])});
  EXPECT_EQ(system().z, (doc::AxisRef{doc::axis_ref::Edge{edge(2)}}));
  // With X, Y and Z all set, a fourth direction has no empty place and replaces Z, the last one. X
  // and Y are not shifted, and the origin set at the start stays.
  click(app, {render::edge_pick(edges[0])});
  EXPECT_EQ(system().z, (doc::AxisRef{doc::axis_ref::Edge{edge(0)}}));
  EXPECT_EQ(system().origin, std::get<doc::PointRef>(vertex));

  // The hole's wall is not planar: no direction, not taken.
  const std::uint32_t wall = first_face(app, features::SurfaceKind::Cylinder);
  const PickedElement cylinder = *features::face_ref_of(topology(app), wall);
  // The cylinder goes straight to feed_pick_to_dialog so that its answer can be checked: false
  // means the dialog took nothing from the pick.
  EXPECT_FALSE(feed_pick_to_dialog(app, std::span(&cylinder, 1)));
  wait_for_rebuild(app);
}

TEST(DialogPicks, AHoleTogglesItsDrillingPointsAndACoilTakesItsSegmentsLength) {
  Finish finish;
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, rectangle(0, 0, 50, 10)));
  // Feature 3 was added by hand, so next_id has to move past it, or a feature made later could be
  // given the same id.
  part.next_id = 4;
  AppState app = state_of(std::move(part));

  const doc::FeatureId hole = open_new(app, fk::Hole{doc::HoleFeature{}});
  const PickedElement point = doc::PointRef{doc::point_ref::SketchPoint{doc::FeatureId{3}, 2}};
  EXPECT_TRUE(feed_pick_to_dialog(app, std::span(&point, 1)));
  EXPECT_EQ(record_of<fk::Hole>(app, hole).points, (std::vector{std::get<doc::PointRef>(point)}));
  // The same point a second time takes it out of the list instead of listing it twice, so the hole
  // is back to no points.
  EXPECT_TRUE(feed_pick_to_dialog(app, std::span(&point, 1)));
  EXPECT_TRUE(record_of<fk::Hole>(app, hole).points.empty());
  wait_for_rebuild(app);

  // The 50 mm side of sketch 3 as the axis of a ten-turn coil.
  const auto& sketch = std::get<fk::Sketch>(doc::find_feature(part0(app), doc::FeatureId{3})->kind).value.sketch;
  // A sketch line is named by L and its index. The index is found by length, so the case does not
  // depend on the order in which rectangle() adds its sides; either 50 mm side will do, and the
  // first one found is used.
  std::string key;
  for (std::size_t i = 0; i < sketch.lines.size() && key.empty(); ++i) {
    const auto& a = sketch.points[sketch.lines[i].a.index].pos;
    const auto& b = sketch.points[sketch.lines[i].b.index].pos;
    if (std::abs(std::hypot(b.x - a.x, b.y - a.y) - 50.0) < 1e-9) key = "L" + std::to_string(i);
  }
  ASSERT_FALSE(key.empty());
  doc::CoilFeature coil;
  coil.axis = doc::axis_ref::Datum{doc::FeatureId{0}};
  coil.turns = 10;
  // A nonzero offset is set on purpose, so that the check for 0 below shows that picking a segment
  // resets it.
  coil.offset = 3;
  const doc::FeatureId spring = open_new(app, fk::Coil{coil});
  wait_for_rebuild(app);
  const PickedElement segment = doc::AxisRef{doc::axis_ref::SketchLine{doc::FeatureId{3}, key}};
  EXPECT_TRUE(feed_pick_to_dialog(app, std::span(&segment, 1)));
  const doc::CoilFeature& sized = record_of<fk::Coil>(app, spring);
  EXPECT_EQ(sized.axis, std::get<doc::AxisRef>(segment));
  EXPECT_DOUBLE_EQ(sized.offset, 0.0);
  // The segment's length drives the sizes: 50 over 10 turns gives a pitch of 5, the diameter 40 is
  // 0.8 of the length, and the size 4 is a tenth of the diameter. The turns are the one number the
  // pick leaves as given.
  EXPECT_DOUBLE_EQ(sized.pitch, 5.0);
  EXPECT_DOUBLE_EQ(sized.diameter, 40.0);
  EXPECT_DOUBLE_EQ(sized.size, 4.0);
  wait_for_rebuild(app);
}

// A coil before a chamfer that shortens the plate's front top edge from 40 to 35: picked on the model as it
// ends, the edge sizes the coil by its length where the coil stands.
TEST(DialogPicks, ACoilEditedBeforeALaterFeatureTakesTheEdgeAsItIsThere) {
  Finish finish;
  // Finds an edge by its midpoint, and matches only edges whose midpoint lies at y = 0, the
  // plate's front. Positions are used because the index of an edge may differ between the bare
  // plate and the chamfered one.
  const auto edge_at = [](const features::BodyTopology& t, double x, double z) -> std::optional<std::uint32_t> {
    for (std::uint32_t i = 0; i < t.edges.size(); ++i) {
      const auto& m = t.edges[i].mid_point;
      if (std::abs(m.x - x) < 1e-6 && std::abs(m.y) < 1e-6 && std::abs(m.z - z) < 1e-6) return i;
    }
    return std::nullopt;
  };
  const AppState bare = state_of(plate());
  // The point (40, 0, 5) is the middle of the upright edge at the plate's front corner. A chamfer
  // of 5 there shortens the top front edge from 40 to 35, which moves that edge's midpoint from x
  // = 20 to x = 17.5, where it is looked up below.
  const auto corner = edge_at(topology(bare), 40, 5);
  ASSERT_TRUE(corner);
  doc::FinishFeature chamfer;
  chamfer.edges = {*features::edge_ref_of(topology(bare), *corner)};
  chamfer.value = 5;
  doc::CoilFeature coil;
  coil.axis = doc::axis_ref::Datum{doc::FeatureId{0}};  // still to pick: the coil builds nothing yet
  coil.turns = 2;
  doc::Part part = plate();
  // The order in the list matters: the coil, feature 3, stands before the chamfer, feature 4, so
  // at the coil's place the edge is still 40 long although the finished model shows 35.
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Ressort1", false, fk::Coil{coil}, std::nullopt});
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Chanfrein1", false, fk::Chamfer{chamfer}, std::nullopt});
  part.next_id = 5;
  AppState app = state_of(std::move(part));
  const auto shortened = edge_at(topology(app), 17.5, 10);
  ASSERT_TRUE(shortened);
  EXPECT_NEAR(topology(app).edges[*shortened].length, 35, 1e-6);

  app.selected_feature = doc::FeatureId{3};
  ASSERT_TRUE(open_feature_dialog(app, doc::FeatureId{3}));
  const PickedElement edge = doc::AxisRef{doc::axis_ref::Edge{*features::edge_ref_of(topology(app), *shortened)}};
  EXPECT_TRUE(feed_pick_to_dialog(app, std::span(&edge, 1)));
  const doc::CoilFeature& sized = record_of<fk::Coil>(app, doc::FeatureId{3});
  EXPECT_EQ(sized.axis, std::get<doc::AxisRef>(edge));
  // These numbers come from the length of 40: 40 over 2 turns is 20, 0.8 of 40 is 32, and a tenth
  // of that is 3.2. Had the coil been sized from the finished model's 35, they would be 17.5, 28
  // and 2.8.
  EXPECT_NEAR(sized.pitch, 20.0, 1e-9);
  EXPECT_NEAR(sized.diameter, 32.0, 1e-9);
  EXPECT_NEAR(sized.size, 3.2, 1e-9);
  wait_for_rebuild(app);
}

TEST(DialogPicks, FilletEdgesToggleOncePerClickAndABlendFaceTakesItsEdgeOff) {
  Finish finish;
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  ASSERT_TRUE(run_app_command(app, app_command::Fillet{}));  // nothing selected: no edges yet
  const doc::FeatureId id = *dialog_feature(app);
  // The command's edit asks for a rebuild, so it is waited for before the edge indices are read
  // from the topology.
  wait_for_rebuild(app);
  const std::vector<std::uint32_t> edges = straight_edges(app);
  ASSERT_GE(edges.size(), 2u);

  click(app, {render::edge_pick(edges[0]), render::edge_pick(edges[1])});
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges.size(), 2u);
  EXPECT_TRUE(app.viewport.selection.picks.empty());  // each click acts once
  // The journal's length is the witness that nothing was edited: feeding again with the selection
  // unchanged must not toggle the edges a second time, which would take both out.
  const std::size_t steps = app.journal->done.size();
  feed_selection_changes(app);  // an unchanged selection feeds nothing
  EXPECT_EQ(app.journal->done.size(), steps);
  click(app, {render::edge_pick(edges[0])});  // the same edge again: out
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges,
            (std::vector{*features::edge_ref_of(topology(app), edges[1])}));

  // Once rounded, the edge is reached through the blend face laid along it.
  wait_for_rebuild(app);
  const auto& t = topology(app);
  // Faces made by a feature are named with F, its id and a slash. The prefix keeps the search to
  // this fillet's own faces, and split_blend_face_name then passes over those that are not blends.
  const std::string prefix = "F" + std::to_string(id.value) + "/";
  std::optional<std::uint32_t> blend;
  for (std::uint32_t i = 0; i < t.names.size() && !blend; ++i)
    if (split_blend_face_name(t.names[i], prefix)) blend = i;
  ASSERT_TRUE(blend);
  // The blend's name holds the two faces it runs between, which leads back to the edge it
  // replaced. That edge was the last one listed, so the list ends up empty.
  click(app, {render::face_pick(*blend)});
  EXPECT_TRUE(record_of<fk::Fillet>(app, id).edges.empty());
  wait_for_rebuild(app);
}

// A plain face of the model is no edge: clicked in a fillet's or a chamfer's dialog it adds none of the
// edges around it, before or after an edge of its own was picked.
TEST(DialogPicks, APlainFaceClickedInAFilletOrChamferDialogTakesNoEdge) {
  Finish finish;
  // Each round starts from a fresh plate, so the chamfer meets the same faces and edges as the
  // fillet did.
  for (const bool chamfer : {false, true}) {
    SCOPED_TRACE(chamfer ? "chamfer" : "fillet");
    AppState app = state_of(plate());
    ASSERT_TRUE(chamfer ? run_app_command(app, app_command::Chamfer{}) : run_app_command(app, app_command::Fillet{}));
    const doc::FeatureId id = *dialog_feature(app);
    wait_for_rebuild(app);
    // Both features keep their edges in the same kind of list but under different feature kinds,
    // so the record to read is chosen here, anew at each call.
    const auto listed = [&] {
      return chamfer ? record_of<fk::Chamfer>(app, id).edges : record_of<fk::Fillet>(app, id).edges;
    };
    const std::uint32_t top = first_face(app, features::SurfaceKind::Plane);
    // The face is clicked once with the list empty and once after an edge was added. The second
    // click matters as much as the first: it must neither add the face's other edges nor take out
    // the one listed.
    click(app, {render::face_pick(top)});
    EXPECT_TRUE(listed().empty());
    const std::vector<std::uint32_t> edges = straight_edges(app);
    ASSERT_GE(edges.size(), 1u);
    click(app, {render::edge_pick(edges[0])});
    ASSERT_EQ(listed().size(), 1u);
    click(app, {render::face_pick(top)});
    EXPECT_EQ(listed(), (std::vector{*features::edge_ref_of(topology(app), edges[0])})) << "the face changed nothing";
    wait_for_rebuild(app);
  }
}

// A box kept as a stored solid: every face of it bears the one name F1/new, as a body read from a file does.
doc::Part stored_box_part() {
  auto shape = kernel::adapter::make_primitive(kernel::adapter::primitive::Box{20, 20, 30}, {0, 0, 0});
  EXPECT_TRUE(shape);
  auto bytes = kernel::adapter::write_brep(*shape, [](double) { return true; });
  EXPECT_TRUE(bytes);
  doc::SolidFeature solid;
  // The solid is kept as bytes behind a shared pointer to const data, so copies of the feature
  // share one buffer that none of them can change.
  solid.brep.bytes = std::make_shared<const doc::Bytes>(bytes->begin(), bytes->end());
  solid.brep.binary = true;
  return part_of({doc::Feature{doc::FeatureId{1}, "Boite", false, fk::Solid{std::move(solid)}, std::nullopt}});
}

// Every face of a stored box is named alike, so its edges differ only by where they lie.
TEST(DialogPicks, EdgesOfABoxWhoseFacesShareOneNameStayApart) {
  Finish finish;
  AppState app = state_of(stored_box_part());
  ASSERT_TRUE(run_app_command(app, app_command::Fillet{}));
  const doc::FeatureId id = *dialog_feature(app);
  wait_for_rebuild(app);
  const std::vector<std::uint32_t> edges = straight_edges(app);
  ASSERT_GE(edges.size(), 3u);
  const auto ref = [&](std::uint32_t e) { return *features::edge_ref_of(topology(app), e); };
  // This is what makes the case worth running: both edges lie between faces of the same names, so
  // only the position hint can tell their references apart. If the names differed, the checks
  // below would prove nothing about hints.
  ASSERT_EQ(ref(edges[0]).faces, ref(edges[1]).faces);
  // The references are copied out now because the rounded model below has other edges, and the
  // indices in edges would no longer point to these.
  const doc::EdgeRef first = ref(edges[0]), second = ref(edges[1]), third = ref(edges[2]);

  click(app, {render::edge_pick(edges[0])});
  click(app, {render::edge_pick(edges[1])});
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges, (std::vector{first, second}));
  click(app, {render::edge_pick(edges[0])});  // again: only that one leaves
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges, (std::vector{second}));
  click(app, {render::edge_pick(edges[2])});
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges, (std::vector{second, third}));

  // Rounded, each edge is reached through its own blend face: the other stays.
  wait_for_rebuild(app);
  const auto& t = topology(app);
  const std::string prefix = "F" + std::to_string(id.value) + "/";
  std::optional<std::uint32_t> blend;
  // Both blends of this fillet carry the same face names, so the name cannot tell which edge a
  // blend belongs to. The blend whose centroid is nearer to the third edge's hint than to the
  // second's is the one to click.
  for (std::uint32_t i = 0; i < t.names.size(); ++i) {
    if (!split_blend_face_name(t.names[i], prefix)) continue;
    const auto c = t.faces[i].centroid;
    const double near_second = std::hypot(c.x - second.hint[0], c.y - second.hint[1], c.z - second.hint[2]);
    const double near_third = std::hypot(c.x - third.hint[0], c.y - third.hint[1], c.z - third.hint[2]);
    if (near_third < near_second) blend = i;
  }
  ASSERT_TRUE(blend);
  // A match by name alone could take the second edge out, or both. Only the third may leave.
  click(app, {render::face_pick(*blend)});
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges, (std::vector{second}));
  wait_for_rebuild(app);
}

// A click near a corner would pick the vertex, which a fillet cannot use: the edge picked under it goes
// to the dialog first. A dialog that takes points leaves the click to the vertex.
TEST(DialogPicks, AnEdgeListDialogTakesTheViewsPickBeforeAVertexCould) {
  Finish finish;
  AppState app = state_of(plate());
  ASSERT_TRUE(run_app_command(app, app_command::Fillet{}));
  const doc::FeatureId id = *dialog_feature(app);
  wait_for_rebuild(app);
  // This feed lets the dialog settle on the empty selection, so the pick set below counts as new.
  feed_selection_changes(app);
  const std::vector<std::uint32_t> edges = straight_edges(app);
  ASSERT_GE(edges.size(), 1u);
  EXPECT_FALSE(take_model_click(app)) << "nothing picked";
  // The pick is put in without running the feed: take_model_click has to hand it to the dialog by
  // itself and report that it did.
  app.viewport.selection.picks = {render::edge_pick(edges[0])};
  EXPECT_TRUE(take_model_click(app));
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges.size(), 1u);
  // The frame puts the selection from before the click back; the next feed sees no new pick.
  app.viewport.selection.picks.clear();
  // Going from one pick to none is a change of the selection too, but it must not toggle the edge
  // just added; the count has to stay at 1.
  feed_selection_changes(app);
  EXPECT_EQ(record_of<fk::Fillet>(app, id).edges.size(), 1u);
  confirm_dialog(app);
  wait_for_rebuild(app);

  // Feature 2 is the plate's extrusion. Selecting it and following the selection opens its dialog,
  // which is no edge list, so the same call has to refuse the pick.
  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  ASSERT_TRUE(dialog_feature(app));
  feed_selection_changes(app);
  app.viewport.selection.picks = {render::face_pick(0)};
  EXPECT_FALSE(take_model_click(app)) << "an extrusion's dialog leaves the click to the view's own picks";
  wait_for_rebuild(app);
}

TEST(FaceLists, APickJoinsOrLeavesAndAShellsInnerFaceStandsForItsOuterFace) {
  const auto face = [](std::string name) { return doc::FaceRef{std::move(name), {}}; };
  const std::vector<doc::FaceRef> listed{face("F2/start"), face("F2/L0")};
  struct Case {
    std::vector<doc::FaceRef> picked;
    std::optional<std::string_view> prefix;
    std::vector<std::string> after;
  };
  // With the prefix given, F3/inner(F2/L0) is read as F2/L0, which is listed and so leaves.
  // Without a prefix it is a name like any other and joins the list. In the last row F2/end is
  // picked twice in one go: it joins, then leaves, and the list ends as it began.
  const std::vector<Case> cases{
      {{face("F2/end")}, std::nullopt, {"F2/start", "F2/L0", "F2/end"}},
      {{face("F2/L0")}, std::nullopt, {"F2/start"}},
      {{face("F3/inner(F2/L0)")}, "F3/inner(", {"F2/start"}},
      {{face("F3/inner()")}, "F3/inner(", {"F2/start", "F2/L0"}},  // stands for no face: nothing listed
      {{face("F3/inner(F2/L0)")}, std::nullopt, {"F2/start", "F2/L0", "F3/inner(F2/L0)"}},
      {{face("F2/end"), face("F2/end")}, std::nullopt, {"F2/start", "F2/L0"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const doc::FaceRef& f : toggle_face_picks(listed, c.picked, c.prefix)) names.push_back(f.name);
    EXPECT_EQ(names, c.after) << c.picked.front().name;
  }
}

TEST(FaceLists, ShellFacesAndWallsAndDeletedFacesAreBuiltOneClickAtATime) {
  Finish finish;
  AppState app = state_of(plate());
  // The shell starts with no open faces, a thickness of 1.5 and no walls of their own thickness,
  // so whatever is listed later comes from the clicks.
  const doc::FeatureId shell = open_new(app, fk::Shell{doc::ShellFeature{{}, 1.5, false, {}}});
  const auto& t = topology(app);
  const auto name = [&](std::uint32_t i) { return t.names[i]; };
  // Serves both lists of the shell: open faces are plain references, while a wall holds its
  // reference in a field beside its thickness.
  const auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (const auto& f : list) {
      if constexpr (std::is_same_v<std::decay_t<decltype(f)>, doc::FaceThickness>) out.push_back(f.face.name);
      else out.push_back(f.name);
    }
    return out;
  };
  feed_selection_changes(app);
  click(app, {render::face_pick(0)});
  click(app, {render::face_pick(1)});
  EXPECT_EQ(names(record_of<fk::Shell>(app, shell).faces), (std::vector{name(0), name(1)}));
  click(app, {render::face_pick(0)});
  EXPECT_EQ(names(record_of<fk::Shell>(app, shell).faces), (std::vector{name(1)}));

  // From here a click goes to the list of walls instead of the open faces. A face may be in one
  // list at a time, so face 1 has to leave the open faces as it becomes a wall.
  set_shell_pick_mode(app, ShellPickMode::ThicknessPerFace);
  click(app, {render::face_pick(1)});  // an open face becomes a thicker wall
  EXPECT_TRUE(record_of<fk::Shell>(app, shell).faces.empty());
  ASSERT_EQ(record_of<fk::Shell>(app, shell).walls.size(), 1u);
  EXPECT_EQ(record_of<fk::Shell>(app, shell).walls[0].face.name, name(1));
  // The new wall starts at 3.0, twice the shell's own 1.5, so it differs from the rest as soon as
  // it is picked.
  EXPECT_DOUBLE_EQ(record_of<fk::Shell>(app, shell).walls[0].thickness, 3.0);
  click(app, {render::face_pick(1)});
  EXPECT_TRUE(record_of<fk::Shell>(app, shell).walls.empty());
  // The same move the other way round: face 2 becomes a wall first, then the mode goes back to
  // open faces, and clicking it there must empty the walls.
  click(app, {render::face_pick(2)});
  set_shell_pick_mode(app, ShellPickMode::OpenFaces);
  click(app, {render::face_pick(2)});  // opened, it leaves the walls
  EXPECT_EQ(names(record_of<fk::Shell>(app, shell).faces), (std::vector{name(2)}));
  EXPECT_TRUE(record_of<fk::Shell>(app, shell).walls.empty());
  EXPECT_TRUE(cancel_dialog(app));
  wait_for_rebuild(app);

  // The mode is set to the other value just before a dialog opens, so the next check shows that
  // opening resets it and did not merely find it at its default.
  set_shell_pick_mode(app, ShellPickMode::ThicknessPerFace);
  const doc::FeatureId removal = open_new(app, fk::DeleteFace{doc::DeleteFaceFeature{}});
  EXPECT_EQ(shell_pick_mode(app), ShellPickMode::OpenFaces) << "each dialog starts on open faces";
  feed_selection_changes(app);
  click(app, {render::face_pick(3)});
  click(app, {render::face_pick(4)});
  click(app, {render::face_pick(3)});
  EXPECT_EQ(names(record_of<fk::DeleteFace>(app, removal).faces), (std::vector{name(4)}));

  // The faces a deletion cannot remove are the ones its error names between guillemets.
  auto failed = std::make_shared<features::PartEvaluation>(*app.evaluation);
  failed->statuses.emplace_back(removal, features::feature_status::Failed{
                                             "impossible de supprimer \u00abF2/L0\u00bb, \u00abF2/end\u00bb : voisines", {}});
  app.evaluation = failed;
  EXPECT_EQ(failing_delete_faces(app, removal), (std::vector<std::string>{"F2/L0", "F2/end"}));
  EXPECT_TRUE(failing_delete_faces(app, doc::FeatureId{2}).empty()) << "not a face deletion";
  wait_for_rebuild(app);
}

TEST(FaceLists, ThickenPressPullAndDraftGatherTheirFacesOneClickAtATime) {
  Finish finish;
  doc::DraftFeature draft;
  draft.plane = doc::plane_ref::Base{doc::BasePlane::XY};
  draft.angle = 3.0;
  const std::vector<doc::FeatureKind> kinds{fk::Thicken{doc::ThickenFeature{{}, 2.0}},
                                            fk::PressPull{doc::PressPullFeature{{}, 2.0}}, fk::Draft{draft}};
  // The three kinds share one set of checks, each on a fresh plate, because each gathers its faces
  // by the same toggle.
  for (const doc::FeatureKind& kind : kinds) {
    AppState app = state_of(plate());
    const doc::FeatureId id = open_new(app, kind);
    const auto faces = [&] {
      // Any feature kind whose value has a faces member gives that list. The others give an empty
      // one, which keeps the visitor valid for every kind and would fail the comparisons below.
      return std::visit(
          [](const auto& k) -> std::vector<doc::FaceRef> {
            if constexpr (requires { k.value.faces; }) return k.value.faces;
            else return {};
          },
          doc::find_feature(part0(app), id)->kind);
    };
    // The references are taken before the first click, while indices 0 and 1 still belong to the
    // plate as it was built.
    const doc::FaceRef a = *features::face_ref_of(topology(app), 0), b = *features::face_ref_of(topology(app), 1);
    feed_selection_changes(app);
    click(app, {render::face_pick(0)});
    click(app, {render::face_pick(1)});
    EXPECT_EQ(faces(), (std::vector{a, b})) << "a second face joins the first: " << kind.index();
    const std::size_t steps = app.journal->done.size();
    click(app, {render::face_pick(0)});
    EXPECT_EQ(faces(), (std::vector{b})) << "a listed face clicked again leaves: " << kind.index();
    // Taking a face out is an edit of its own here and adds exactly one step to the journal.
    EXPECT_EQ(app.journal->done.size(), steps + 1);
    EXPECT_TRUE(app.viewport.selection.picks.empty());
    wait_for_rebuild(app);
  }
}

// A Ctrl, Shift or multi-select click over a selection that stood when the dialog opened: the view's toggle
// puts the clicked face in or takes it out, and the dialog takes that face alone, as after a plain click on
// it; a click that toggled nothing feeds nothing and leaves the selection alone.
TEST(FaceLists, AnAdditiveClickOverASelectionTogglesTheClickedFaceAlone) {
  Finish finish;
  const struct {
    const char* what;
    std::vector<std::uint32_t> selected;
    std::optional<std::uint32_t> clicked;
    std::vector<std::uint32_t> listed;  // the draft's faces after the click, the first listed before it
    bool taken;
  } cases[] = {
      {"the listed face, selected with another", {0, 1}, 0, {}, true},
      {"the other selected face", {0, 1}, 1, {0, 1}, true},
      {"a face not selected", {0, 1}, 2, {0, 2}, true},
      {"the listed face selected alone", {0}, 0, {}, true},
      {"nothing under the pointer", {0, 1}, std::nullopt, {0}, false},
  };
  for (const auto& c : cases) {
    AppState app = state_of(plate());
    std::vector<doc::FaceRef> refs;
    // References for the three faces are copied up front, so the expected lists do not depend on a
    // topology that a rebuild may replace during the case.
    for (std::uint32_t i = 0; i < 3; ++i) refs.push_back(*features::face_ref_of(topology(app), i));
    const auto ref = [&](std::uint32_t i) { return refs[i]; };
    doc::DraftFeature draft;
    draft.plane = doc::plane_ref::Base{doc::BasePlane::XY};
    draft.angle = 3.0;
    draft.faces = {ref(0)};
    std::vector<tessellate::ModelPick> before;
    for (const std::uint32_t i : c.selected) before.push_back(render::face_pick(i));
    // The selection is in place before the dialog opens, so it becomes part of what the feed
    // compares with. The first feed must leave the draft at face 0 and not take face 1 in from the
    // standing selection.
    app.viewport.selection.picks = before;
    const doc::FeatureId id = open_new(app, fk::Draft{draft});
    feed_selection_changes(app);
    ASSERT_EQ(record_of<fk::Draft>(app, id).faces, std::vector{ref(0)}) << c.what << ": the selection stands";
    // The last argument makes the click additive, so it toggles. From {0, 1} a click on 0 leaves
    // {1} and a click on 2 leaves {0, 1, 2}; in both the clicked face is the difference from
    // before, and that is all the dialog should get.
    render::select_pick(app.viewport.selection,
                        c.clicked ? std::optional{render::face_pick(*c.clicked)} : std::nullopt, true);
    // When face 0 is selected alone, the toggle leaves nothing, and turning the click into a plain
    // one puts {0} back, the same as before the click. The feed would see no change there, so that
    // row needs take_repeated_pick, which makes the standing pick count again.
    EXPECT_EQ(additive_click_as_plain(app, before), c.taken) << c.what;
    // The frame's repeated pick: the click left the selection as it stood.
    if (c.taken && app.viewport.selection.picks == before) take_repeated_pick(app);
    feed_selection_changes(app);
    std::vector<doc::FaceRef> listed;
    for (const std::uint32_t i : c.listed) listed.push_back(ref(i));
    EXPECT_EQ(record_of<fk::Draft>(app, id).faces, listed) << c.what;
    // A click the dialog took leaves the selection empty, even the part that stood before. The
    // click on nothing must leave that part whole.
    EXPECT_EQ(app.viewport.selection.picks, c.taken ? std::vector<tessellate::ModelPick>{} : before) << c.what;
    wait_for_rebuild(app);
  }
}

// A fillet's dialog takes the view's edge before a vertex could: over two edges selected, a Ctrl click on the
// listed one takes it out, one on an edge not selected adds it, the other listed edge left alone. The
// plate's own dialog, which takes no picks, leaves the view's Ctrl selection as the view made it.
TEST(DialogPicks, AnAdditiveClickReachesAFilletAsAPlainClickAndLeavesOtherDialogsSelectionAlone) {
  Finish finish;
  AppState app = state_of(plate());
  const std::vector<std::uint32_t> edges = straight_edges(app);
  ASSERT_GE(edges.size(), 3u);
  std::vector<doc::EdgeRef> refs;
  for (std::size_t k = 0; k < 3; ++k) refs.push_back(*features::edge_ref_of(topology(app), edges[k]));
  const auto edge_ref = [&](std::size_t k) { return refs[k]; };
  const std::vector<tessellate::ModelPick> before{render::edge_pick(edges[0]), render::edge_pick(edges[1])};
  doc::FinishFeature fillet;
  // The fillet lists edge 0 only, while edges 0 and 1 are both selected. Edge 1 must not slip into
  // the list in either round below.
  fillet.edges = {edge_ref(0)};
  app.viewport.selection.picks = before;
  const doc::FeatureId id = open_new(app, fk::Fillet{fillet});
  feed_selection_changes(app);
  // The rounds build on each other. The first takes out edge 0 and leaves the fillet with no
  // edges, so the second, on edge 2, ends with that edge alone.
  for (const auto& [k, after] : {std::pair{std::size_t{0}, std::vector<doc::EdgeRef>{}},
                                 std::pair{std::size_t{2}, std::vector<doc::EdgeRef>{edge_ref(2)}}}) {
    // The selection is set back to both edges, since the round before left its own state there and
    // the toggle is measured against before.
    app.viewport.selection.picks = before;
    render::select_pick(app.viewport.selection, render::edge_pick(edges[k]), true);
    ASSERT_TRUE(additive_click_as_plain(app, before)) << k;
    // The toggled selection is narrowed to the one clicked edge, even when the toggle had just
    // removed it; that is the form in which take_model_click then passes it on.
    EXPECT_EQ(app.viewport.selection.picks, std::vector{render::edge_pick(edges[k])}) << k;
    EXPECT_TRUE(take_model_click(app)) << k;
    EXPECT_EQ(record_of<fk::Fillet>(app, id).edges, after) << k;
  }
  confirm_dialog(app);
  wait_for_rebuild(app);

  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  ASSERT_EQ(dialog_feature(app), doc::FeatureId{2});
  app.viewport.selection.picks = before;
  render::select_pick(app.viewport.selection, render::edge_pick(edges[0]), true);
  EXPECT_FALSE(additive_click_as_plain(app, before));
  // The plain additive toggle stands: {0, 1} with a click on 0 leaves edge 1 alone.
  EXPECT_EQ(app.viewport.selection.picks, std::vector{render::edge_pick(edges[1])});
  wait_for_rebuild(app);
}

// A reference taken off the picked list (as the browser's remove does) feeds a dialog that consumes its
// picks even with no model pick, and the feed takes the references with it; a fillet's dialog, which keeps
// only the view's picks, leaves the list alone; and a list grown or unchanged feeds nothing.
TEST(DialogPicks, AShorterReferenceListFeedsTheDialogsThatConsumeTheirPicks) {
  Finish finish;
  const ElementRef p0 = element_ref::Point{doc::point_ref::SketchPoint{doc::FeatureId{1}, 0}};
  const ElementRef p1 = element_ref::Point{doc::point_ref::SketchPoint{doc::FeatureId{1}, 1}};
  const struct {
    const char* name;
    doc::FeatureKind kind;
    bool consumed;
  } cases[] = {{"thicken", fk::Thicken{doc::ThickenFeature{{}, 2.0}}, true},
               {"fillet", fk::Fillet{doc::FinishFeature{}}, false}};
  for (const auto& c : cases) {
    AppState app = state_of(plate());
    const doc::FeatureId id = open_new(app, c.kind);
    feed_selection_changes(app);
    app.interaction->reference_picks = {p0, p1};
    // The first feed sees the list grow from none to two, the second sees it unchanged. Neither
    // may feed the dialog, so both references must still be there.
    feed_selection_changes(app);
    feed_selection_changes(app);
    EXPECT_EQ(app.interaction->reference_picks.size(), 2u) << c.name;
    // The list goes from two to one while the view has no pick, so the shorter list is the one
    // thing that can set off the feed. The thicken dialog then consumes p0 as well and leaves
    // none; with the fillet, p0 stays.
    app.interaction->reference_picks = {p0};
    feed_selection_changes(app);
    EXPECT_EQ(app.interaction->reference_picks.size(), c.consumed ? 0u : 1u) << c.name;
    ASSERT_TRUE(app.dialog->baseline) << c.name;
    EXPECT_EQ(app.dialog->baseline->feature, id) << c.name;
    // The baseline has to follow the list as the feed left it, 0 or 1 references. If it still held
    // the earlier count, the next feed would see the list shrink once more.
    EXPECT_EQ(app.dialog->baseline->references.size(), c.consumed ? 0u : 1u) << c.name;
    wait_for_rebuild(app);
  }
}

TEST(FaceLists, TheFacesOfABoxWhoseNamesAreAllAlikeAreOpenedOneByOne) {
  Finish finish;
  AppState app = state_of(stored_box_part());
  const doc::FeatureId shell = open_new(app, fk::Shell{doc::ShellFeature{{}, 1.0, false, {}}});
  // Confirms that names cannot tell the faces apart, so the list below has to compare the whole
  // references. By name alone, the click on face 1 would take face 0 out instead of joining it.
  ASSERT_EQ(topology(app).names[0], topology(app).names[1]);
  const doc::FaceRef first = *features::face_ref_of(topology(app), 0), second = *features::face_ref_of(topology(app), 1);
  feed_selection_changes(app);
  click(app, {render::face_pick(0)});
  click(app, {render::face_pick(1)});
  EXPECT_EQ(record_of<fk::Shell>(app, shell).faces, (std::vector{first, second}));
  click(app, {render::face_pick(0)});
  EXPECT_EQ(record_of<fk::Shell>(app, shell).faces, (std::vector{second}));
  wait_for_rebuild(app);
}

TEST(DialogPicks, AnExtrusionUpToAPlaneTakesPicksButNotOnceItsSketchAndDistanceAreSet) {
  Finish finish;
  AppState app = state_of(plate());
  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  const PickedElement sketch = SketchPick{doc::FeatureId{1}};
  // The plate's extrusion already has its sketch and its distance, so a picked sketch finds no
  // input to fill and is refused.
  EXPECT_FALSE(feed_pick_to_dialog(app, std::span(&sketch, 1)));
  const std::uint32_t top = first_face(app, features::SurfaceKind::Plane);
  click(app, {render::face_pick(top)});
  EXPECT_EQ(app.viewport.selection.picks.size(), 1u);  // not the dialog's: kept for the view
  // No edit was made at all, not even one that would put back the same values.
  EXPECT_TRUE(app.journal->done.empty());
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

using namespace features::testing;
namespace fk = doc::feature_kind;

// The plate with a feature after it, its dialog open; suppressed, so that its rows and picks are
// exercised without building it.
doc::FeatureId open_after_plate(AppState& app, doc::FeatureKind kind) {
  doc::Part& part = app.document->parts[0];
  // The feature is appended straight to the document, not through an edit, so the journal gets no
  // step for it and the cases can count their own. The id comes from next_id, which moves on for
  // the next feature.
  const doc::FeatureId id{part.next_id++};
  part.features.push_back(doc::Feature{id, "F", true, std::move(kind), std::nullopt});
  // The selected feature has to be set first, because follow_selected_feature opens the dialog of
  // whichever one is selected. The check that follows catches a dialog that did not open.
  app.selected_feature = id;
  follow_selected_feature(app);
  EXPECT_EQ(dialog_feature(app), id);
  return id;
}

// The index must be that of a face which has a reference in the current topology, as the result is
// dereferenced unchecked.
doc::FaceRef face_of(const AppState& app, std::uint32_t index) { return *features::face_ref_of(topology(app), index); }

TEST(SelectionTransfer, APipeTogglesBodyEdgesIntoItsPathAndTakesAFaceAsItsLimit) {
  Finish finish;
  AppState app = state_of(plate());
  doc::PipeFeature pipe;
  // The pipe starts on a curve of sketch 1, so the case can show that picking body edges drops
  // both the sketch and its curve names. A path is either the sketch or the edges, not both.
  pipe.path = doc::FeatureId{1};
  pipe.path_curves = {"L0"};
  pipe.size = 1.0;
  const doc::FeatureId id = open_after_plate(app, fk::Pipe{pipe});
  const std::vector<std::uint32_t> edges = straight_edges(app);
  ASSERT_GE(edges.size(), 2u);

  // Both edges come in one selection and both join. The single click after it takes only the first
  // one out again.
  click(app, {render::edge_pick(edges[0]), render::edge_pick(edges[1])});
  EXPECT_EQ(record_of<fk::Pipe>(app, id).edges.size(), 2u);
  EXPECT_EQ(record_of<fk::Pipe>(app, id).path, doc::FeatureId{}) << "the edges are the path now";
  EXPECT_TRUE(record_of<fk::Pipe>(app, id).path_curves.empty());
  click(app, {render::edge_pick(edges[0])});
  EXPECT_EQ(record_of<fk::Pipe>(app, id).edges, (std::vector{*features::edge_ref_of(topology(app), edges[1])}));

  // With this set to 1, the next face picked goes to the pipe's start limit. Without it the face
  // would be no limit, and the check on the edges shows the path is not touched meanwhile.
  app.commands.pipe_limit_pick = 1;
  const std::uint32_t face = first_face(app, features::SurfaceKind::Plane);
  click(app, {render::face_pick(face)});
  const auto& limit = record_of<fk::Pipe>(app, id).start_limit;
  ASSERT_TRUE(limit);
  EXPECT_EQ(*limit, doc::PlaneRef{doc::plane_ref::Face{face_of(app, face)}});
  EXPECT_EQ(record_of<fk::Pipe>(app, id).edges.size(), 1u) << "a limit pick leaves the path alone";
}

TEST(SelectionTransfer, AMoveAlignsAPlanarFaceByItsNormal) {
  Finish finish;
  AppState app = state_of(plate());
  doc::MoveBodyFeature move;
  move.mode = doc::MoveMode::Align;
  const doc::FeatureId id = open_after_plate(app, fk::Move{move});
  const std::uint32_t face = first_face(app, features::SurfaceKind::Plane);
  click(app, {render::face_pick(face)});
  // The face is stored as an axis that refers to it, not as a copied direction, so the record
  // names the face itself.
  EXPECT_EQ(record_of<fk::Move>(app, id).align_from, doc::AxisRef{doc::axis_ref::Face{face_of(app, face)}});
}

TEST(SelectionTransfer, ASurfaceOffsetTakesThePickedFacesOnce) {
  Finish finish;
  AppState app = state_of(plate());
  const doc::FeatureId id = open_after_plate(app, fk::Surface{doc::surface_op::Offset{{}, 1.0}});
  click(app, {render::face_pick(0), render::face_pick(1)});
  const auto& offset = std::get<doc::surface_op::Offset>(record_of<fk::Surface>(app, id));
  EXPECT_EQ(offset.faces, (std::vector{face_of(app, 0), face_of(app, 1)}));
  EXPECT_TRUE(app.viewport.selection.picks.empty()) << "each click acts once";
  const std::size_t steps = app.journal->done.size();
  // This list only gathers: where a draft or a shell would take a listed face out on a second
  // click, the offset keeps both, and since nothing changed no step is added.
  click(app, {render::face_pick(0), render::face_pick(1)});  // the same faces again: no step
  EXPECT_EQ(app.journal->done.size(), steps);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

using namespace features::testing;
namespace fk = doc::feature_kind;

TEST(SelectionTransfer, ACombineTogglesThePickedBodyAmongItsTools) {
  Finish finish;
  AppState app = state_of(two_blocks());
  ASSERT_EQ(app.evaluation->bodies.size(), 2u);
  const doc::BodyId target = app.evaluation->bodies[0].id;
  const doc::BodyId other = app.evaluation->bodies[1].id;
  doc::CombineFeature combine;
  combine.target = target;
  combine.tools = {other, other};  // listed twice, as an older file may hold it
  const doc::FeatureId id = open_after_plate(app, fk::Combine{combine});
  // The view picks faces, not bodies, so a body is clicked through the first face of its range.
  // The combine is suppressed, so both bodies remain in the model to be clicked.
  const auto face_of_body = [&](std::size_t b) {
    return render::face_pick(static_cast<std::uint32_t>(app.evaluation->body_face_ranges[b].first));
  };
  EXPECT_EQ(picked_body(app), std::nullopt);

  click(app, {face_of_body(1)});
  EXPECT_TRUE(record_of<fk::Combine>(app, id).tools.empty()) << "every listing of the body goes";
  EXPECT_TRUE(app.viewport.selection.picks.empty());
  // Counted after the first toggle, so the next one, which lists the body again, can be seen to
  // join that step instead of adding another.
  const std::size_t steps = app.journal->done.size();
  click(app, {face_of_body(1)});
  EXPECT_EQ(record_of<fk::Combine>(app, id).tools, (std::vector{other}));
  EXPECT_EQ(app.journal->done.size(), steps) << "the picks' toggles merge into one step";
  // The target cannot be its own tool. A click on it neither adds it to the tools nor changes the
  // target, and makes no step.
  click(app, {face_of_body(0)});  // the target stays the target
  EXPECT_EQ(record_of<fk::Combine>(app, id).target, target);
  EXPECT_EQ(record_of<fk::Combine>(app, id).tools, (std::vector{other}));
  EXPECT_EQ(app.journal->done.size(), steps);
}

// The tree's body rows go the same way as the view's picks: a body listed twice is no tool after one
// click on its row, and the target's row changes nothing.
TEST(SelectionTransfer, ATreeBodyRowTogglesACombinesToolLikeAViewPick) {
  Finish finish;
  AppState app = state_of(two_blocks());
  const doc::BodyId target = app.evaluation->bodies[0].id;
  const doc::BodyId other = app.evaluation->bodies[1].id;
  doc::CombineFeature combine;
  combine.target = target;
  combine.tools = {other, other};
  const doc::FeatureId id = open_after_plate(app, fk::Combine{combine});
  // Goes through the browser's actions, with no pick in the view and no run of the feed, so the
  // toggle has to come from handling the row itself.
  const auto row_clicked = [&](const doc::BodyId& body) {
    const std::vector<BrowserAction> actions{browser_action::SelectSolid{body}};
    apply_browser_actions(app, actions);
  };
  row_clicked(other);
  EXPECT_TRUE(record_of<fk::Combine>(app, id).tools.empty());
  row_clicked(target);
  EXPECT_TRUE(record_of<fk::Combine>(app, id).tools.empty());
  EXPECT_EQ(record_of<fk::Combine>(app, id).target, target);
  row_clicked(other);
  EXPECT_EQ(record_of<fk::Combine>(app, id).tools, (std::vector{other}));
  EXPECT_FALSE(app.body_selected) << "taken by the dialog, not the tree's own body choice";
}


// The plate (1, 2), a boss above it whose extrusion goes up to a face (3, 4), and a later boss (5, 6).
struct LaterBoss {
  // The order of the members matters: app is declared after finish and so is destroyed before it,
  // and the wait for threads comes last.
  Finish finish;
  AppState app = state_of(part_of(
      {sketch_feature(1, rectangle(0, 0, 40, 30)), extrude_feature(2, extrusion(1, 10)),
       sketch_feature(3, circle(10, 10, 3), doc::sketch_plane::Base{doc::BasePlane::XY, 30}),
       extrude_feature(4, extrusion(3, 5, doc::BooleanOp::NewBody)),
       sketch_feature(5, circle(30, 20, 3), doc::sketch_plane::Base{doc::BasePlane::XY, 30}),
       extrude_feature(6, extrusion(5, 5, doc::BooleanOp::NewBody))}));
  // Gives a pick of the first face whose name starts with the prefix, so F6/ means some face of
  // feature 6. When there is none, the test fails but goes on with an empty pick.
  render::ModelPick face_named(std::string_view prefix) {
    const auto& names = topology(app).names;
    for (std::uint32_t i = 0; i < names.size(); ++i)
      if (names[i].starts_with(prefix)) return render::face_pick(i);
    ADD_FAILURE() << "no face " << prefix;
    return {};
  }
};

// A face is looked up as the feature finds the part: faces its own or later features make are left out.
TEST(SelectionTransfer, FacesAreTakenAsTheFeatureFindsThePart) {
  LaterBoss t;
  wait_for_rebuild(t.app);
  const doc::FaceRef top = face_of(t.app, t.face_named("F2/end").index);
  // The picks are ordered from the latest feature to the earliest, so code that simply took the
  // first one would choose the later boss.
  t.app.viewport.selection.picks = {t.face_named("F6/"), t.face_named("F4/"), t.face_named("F2/end")};
  EXPECT_EQ(faces_at_feature(t.app).solid.size(), 3u);
  // For feature 4 the F6 face comes later and the F4 face is its own, so the plate's top is all
  // that is left. Feature 6 keeps the F4 and F2 faces, and feature 2 loses even the top, which it
  // makes itself.
  EXPECT_EQ(faces_at_feature(t.app, true, doc::FeatureId{4}).solid, (std::vector<doc::FaceRef>{top}));
  EXPECT_EQ(faces_at_feature(t.app, true, doc::FeatureId{6}).solid.size(), 2u) << "the boss before it is there";
  EXPECT_TRUE(faces_at_feature(t.app, true, doc::FeatureId{2}).solid.empty()) << "nothing before the plate";

  // The boss's extrusion goes up to the plate's top, not to the later boss clicked first.
  t.app.selected_feature = doc::FeatureId{4};
  follow_selected_feature(t.app);
  doc::Feature f = *doc::find_feature(part0(t.app), doc::FeatureId{4});
  // The limit refers to a datum with no id, so the extrusion waits for a plane to be picked, which
  // is what lets its dialog take the face.
  std::get<fk::Extrude>(f.kind).value.limit = doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{}}};
  commit_feature_edit(t.app, f, false);
  wait_for_rebuild(t.app);
  click(t.app, {t.face_named("F6/"), t.face_named("F2/end")});
  EXPECT_EQ(record_of<fk::Extrude>(t.app, doc::FeatureId{4}).limit,
            doc::ExtrudeLimit{doc::extrude_limit::To{doc::plane_ref::Face{top}}});
  wait_for_rebuild(t.app);
}

// A line picked for a pattern's path keeps its curve when its sketch becomes the path's; the sketch picked
// whole (from the tree) is the whole sketch.
TEST(SelectionTransfer, ALinePickedForAPathKeepsItsCurve) {
  Finish finish;
  AppState app = state_of(plate());
  doc::PatternFeature along;
  along.first = {doc::axis_ref::Base{doc::BaseAxis::X}, 3, 0.0};
  // The path is set but names no sketch yet, so the pattern waits for one and the next sketch
  // element fills it.
  along.path = doc::path_ref::Sketch{};
  const doc::FeatureId id = open_after_plate(app, fk::Pattern{along});
  const auto path = [&] { return std::get<doc::path_ref::Sketch>(*record_of<fk::Pattern>(app, id).path); };
  const ElementRef line = element_ref::Axis{doc::axis_ref::SketchLine{doc::FeatureId{1}, "L2"}};
  // A single line of the sketch arrives, so the path takes the sketch and keeps L2 as its one
  // curve.
  ASSERT_TRUE(feed_pick_to_dialog(app, sketch_element_picks(app, line)));
  EXPECT_EQ(path(), (doc::path_ref::Sketch{doc::FeatureId{1}, {"L2"}}));

  // Back to no path, then the sketch picked whole, then two lines of it at once.
  doc::Feature f = *doc::find_feature(part0(app), id);
  std::get<fk::Pattern>(f.kind).value.path = doc::path_ref::Sketch{};
  commit_feature_edit(app, f, false);
  ASSERT_TRUE(feed_pick_to_dialog(app, sketch_elements(app, doc::FeatureId{1})));
  EXPECT_TRUE(path().curves.empty()) << "the whole sketch";
  commit_feature_edit(app, f, false);
  // The elements of both lines are joined in one list and fed in one call. Fed one after the
  // other, each would be a single line and could keep its curve.
  std::vector<PickedElement> two = sketch_element_picks(app, line);
  for (PickedElement& e : sketch_element_picks(app, element_ref::Axis{doc::axis_ref::SketchLine{doc::FeatureId{1}, "L0"}}))
    two.push_back(std::move(e));
  ASSERT_TRUE(feed_pick_to_dialog(app, two));
  EXPECT_EQ(path().sketch, doc::FeatureId{1});
  EXPECT_TRUE(path().curves.empty()) << "two elements: no single curve to keep";
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app
