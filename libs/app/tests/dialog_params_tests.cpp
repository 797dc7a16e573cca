// The parameter rows' own rules without a window: what a thread reads on its face, the size lists, a
// hole's standard switched back and forth, the reference labels and drop-down entries, and a typed
// expression stored with its edit.
#include "app/dialogs/param_rules.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "app/dialogs/input_chips.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "render/viewport.hpp"
#include "features/topology.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;
namespace fk = doc::feature_kind;

using test::state_of;

// Declared ahead of the AppState in the tests that use it, so it is destroyed after it: the state
// goes first, then the destructor waits up to 30 s for the job threads and fails the test if some
// are still running.
struct Finish {
  ~Finish() { EXPECT_TRUE(jobs::wait_for_threads(30s)); }
};

TEST(ThreadReading, NominalSizeSideAndSmallDiameter) {
  struct Case {
    // A zero diameter and pitch leave the size to the face. In the third row the radius 4.02 gives
    // a diameter of 8.04, which reads as M8 with its pitch of 1.25.
    double diameter, pitch, radius;
    // The side follows from this normal against the direction from the axis to the face point: (5,
    // 0, 0) · (1, 0, 0) = 5 points away from the axis, external; with (-1, 0, 0) it is -5,
    // internal.
    doc::Vec3 normal;  // at the face point (5, 0, 0), the axis along Z through the origin
    const char* designation;
    bool internal;
    // The factor on the pitch depends on the side. A bolt loses about 1.2269 pitches, 10 - 1.2269
    // x 1.5 = 8.160, and a tapped hole about 1.0825, 10 - 1.0825 x 1.5 = 8.376, so a side read
    // wrongly shows up here too.
    double small;
  };
  const Case cases[] = {
      {10.0, 1.5, 5.0, {1, 0, 0}, "M10 x 1.5", false, 8.160},   // outward: a bolt
      {10.0, 1.5, 5.0, {-1, 0, 0}, "M10 x 1.5", true, 8.376},   // toward the axis: a tapped hole
      {0.0, 0.0, 4.02, {1, 0, 0}, "M8 x 1.25", false, 6.466},    // the face's size, its coarse pitch 1.25
      {10.0, 1.0, 5.0, {1, 0, 0}, "M10 x 1", false, 8.773},
  };
  for (const Case& c : cases) {
    doc::ThreadFeature t;
    t.diameter = c.diameter;
    t.pitch = c.pitch;
    const ThreadReading r = read_thread(t, c.radius, {0, 0, 0}, {5, 0, 0}, c.normal);
    EXPECT_EQ(r.designation, c.designation) << c.diameter;
    EXPECT_EQ(r.internal, c.internal) << c.designation;
    // The expected diameters are written to three decimals, so the tolerance is half of the last
    // digit.
    EXPECT_NEAR(r.small_diameter, c.small, 5e-4) << c.designation;
  }
}

TEST(ThreadSizes, AutomaticFirstACoarseSizeKeepsThePitchAutomatic) {
  i18n::LanguageScope english(true);
  // Left at its defaults, the thread names no size of its own, which is what selects the automatic
  // entry below.
  doc::ThreadFeature t;
  std::vector<SizeItem> items = thread_size_list(t);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].text, "Automatic (from the face)");
  EXPECT_TRUE(items[0].selected);
  EXPECT_TRUE(items[1].heading);
  EXPECT_EQ(items[1].text, "ISO coarse");
  // Captures the list by reference, so after the list is built again below the same helper
  // searches the new entries. It returns a copy of the first entry with that text.
  const auto named = [&](std::string_view name) {
    return *std::ranges::find_if(items, [&](const SizeItem& i) { return i.text == name; });
  };
  EXPECT_EQ(named("M10 x 1.5").diameter, 10.0);
  // A coarse entry stores pitch 0 although its text says 1.5: choosing it fixes the diameter and
  // leaves the pitch automatic. A fine entry such as M10 x 1 has to store its pitch, or it could
  // not be told from the coarse one.
  EXPECT_EQ(named("M10 x 1.5").pitch, 0.0);
  EXPECT_EQ(named("M10 x 1").pitch, 1.0);
  EXPECT_EQ(std::ranges::count_if(items, [](const SizeItem& i) { return i.heading; }), 4);

  t.diameter = 10.0;
  t.pitch = 1.0;
  items = thread_size_list(t);
  EXPECT_FALSE(items[0].selected);
  EXPECT_TRUE(named("M10 x 1").selected);
  // Both entries have diameter 10, so the pitch decides: the stored 1.0 matches the fine entry and
  // not the coarse one's 0.
  EXPECT_FALSE(named("M10 x 1.5").selected);
  EXPECT_EQ(thread_size_text(t), "M10 x 1");
}

TEST(HoleStandard, FreeTappedClearanceAndBackGiveTheTypedSizes) {
  doc::HoleFeature h;
  h.kind = doc::HoleKind::Counterbore;
  h.diameter = 5.5;
  h.head_diameter = 9.0;
  h.head_depth = 4.0;
  // One optional goes through all three switches, so what an earlier switch puts aside is there
  // for a later one. The caller owns it, not the hole.
  std::optional<KeptHoleDimensions> kept;
  const doc::FeatureId id{7};

  switch_hole_standard(h, id, HoleStandardChoice::Tapped, kept);
  ASSERT_TRUE(h.standard);
  // Coming from a free hole there is no standard to carry over, so the switch fills one in: size 6
  // with pitch 1, and the thread not modeled.
  EXPECT_EQ(*h.standard, (doc::HoleStandard{doc::HoleFit::Tapped, 6.0, 1.0, false}));
  h.standard->diameter = 8.0;
  h.standard->pitch = 1.25;
  h.standard->modeled = true;

  switch_hole_standard(h, id, HoleStandardChoice::Clearance, kept);
  // Going from tapped to clearance keeps the size and pitch just edited, 8 and 1.25, but drops the
  // modeled flag, which was set to true above.
  EXPECT_EQ(*h.standard, (doc::HoleStandard{doc::HoleFit::Clearance, 8.0, 1.25, false}));
  EXPECT_EQ(hole_standard_choice(h), HoleStandardChoice::Clearance);

  switch_hole_standard(h, id, HoleStandardChoice::Free, kept);
  EXPECT_FALSE(h.standard);
  // The typed 5.5, 9 and 4 come back exactly, even though the standard's size went from 6 to 8 in
  // between.
  EXPECT_EQ(h.diameter, 5.5);
  EXPECT_EQ(h.head_diameter, 9.0);
  EXPECT_EQ(h.head_depth, 4.0);
}

TEST(HoleStandard, FreeWithNothingKeptTakesTheSizesTheStandardMade) {
  doc::HoleFeature h;  // a standard read from a file: the dialog kept nothing
  h.standard = doc::HoleStandard{doc::HoleFit::Clearance, 6.0, 1.0, false};
  // Kept sizes carry the id of their hole. These belong to 99 while hole 7 is switched, so using
  // them would give a diameter of 1 and fail the check against 6 below.
  std::optional<KeptHoleDimensions> kept = KeptHoleDimensions{doc::FeatureId{99}, 1.0, 1.0, 1.0, 1.0};  // another hole's
  switch_hole_standard(h, doc::FeatureId{7}, HoleStandardChoice::Free, kept);
  EXPECT_FALSE(h.standard);
  EXPECT_GT(h.diameter, 6.0) << "the clearance size, not zero";
}

TEST(ReferenceLabels, EachReferenceKind) {
  i18n::LanguageScope english(true);
  Finish finish;
  AppState app = state_of(features::testing::plate());
  const doc::EdgeRef edge{{"F2/side", "F2/top"}, {}};
  struct Case {
    std::string got, want;
  };
  // Stored indices start at zero and labels count from one: curve L2 reads as segment 3, point 0
  // as point 1. An unset reference reads "(to pick)", whereas id 57, which the part does not have,
  // falls back to "F57".
  const Case cases[] = {
      {plane_ref_label(app, doc::plane_ref::Base{doc::BasePlane::XZ}), "XZ plane"},
      {plane_ref_label(app, doc::plane_ref::Face{{"F2/top", {}}}), "Face F2/top"},
      {plane_ref_label(app, doc::plane_ref::Datum{}), "(to pick)"},
      {axis_ref_label(app, doc::axis_ref::Datum{doc::FeatureId{57}}), "F57"},
      {axis_ref_label(app, doc::axis_ref::Edge{edge}), "Edge F2/side | F2/top"},
      {axis_ref_label(app, doc::axis_ref::SketchLine{doc::FeatureId{1}, "L2"}), "Sketch1 : segment 3"},
      {point_ref_label(app, doc::point_ref::OnEdge{edge, 0.25}), "On edge F2/side | F2/top (25 %)"},
      {point_ref_label(app, doc::point_ref::SketchPoint{doc::FeatureId{1}, 0}), "Sketch1 : point 1"},
      {path_ref_label(app, doc::path_ref::Sketch{doc::FeatureId{1}, {"L0", "L1"}}), "Sketch1 (2 curve(s))"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ReferenceLabels, DropDownsOfferOnlyWhatComesBefore) {
  i18n::LanguageScope english(true);
  Finish finish;
  doc::Part part = features::testing::plate();
  // Builds an offset plane under a given id, so that one can stand on each side of the mirror in
  // the history.
  const auto plane = [](std::uint32_t id, const char* name) {
    return doc::Feature{doc::FeatureId{id}, name, false,
                        fk::Construction{doc::construction::OffsetPlane{doc::plane_ref::Base{}, 5.0}}, std::nullopt};
  };
  part.features.push_back(plane(3, "Plane1"));
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Mirror1", false, fk::Mirror{}, std::nullopt});
  part.features.push_back(plane(5, "Plane2"));
  // Ids up to 5 are now taken by hand, so the part's next free id has to move past them.
  part.next_id = 6;
  AppState app = state_of(std::move(part));
  const DialogChoices choices = dialog_choices(app, doc::FeatureId{4});
  std::vector<std::string> planes;
  for (const auto& p : choices.planes) planes.push_back(p.label);
  // The mirror sits between the two planes in the history: Plane1 comes before it and is offered,
  // Plane2 comes after it and is not.
  EXPECT_EQ(planes, (std::vector<std::string>{"XY plane", "XZ plane", "YZ plane", "Plane1"}));
  EXPECT_EQ(choices.sketches, (std::vector<FeatureChoice>{{"Sketch1", doc::FeatureId{1}}}));
  // An id that is not among the choices still gets a label made from its number, while the default
  // id counts as nothing chosen.
  EXPECT_EQ(feature_choice_label(choices.sketches, doc::FeatureId{12}), "F12");
  EXPECT_EQ(feature_choice_label(choices.sketches, doc::FeatureId{}), "(to pick)");
}

TEST(ReferenceLabels, AConstructionIsOfferedTheBaseReferencesEarlierOnesAndWhatTheSelectionStandsFor) {
  i18n::LanguageScope english(true);
  Finish finish;
  doc::Part part = features::testing::drilled_plate();
  part.features.push_back(doc::Feature{doc::FeatureId{part.next_id}, "Plane1", false,
                                       fk::Construction{doc::construction::OffsetPlane{doc::plane_ref::Base{}, 5.0}},
                                       std::nullopt});
  // Yields the id the plane was just given and then advances the counter. It has to happen before
  // the part is moved into the state.
  const doc::FeatureId plane{part.next_id++};
  AppState app = state_of(std::move(part));
  const auto labels = [](const auto& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry.label);
    return out;
  };
  ConstructionChoices c = construction_choices(app, plane);
  EXPECT_EQ(labels(c.planes), (std::vector<std::string>{"XY plane", "XZ plane", "YZ plane"})) << "not itself";
  EXPECT_EQ(labels(c.axes), (std::vector<std::string>{"X axis", "Y axis", "Z axis"}));
  EXPECT_EQ(labels(c.points), (std::vector<std::string>{"Origin"}));
  // Faces and edges are offered from the selection alone, and nothing is picked yet.
  EXPECT_TRUE(c.faces.empty() && c.edges.empty());
  ASSERT_FALSE(c.paths.empty());
  EXPECT_EQ(c.paths.front().label, "Sketch1") << "a sketch's curves as one path";
  EXPECT_EQ(labels(construction_choices(app, std::nullopt).planes).back(), "Plane1") << "a new one: the whole history";

  // The hole's wall and one of its circles picked.
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  // The face loop keeps the last cylinder it meets, the edge loop the first circle. Both are
  // looked up by shape, so the test does not depend on the order of the topology.
  std::optional<std::uint32_t> wall, circle;
  for (std::uint32_t i = 0; i < t.faces.size(); ++i)
    if (features::surface_kind(t.faces[i]) == features::SurfaceKind::Cylinder) wall = i;
  for (std::uint32_t i = 0; i < t.edges.size(); ++i)
    if (t.edges[i].circle && !circle) circle = i;
  ASSERT_TRUE(wall && circle);
  app.viewport.selection.picks = {render::face_pick(*wall), render::edge_pick(*circle)};
  // The choices are a result computed from the state at the time of the call, so they are asked
  // for again after the picks change.
  c = construction_choices(app, plane);
  const std::string name = t.names[*wall];
  // One pick can feed several lists. The cylindrical wall gives an axis and a face; the circular
  // edge gives an axis, three points (start, end and center) and a path.
  EXPECT_EQ(labels(c.axes), (std::vector<std::string>{"X axis", "Y axis", "Z axis", "Axis of " + name, "Edge 1"}));
  EXPECT_EQ(labels(c.points),
            (std::vector<std::string>{"Origin", "Edge 1 : start", "Edge 1 : end", "Edge 1 : center"}));
  EXPECT_EQ(labels(c.faces), (std::vector<std::string>{"Face " + name}));
  EXPECT_EQ(labels(c.paths).back(), "Edge 1");
  // A direction left out means automatic here, unlike an unset reference, which is labelled as
  // still to pick.
  EXPECT_EQ(axis_direction_label(app, std::nullopt), "Automatic");
  EXPECT_EQ(axis_direction_label(app, doc::axis_ref::Face{{name, {}}}), "Face " + name);
}

TEST(DialogBindings, AnExpressionIsStoredWithItsValueAsOneStep) {
  Finish finish;
  doc::Part part = features::testing::plate();
  part.parameters.push_back({"p", "12", doc::Unit::Length});
  AppState app = state_of(std::move(part));
  EXPECT_EQ(evaluate_in_part(app, "p * 2"), 24.0);
  // The part has no parameter q, so the expression gives no value at all rather than a zero.
  EXPECT_FALSE(evaluate_in_part(app, "q + 1"));

  // The edit is made on a copy and reaches the document through the commit. The depth is set to
  // 24, the value of p * 2 with p = 12, because the commit takes the value and the expression side
  // by side.
  doc::Feature copy = app.document->parts[0].features[1];
  std::get<fk::Extrude>(copy.kind).value.depth = 24.0;
  const BindingChange bind[] = {{"depth", "p * 2"}};
  commit_dialog_edit(app, copy, bind, false);
  // Value and binding share one journal entry, so a single undo takes both back and cannot leave
  // an expression beside a depth it did not give.
  ASSERT_EQ(app.journal->done.size(), 1u);
  const doc::Part& now = app.document->parts[0];
  EXPECT_EQ(std::get<fk::Extrude>(now.features[1].kind).value.depth, 24.0);
  const doc::Binding* b = find_binding(now, doc::FeatureId{2}, "depth");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->expression, "p * 2");
  // A binding is found by feature and field together: the sketch, feature 1, has none under the
  // same field name.
  EXPECT_FALSE(find_binding(now, doc::FeatureId{1}, "depth"));

  // A change without an expression removes the binding. The feature is committed as it stands, and
  // the removal still counts as a step of its own.
  const BindingChange unbind[] = {{"depth", std::nullopt}};
  commit_dialog_edit(app, app.document->parts[0].features[1], unbind, false);
  EXPECT_EQ(app.journal->done.size(), 2u);
  EXPECT_FALSE(find_binding(app.document->parts[0], doc::FeatureId{2}, "depth"));
  // The first undo takes back the unbinding, the second the original edit, which returns the depth
  // from 24 to 10 and leaves no binding.
  undo(app);
  undo(app);
  EXPECT_TRUE(app.document->parts[0].bindings.empty());
  EXPECT_EQ(std::get<fk::Extrude>(app.document->parts[0].features[1].kind).value.depth, 10.0);
  // Needs the state alive, so it comes before the end of the scope, where the state is destroyed
  // and the thread check runs.
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(InputChips, TheFirstUnsetInputOrElseTheCollectedKindIsActive) {
  i18n::LanguageScope english(true);
  Finish finish;
  AppState app = state_of(features::testing::plate());
  // Id 9 is not in the plate: the feature is handed over on its own, and only the references
  // inside it are looked up in the part.
  const auto feature = [](doc::FeatureKind kind) { return doc::Feature{doc::FeatureId{9}, "F", false, std::move(kind), {}}; };
  doc::SweepFeature sweep;
  sweep.profile = doc::FeatureId{1};
  doc::FinishFeature fillet;
  doc::FinishFeature filleted;
  filleted.edges.resize(2);
  doc::ExtrudeFeature gone;
  gone.sketch = doc::FeatureId{42};
  struct Case {
    const char* name;
    doc::Feature feature;
    // A chip holds the input's label, the text of its reference if there is one, whether it is the
    // input waiting for a pick, whether it collects a list, the kind collected and how many are in
    // it.
    std::vector<InputChip> chips;
  };
  const Case cases[] = {
      {"sweep without path", feature(fk::Sweep{sweep}),
       {{"Sketch", "Sketch1", false, false, {}, 0}, {"Sketch", std::nullopt, true, false, {}, 0}}},
      {"fillet without edges", feature(fk::Fillet{fillet}), {{"Edges", std::nullopt, true, true, "Edge", 0}}},
      {"fillet with two", feature(fk::Fillet{filleted}), {{"Edges", std::nullopt, false, true, "Edge", 2}}},
      {"extrusion of a deleted sketch", feature(fk::Extrude{gone}), {{"Sketch", "?", false, false, {}, 0}}},
      {"mirror", feature(fk::Mirror{}), {{"Plane", "XY plane", false, false, {}, 0}}},
  };
  // Two edges end the fillet's wait although its chip has no text, as the count stands in for it.
  // A sketch id that no longer resolves shows "?" and still counts as set, so it does not ask for
  // a pick.
  for (const Case& c : cases) EXPECT_EQ(feature_input_chips(app, c.feature), c.chips) << c.name;
}

// The lists a tapped chip shortens: the one at the index goes, the others keep their order; a kind without a
// list, or an index past the end, stays as it was.
TEST(InputChips, ATappedReferenceLeavesItsListTheOthersInOrder) {
  i18n::LanguageScope english(true);
  const auto face = [](const char* name) { return doc::FaceRef{name, {0, 0, 0}}; };
  doc::FinishFeature fillet;
  fillet.edges = {doc::EdgeRef{{"a", "b"}, {0, 0, 0}}, doc::EdgeRef{{"b", "c"}, {0, 0, 0}}, doc::EdgeRef{{"c", "d"}, {0, 0, 0}}};
  doc::ShellFeature shell;
  shell.faces = {face("top"), face("side"), face("bottom")};
  doc::PipeFeature pipe;
  pipe.path_curves = {"L0", "L1"};

  EXPECT_EQ(feature_reference_list(fk::Fillet{fillet}), (ReferenceList{"Edge", 3}));
  EXPECT_EQ(feature_reference_list(fk::Shell{shell}), (ReferenceList{"Face", 3}));
  EXPECT_EQ(feature_reference_list(fk::Pipe{pipe}), (ReferenceList{"Curve", 2}));
  EXPECT_FALSE(feature_reference_list(fk::Extrude{}));

  doc::FeatureKind kind = fk::Shell{shell};
  remove_feature_reference(kind, 0);
  EXPECT_EQ(std::get<fk::Shell>(kind).value.faces, (std::vector{face("side"), face("bottom")}));
  // Two faces are left after the first removal, so index 2, valid a moment ago, is now just past
  // the end.
  remove_feature_reference(kind, 2);
  EXPECT_EQ(std::get<fk::Shell>(kind).value.faces.size(), 2u) << "past the end";
  kind = fk::Fillet{fillet};
  remove_feature_reference(kind, 1);
  ASSERT_EQ(std::get<fk::Fillet>(kind).value.edges.size(), 2u);
  // With the middle edge gone, the former third one moves down to index 1.
  EXPECT_EQ(std::get<fk::Fillet>(kind).value.edges[1], fillet.edges[2]);
  kind = fk::Pipe{pipe};
  remove_feature_reference(kind, 1);
  EXPECT_EQ(std::get<fk::Pipe>(kind).value.path_curves, (std::vector<std::string>{"L0"}));
  // An extrusion has no reference list, so a copy is kept to compare the whole kind and catch a
  // change in any field.
  const doc::FeatureKind extrude = fk::Extrude{};
  kind = extrude;
  remove_feature_reference(kind, 0);
  EXPECT_EQ(kind, extrude);
}

// A single reference input emptied by its row: the sweep's path (its second row) leaves its profile; the
// thread's face loses its name and hint; a row past the inputs changes nothing.
TEST(FeatureInputs, ClearingARowEmptiesThatInputAlone) {
  namespace fk = doc::feature_kind;
  doc::SweepFeature sweep;
  // The two ids differ, so clearing the wrong row or swapping the inputs would show.
  sweep.profile = doc::FeatureId{3};
  sweep.path = doc::FeatureId{4};
  doc::FeatureKind kind = fk::Sweep{sweep};
  clear_feature_input(kind, 1);
  EXPECT_EQ(std::get<fk::Sweep>(kind).value.profile, doc::FeatureId{3});
  // Empty means the default id, the same value that labels show as still to pick.
  EXPECT_EQ(std::get<fk::Sweep>(kind).value.path, doc::FeatureId{});
  clear_feature_input(kind, 0);
  EXPECT_EQ(std::get<fk::Sweep>(kind).value.profile, doc::FeatureId{});
  const doc::FeatureKind before = kind;
  clear_feature_input(kind, 2);
  EXPECT_EQ(kind, before) << "past the inputs";

  doc::ThreadFeature thread;
  // The hint is nonzero on purpose: clearing the name alone would leave (1, 2, 3) behind and
  // differ from a default reference.
  thread.face = doc::FaceRef{"Face3", {1, 2, 3}};
  kind = fk::Thread{thread};
  clear_feature_input(kind, 0);
  EXPECT_EQ(std::get<fk::Thread>(kind).value.face, doc::FaceRef{});
  clear_feature_input(kind, 0);
  EXPECT_EQ(std::get<fk::Thread>(kind).value.face, doc::FaceRef{}) << "an empty face stays empty";
}

}  // namespace
}  // namespace vx::app
