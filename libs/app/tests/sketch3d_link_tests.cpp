// The Intersect and Project window of the 3D sketch: its labels, the operation it describes, the curves
// it puts into the sketch (a new link, or the edited link refitted when its curves pair by kind), cancel,
// reopening a link, clicks into its fields, and the frame's computation on the evaluated part.
#include <gtest/gtest.h>

#include "app/edit/open_edit.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/sketch3d/sketch3d_view.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;
using doc::Vec3;
using features::LinkCurve;
using features::Point3;

// Two different base planes at zero offset, so the pair can serve as both inputs of an
// intersection; kXY is also the target in project_window.
const doc::Element3d kXY = doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XY}, 0.0};
const doc::Element3d kXZ = doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XZ}, 0.0};

// Two points give a straight curve and more give a spline. The closed spline repeats its first
// point as its last, which is what sets it apart from the open one.
LinkCurve line(Point3 a, Point3 b) { return {std::nullopt, {a, b}}; }
LinkCurve open_spline() { return {std::nullopt, {{0, 0, 0}, {5, 3, 0}, {10, 0, 0}}}; }
LinkCurve closed_spline() { return {std::nullopt, {{0, 0, 0}, {5, 3, 0}, {10, 0, 0}, {5, -3, 0}, {0, 0, 0}}}; }

// A Project window over a sketch with one line of its own (curve 0), the window complete.
Sketch3dEditState project_window() {
  // Two clicks with the Line tool and the end of the chain leave one line from (0, 0, 5) to (10,
  // 0, 5), which later tests count on as curve 0.
  Sketch3dEditState s;
  s.tool = Tool3::Line;
  for (Vec3 p : {Vec3{0, 0, 5}, Vec3{10, 0, 5}}) sketch3d_tool_click(s, {std::nullopt, p, false});
  finish_chain(s);
  // Choosing the tool creates the link window, so this must come before the dereference below. The
  // fields are then filled directly, without passing through link_window_click.
  set_sketch3d_tool(s, Tool3::Project, "");
  LinkWindow& w = *s.link_window;
  w.element_a = LinkElement{kXY, "XY plane"};
  w.curves = {{doc::projected3d::Own{0}, "Curve 1"}};
  return s;
}

// The defaults suit actions that need no field or index, such as Close. The keep flag is not a
// parameter: a test that wants it sets it on the result.
LinkAction action(LinkAction::Kind kind, LinkField field = LinkField::ElementA, std::size_t index = 0) {
  LinkAction a;
  a.kind = kind;
  a.field = field;
  a.index = index;
  return a;
}

// Needs an open, complete window in Project mode: the optional request is dereferenced unchecked,
// and std::get throws if the operation is an Intersect. It returns a copy, so the operation
// outlives later changes to the window.
doc::link_op3d::Project project_op(const Sketch3dEditState& s) {
  return std::get<doc::link_op3d::Project>(*link_request(*s.link_window));
}

TEST(Sketch3dLinkLabels, NamesOfPlanesSourcesAndDirections) {
  // Labels depend on the language in force, so a test that compares texts holds a scope of its own
  // while it runs.
  i18n::LanguageScope english(true);
  Sketch3dEditState s;
  // The one datum plane on offer belongs to feature 3. Labels look a datum up by feature id, so a
  // reference to id 9 finds nothing here.
  s.planes = {PlaneChoice{"Plane1", {}, {1, 0, 0}, {0, 1, 0}, doc::FeatureId{3}, std::nullopt}};
  CurveElement axis;
  axis.name = "Axis1";
  axis.feature = doc::FeatureId{6};
  // A construction axis is labelled by its name alone, while a curve of another sketch takes its
  // sketch's name plus its key.
  axis.construction_axis = true;
  CurveElement other;
  other.name = "Sketch3D1";
  other.feature = doc::FeatureId{4};
  other.sketch_curve = 0;
  other.curve_key = "C0";
  s.curve_elements = {axis, other};
  const auto plane = [](doc::PlaneRef ref, double offset) { return doc::element3d::Plane{std::move(ref), offset}; };
  struct Row {
    doc::Element3d element;
    const char* label;
  };
  // An offset as small as 1e-13 counts as zero and adds no suffix; any other offset here is
  // written with its sign, plus included. A datum that isn't in the list falls back to its feature
  // id.
  const Row rows[] = {
      {plane(doc::plane_ref::Base{doc::BasePlane::XZ}, 1e-13), "XZ plane"},
      {plane(doc::plane_ref::Base{doc::BasePlane::YZ}, -2.5), "YZ plane -2.5 mm"},
      {plane(doc::plane_ref::Datum{doc::FeatureId{3}}, 5.0), "Plane1 +5 mm"},
      {plane(doc::plane_ref::Datum{doc::FeatureId{9}}, 0.0), "Plane 9"},  // its feature was deleted
      {doc::element3d::Face{doc::FaceRef{"Top", {}}}, "Face Top"},
  };
  for (const Row& row : rows) EXPECT_EQ(plane_element_label(s.planes, row.element), row.label);

  const doc::EdgeRef edge{{"Top", "Side"}, {}};
  EXPECT_EQ(link_source_label(s, doc::projected3d::Own{2}), "Curve 3");
  EXPECT_EQ(link_source_label(s, doc::projected3d::Path{doc::path_ref::Edge{edge}}), "Edge Top | Side");
  EXPECT_EQ(link_source_label(s, doc::projected3d::Path{doc::path_ref::Sketch{doc::FeatureId{4}, {"C0", "C1"}}}),
            "Sketch3D1 C0, C1");
  // Feature 8 has no entry in curve_elements, so its id stands where the sketch name would be.
  EXPECT_EQ(link_source_label(s, doc::projected3d::Path{doc::path_ref::Sketch{doc::FeatureId{8}, {"C0"}}}), "8 C0");

  namespace d3 = doc::direction3d;
  EXPECT_EQ(direction_label(s, d3::Closest{}), "Closest");
  EXPECT_EQ(direction_label(s, d3::Line{0}), "Line 1");
  EXPECT_EQ(direction_label(s, d3::Normal{doc::plane_ref::Datum{doc::FeatureId{3}}}), "Normal to Plane1");
  EXPECT_EQ(direction_label(s, d3::Axis{doc::axis_ref::Base{doc::BaseAxis::Z}}), "Axis Z");
  EXPECT_EQ(direction_label(s, d3::Axis{doc::axis_ref::Edge{edge}}), "Edge Top | Side");
  EXPECT_EQ(direction_label(s, d3::Axis{doc::axis_ref::Datum{doc::FeatureId{6}}}), "Axis1");
  // Two lines of one sketch read apart by their keys.
  EXPECT_EQ(direction_label(s, d3::Axis{doc::axis_ref::SketchLine{doc::FeatureId{4}, "C0"}}), "Sketch3D1 C0");
  EXPECT_EQ(direction_label(s, d3::Axis{doc::axis_ref::SketchLine{doc::FeatureId{4}, "C1"}}), "Sketch3D1 C1");
  EXPECT_EQ(direction_label(s, d3::Axis{doc::axis_ref::SketchLine{doc::FeatureId{8}, "C0"}}), "8 C0");
  // The inner scope takes over from the English one. Labels are made at the call, in the language
  // of that moment: the lost datum that read "Plane 9" above now reads "Plan 9".
  i18n::LanguageScope french(false);
  EXPECT_EQ(direction_label(s, d3::Closest{}), "Au plus pres");
  EXPECT_EQ(plane_element_label(s.planes, plane(doc::plane_ref::Datum{doc::FeatureId{9}}, 0.0)), "Plan 9");
}

TEST(Sketch3dLinkWindow, TheOperationOnceEveryInputIsThere) {
  LinkWindow w;
  w.mode = LinkMode::Intersect;
  EXPECT_FALSE(link_request(w));
  w.element_a = LinkElement{kXY, "a"};
  EXPECT_FALSE(link_request(w)) << "an intersection needs its second element";
  w.element_b = LinkElement{kXZ, "b"};
  // Both elements are there, and the request keeps their order: A first, then B.
  const auto meet = link_request(w);
  ASSERT_TRUE(meet);
  EXPECT_EQ(*meet, (doc::LinkOp3d{doc::link_op3d::Intersect{kXY, kXZ}}));

  // Element A stays set and now plays the target. Element B is still filled too but does not count
  // for a projection, so the missing curve is what holds the request back.
  w.mode = LinkMode::Project;
  EXPECT_FALSE(link_request(w)) << "a projection needs a curve";
  // The indices are given as 1 then 0 to show that the sources keep the order of the list and are
  // not sorted. The labels stay in the window and are not part of the operation.
  w.curves = {{doc::projected3d::Own{1}, "x"}, {doc::projected3d::Own{0}, "y"}};
  w.direction = {doc::direction3d::Line{3}, "Line 4"};
  const auto project = link_request(w);
  ASSERT_TRUE(project);
  const auto& p = std::get<doc::link_op3d::Project>(*project);
  EXPECT_EQ(p.target, kXY);
  EXPECT_EQ(p.sources, (std::vector<doc::Projected3d>{doc::projected3d::Own{1}, doc::projected3d::Own{0}}));
  EXPECT_EQ(p.direction, (doc::Direction3d{doc::direction3d::Line{3}}));
  w.element_a.reset();
  EXPECT_FALSE(link_request(w)) << "nor without a target";
}

TEST(Sketch3dLinkWindow, ToolChangesOpenAndCloseIt) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = project_window();
  const doc::link_op3d::Project op = project_op(s);
  // This gives the Project window a link, so that the tool change below has something to keep.
  apply_link_curves(s, op, {line({0, 0, 0}, {10, 0, 0})});
  ASSERT_EQ(s.sketch.links.size(), 1u);
  // Intersect closes the Project window keeping its link, then opens an empty one.
  set_sketch3d_tool(s, Tool3::Intersect, "");
  EXPECT_EQ(s.sketch.links.size(), 1u);
  ASSERT_TRUE(s.link_window);
  EXPECT_EQ(s.link_window->mode, LinkMode::Intersect);
  EXPECT_EQ(s.link_window->direction.label, "Closest");
  EXPECT_FALSE(s.link_window->element_a);
  EXPECT_EQ(s.link_window->active_field, LinkField::ElementA);
  // The backup is the sketch as it stood when this window opened, so it already contains the
  // projection's link.
  EXPECT_EQ(s.link_window->backup, s.sketch);
  set_sketch3d_tool(s, Tool3::Select, "");
  EXPECT_FALSE(s.link_window);
}

TEST(Sketch3dLinkCurves, NewLinkRefitOrReplace) {
  Sketch3dEditState s = project_window();
  // Counted after the line was drawn and the window opened, so that the difference below comes
  // from the applied curves alone.
  const std::size_t undo = s.undo.size();
  const doc::link_op3d::Project op = project_op(s);

  apply_link_curves(s, op, {line({0, 0, 0}, {10, 0, 0})});
  ASSERT_EQ(s.sketch.links.size(), 1u);
  // The sketch's own line is curve 0, so the first curve the link adds gets index 1.
  EXPECT_EQ(s.sketch.links[0].curves, (std::vector<doc::Index>{1}));
  // The window now edits the link it has just made. The next call therefore updates link 0 instead
  // of adding a second link.
  EXPECT_EQ(s.link_window->editing, 0u);
  EXPECT_EQ(s.undo.size(), undo + 1) << "one snapshot for the window";

  // The same count and kinds: the curve is refitted in place, its index kept.
  s.sketch.relations.push_back({doc::constraint3d::Parallel{0, 1}});
  apply_link_curves(s, op, {line({0, 2, 0}, {10, 2, 0})});
  ASSERT_EQ(s.sketch.links.size(), 1u);
  EXPECT_EQ(s.sketch.links[0].curves, (std::vector<doc::Index>{1}));
  // The curve kept its index but not its place: its first point moved from y = 0 to y = 2.
  EXPECT_NEAR(s.sketch.points[s.sketch.curves[1].points[0]].position[1], 2.0, 1e-9);
  EXPECT_EQ(s.sketch.relations.size(), 1u) << "the relation on the refitted curve stays";
  EXPECT_EQ(s.undo.size(), undo + 1);

  // One more curve: the old curve goes with what uses it, a new link comes at the end.
  apply_link_curves(s, op, {line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 5, 0})});
  ASSERT_EQ(s.sketch.links.size(), 1u);
  // Curve 1 is removed first, then the two new curves take indices 1 and 2. Index 1 is thus in use
  // again for another curve, and the empty relation list is what shows that the old one went.
  EXPECT_EQ(s.sketch.links[0].curves, (std::vector<doc::Index>{1, 2}));
  EXPECT_TRUE(s.sketch.relations.empty());
  // The old link was the only one, so the new link at the end of the list is link 0 again.
  EXPECT_EQ(s.link_window->editing, 0u);

  // No curve: the edited link's curves go, and the window edits no link.
  apply_link_curves(s, op, {});
  EXPECT_TRUE(s.sketch.links.empty());
  // What remains is the sketch's own line, which belongs to no link.
  EXPECT_EQ(s.sketch.curves.size(), 1u);
  EXPECT_FALSE(s.link_window->editing);
}

TEST(Sketch3dLinkCurves, KindsAndClosednessMustPair) {
  Sketch3dEditState s = project_window();
  const doc::link_op3d::Project op = project_op(s);
  apply_link_curves(s, op, {open_spline()});
  ASSERT_EQ(s.sketch.links.size(), 1u);
  // One curve goes and one comes, so the total must stay the same; a higher count would mean that
  // the open spline was left behind.
  const std::size_t curves = s.sketch.curves.size();
  // A closed spline does not pair with the open one: the link is made afresh.
  apply_link_curves(s, op, {closed_spline()});
  ASSERT_EQ(s.sketch.links.size(), 1u);
  EXPECT_EQ(s.sketch.curves.size(), curves);
  // The count can't tell a refit from a replacement, but the closed flag shows that the curve now
  // has the new shape.
  EXPECT_TRUE(features::classify_sketch_curve(s.sketch.curves[s.sketch.links[0].curves[0]]).closed);
}

TEST(Sketch3dLinkCurves, ADirectionLineThatWentBecomesClosest) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = project_window();
  apply_link_curves(s, project_op(s), {line({0, 0, 0}, {10, 0, 0})});
  // The window's direction is the link's own curve 1; replacing that curve takes it away.
  s.link_window->direction = {doc::direction3d::Line{1}, "Line 2"};
  // Two curves against one cannot pair, so curve 1 is replaced. The first new line then takes
  // index 1, and a direction left at 1 would silently follow a different line. The operation is
  // read before the change and still holds the old direction.
  apply_link_curves(s, project_op(s), {line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0})});
  EXPECT_EQ(s.link_window->direction.direction, (doc::Direction3d{doc::direction3d::Closest{}}));
  EXPECT_EQ(s.link_window->direction.label, "Closest");
  // A direction below the removed curves keeps its index.
  s.link_window->direction = {doc::direction3d::Line{0}, "Line 1"};
  apply_link_curves(s, project_op(s), {line({0, 0, 0}, {3, 0, 0})});
  EXPECT_EQ(s.link_window->direction.direction, (doc::Direction3d{doc::direction3d::Line{0}}));
}

TEST(Sketch3dLinkWindow, CancelPutsTheSketchAndTheUndoStackBack) {
  Sketch3dEditState s = project_window();
  const doc::Sketch3dFeature before = s.sketch;
  // A copy of the whole stack, not just its size: the comparison after the cancel then also
  // catches an entry that was swapped for another.
  const auto undo = s.undo;
  apply_link_curves(s, project_op(s), {line({0, 0, 0}, {10, 0, 0})});
  // False means cancel: the sketch goes back, and the snapshot taken when the curves were applied
  // leaves the stack.
  close_link_window(s, false);
  EXPECT_FALSE(s.link_window);
  EXPECT_EQ(s.sketch, before);
  EXPECT_EQ(s.undo, undo);
  // A window that changed nothing leaves the stack alone.
  set_sketch3d_tool(s, Tool3::Intersect, "");
  close_link_window(s, false);
  EXPECT_EQ(s.sketch, before);
  EXPECT_EQ(s.undo, undo);
}

TEST(Sketch3dLinkWindow, ReopeningAProjection) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = project_window();
  // A direction other than the default, so that the check after reopening proves it was read back
  // from the link.
  s.link_window->direction = {doc::direction3d::Axis{doc::axis_ref::Base{doc::BaseAxis::Z}}, "Axis Z"};
  apply_link_curves(s, project_op(s), {line({0, 0, 0}, {10, 0, 0})});
  // Leaving for Select closes the window and keeps the link, which is what the reopening below
  // needs.
  set_sketch3d_tool(s, Tool3::Select, "");
  ASSERT_FALSE(s.link_window);

  open_link_for_edit(s, 5);  // no such link
  EXPECT_FALSE(s.link_window);
  open_link_for_edit(s, 0);
  ASSERT_TRUE(s.link_window);
  const LinkWindow& w = *s.link_window;
  // The tool follows the kind of the link that is reopened.
  EXPECT_EQ(s.tool, Tool3::Project);
  EXPECT_EQ(w.editing, 0u);
  ASSERT_TRUE(w.element_a);
  // The stored operation carries elements but no labels, so reopening has to build the texts
  // again; they must match the ones project_window wrote by hand.
  EXPECT_EQ(w.element_a->label, "XY plane");
  ASSERT_EQ(w.curves.size(), 1u);
  EXPECT_EQ(w.curves[0].label, "Curve 1");
  EXPECT_EQ(w.direction.label, "Axis Z");
  // A new window starts with element A active, but a reopened one has no active field, so a stray
  // click can't overwrite a finished link.
  EXPECT_FALSE(w.active_field);
  EXPECT_EQ(s.status, "Click a field of the window to change an element.");
}

TEST(Sketch3dLinkWindow, ActionsAndClicksFillTheFields) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s;
  s.planes = {PlaneChoice{"Plane1", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, doc::FeatureId{3}, std::nullopt}};
  // Names and hints run in parallel by face index: face 1 is "F1" with the hint (1, 2, 3), and
  // both go into the face reference.
  s.face_names = {"F0", "F1"};
  s.face_hints = {{0, 0, 0}, {1, 2, 3}};
  set_sketch3d_tool(s, Tool3::Intersect, "");
  // A bare click: the work plane with its offset.
  s.plane_offset = 4.0;
  link_window_click(s, {});
  ASSERT_TRUE(s.link_window->element_a);
  EXPECT_EQ(s.link_window->element_a->label, "XY plane +4 mm");
  EXPECT_EQ(s.link_window->active_field, LinkField::ElementB);
  // The same element again is refused.
  link_window_click(s, {});
  EXPECT_EQ(s.status, "Choose another element than the first one.");
  EXPECT_FALSE(s.link_window->element_b);
  // Face and plane both under the pointer: the one nearer the eye.
  LinkClick both;
  // Each pair is an index and a distance from the eye. The face at 50 beats the plane at 80.
  both.face = std::pair{std::size_t{1}, 50.0};
  both.plane = std::pair{std::size_t{0}, 80.0};
  link_window_click(s, both);
  ASSERT_TRUE(s.link_window->element_b);
  EXPECT_EQ(s.link_window->element_b->element, (doc::Element3d{doc::element3d::Face{doc::FaceRef{"F1", {1, 2, 3}}}}));
  EXPECT_FALSE(s.link_window->active_field);
  // This flag is the request for a computation, which sketch3d_frame_requests picks up and clears.
  EXPECT_TRUE(s.link_preview_dirty);
  // Without an active field a click only says what to do.
  s.link_preview_dirty = false;
  link_window_click(s, both);
  EXPECT_EQ(s.status, "Click a field of the window to change an element.");
  EXPECT_FALSE(s.link_preview_dirty);

  // Clearing a field makes it active, and the window is no longer complete.
  EXPECT_FALSE(apply_link_action(s, action(LinkAction::Kind::Clear, LinkField::ElementA)));
  EXPECT_FALSE(s.link_window->element_a);
  EXPECT_EQ(s.link_window->active_field, LinkField::ElementA);
  // Without the face, plane 0 is all that the click has under it.
  both.face.reset();
  link_window_click(s, both);
  EXPECT_EQ(s.link_window->element_a->label, "Plane1");
  // A base plane's square gives the base plane itself.
  s.planes.insert(s.planes.begin(), base_plane_choice(doc::BasePlane::XZ));
  EXPECT_FALSE(apply_link_action(s, action(LinkAction::Kind::Clear, LinkField::ElementA)));
  link_window_click(s, both);
  // The reference is to a base plane, not a datum, and its offset is 0: the 4 mm of the work plane
  // is not added.
  EXPECT_EQ(s.link_window->element_a->element,
            (doc::Element3d{doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XZ}, 0.0}}));
  EXPECT_EQ(s.link_window->element_a->label, "XZ plane");
  LinkAction keep = action(LinkAction::Kind::Close);
  keep.keep = true;
  EXPECT_TRUE(apply_link_action(s, keep));
  EXPECT_FALSE(s.link_window);
}

// The view lights the model faces the window holds as its elements, and no plane; none once it closes.
TEST(Sketch3dLinkWindow, TheFacesChosenAsElementsAreLit) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s;
  s.face_names = {"F0", "F1", "F2"};
  s.face_hints = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
  EXPECT_TRUE(sketch3d_highlight_faces(s).empty()) << "no window";
  set_sketch3d_tool(s, Tool3::Intersect, "");
  EXPECT_TRUE(sketch3d_highlight_faces(s).empty());
  LinkClick face;
  face.face = std::pair{std::size_t{2}, 50.0};
  link_window_click(s, face);
  // The window holds a face by its name, while the view wants indices, so "F2" has to come back as
  // 2.
  EXPECT_EQ(sketch3d_highlight_faces(s), (std::vector<std::uint32_t>{2}));
  link_window_click(s, {});  // the work plane as the second element
  ASSERT_TRUE(s.link_window->element_b);
  EXPECT_EQ(sketch3d_highlight_faces(s), (std::vector<std::uint32_t>{2}));
  // Clearing B makes it the active field, so the next face goes there and element A keeps face 2.
  EXPECT_FALSE(apply_link_action(s, action(LinkAction::Kind::Clear, LinkField::ElementB)));
  face.face = std::pair{std::size_t{0}, 50.0};
  link_window_click(s, face);
  // The order is element A, then element B, not ascending by index.
  EXPECT_EQ(sketch3d_highlight_faces(s), (std::vector<std::uint32_t>{2, 0}));
  EXPECT_TRUE(apply_link_action(s, action(LinkAction::Kind::Close)));
  EXPECT_TRUE(sketch3d_highlight_faces(s).empty());
}

TEST(Sketch3dLinkWindow, CurveAndDirectionClicksOfAProjection) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = project_window();
  CurveElement curved;
  curved.edge = doc::EdgeRef{{"A", "B"}, {}};
  curved.circular = true;
  CurveElement axis;
  axis.name = "Axis1";
  axis.feature = doc::FeatureId{7};
  axis.construction_axis = true;
  s.curve_elements = {curved, axis};
  // This reference points into the optional window, so it holds only while the window stays open;
  // nothing in this test closes it.
  LinkWindow& w = *s.link_window;
  w.active_field = LinkField::Curves;
  // A click toggles a curve in the list; a click on nothing warns.
  LinkClick edge;
  // With false as its first value, the pick's index counts in curve_elements, where 0 is the
  // curved edge and 1 the axis.
  edge.curve = LinkCurvePick{false, 0, {}};
  link_window_click(s, edge);
  ASSERT_EQ(w.curves.size(), 2u);
  EXPECT_EQ(w.curves[1].label, "Edge A | B");
  // The same pick a second time takes the edge out again and leaves the sketch's own curve.
  link_window_click(s, edge);
  EXPECT_EQ(w.curves.size(), 1u);
  link_window_click(s, {});
  EXPECT_EQ(s.status, "Click an edge, a curve of this sketch or of another sketch.");
  // The direction takes a construction axis and moves on to the curves.
  w.active_field = LinkField::Direction;
  LinkClick on_axis;
  on_axis.curve = LinkCurvePick{false, 1, {}};
  link_window_click(s, on_axis);
  EXPECT_EQ(w.direction.label, "Axis1");
  EXPECT_EQ(w.active_field, LinkField::Curves);
  // Index 7 is far past the end of a list with one entry.
  EXPECT_FALSE(apply_link_action(s, action(LinkAction::Kind::RemoveCurve, LinkField::Curves, 7)));
  EXPECT_EQ(w.curves.size(), 1u) << "an index out of range removes nothing";

  // Picking for the direction: the curved edge is passed over, the axis taken.
  render::OrbitCamera camera;
  camera.yaw = -1.5707963f;
  camera.pitch = 1.2f;
  camera.distance = 80.0f;
  const ViewRect rect{0, 0, 800, 600};
  // Both polylines start at (-10, 20, 0), exactly where the pointer is put, so distance can't
  // decide between them and the rules of the field must.
  s.curve_elements[0].polyline = {{-10, 20, 0}, {0, 25, 0}, {10, 20, 0}};
  s.curve_elements[1].polyline = {{-10, 20, 0}, {10, 20, 0}};
  // The pointer is projected through the same camera and rectangle that the pick uses, so no pixel
  // position is written by hand.
  const ScreenPoint pointer = sketch3d_screen_point(camera, rect, {-10, 20, 0});
  const auto straight = pick_link_curve(s, camera, rect, pointer, true);
  ASSERT_TRUE(straight);
  EXPECT_EQ(straight->index, 1u);
  const auto any = pick_link_curve(s, camera, rect, pointer, false);
  ASSERT_TRUE(any);
  EXPECT_EQ(any->index, 0u) << "for the curve list the axis is not offered";
  // With the edge marked as construction and the axis already excluded, nothing under the pointer
  // is left for the curve list.
  s.curve_elements[0].construction = true;
  EXPECT_FALSE(pick_link_curve(s, camera, rect, pointer, false)) << "nor another sketch's construction curve";

  // The hover of the view shows what a click would take, by the active field: the direction's axis,
  // the sketch's own line for the curve list, nothing with no field active.
  s.curve_elements[0].construction = false;
  w.active_field = LinkField::Direction;
  auto hover = pick_sketch3d(s, camera, rect, pointer);
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->kind, SketchHitKind::EdgePoint);
  EXPECT_EQ(hover->index, 1u);
  w.active_field = LinkField::Curves;
  // The middle of the sketch's own line, which runs from (0, 0, 5) to (10, 0, 5).
  const ScreenPoint own = sketch3d_screen_point(camera, rect, {5, 0, 5});
  hover = pick_sketch3d(s, camera, rect, own);
  ASSERT_TRUE(hover);
  // The kind tells which list the index belongs to: CurvePoint counts in the sketch's own curves,
  // EdgePoint above in curve_elements.
  EXPECT_EQ(hover->kind, SketchHitKind::CurvePoint);
  EXPECT_EQ(hover->index, 0u);
  w.active_field.reset();
  EXPECT_FALSE(pick_sketch3d(s, camera, rect, own));
}

TEST(Sketch3dLinkJob, OutcomeTexts) {
  Sketch3dEditState s = project_window();
  {
    // The braces end the French scope before the English one below begins.
    i18n::LanguageScope french(false);
    finish_link_job(s, project_op(s), {line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 5, 0})});
    EXPECT_EQ(s.status, "Projection : 2 courbe(s)");
    finish_link_job(s, project_op(s), {});
    EXPECT_EQ(s.status, "Aucune courbe : les elements ne se rencontrent pas.");
  }
  i18n::LanguageScope english(true);
  // The window is still open after an outcome without curves, so the operation can be read from it
  // again.
  finish_link_job(s, project_op(s), {});
  EXPECT_EQ(s.status, "No curve: the elements do not meet.");
  EXPECT_EQ(s.status_kind, StatusKind::Warn);
}

TEST(Sketch3dLinkPreview, ThePlanesAndLinesOfTheWindow) {
  Sketch3dEditState s = project_window();
  s.planes = {PlaneChoice{"Plane1", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, doc::FeatureId{3}, std::nullopt}};
  const auto raised = link_element_frame(s, doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XZ}, 3.0});
  ASSERT_TRUE(raised);
  EXPECT_NEAR(raised->origin[1], -3.0, 1e-12) << "along the XZ plane's normal, x × z = -y";
  // The plane's origin lies at z = 5 and its axes give the normal +z, so an offset of 1 puts the
  // frame at z = 6.
  const auto datum = link_element_frame(s, doc::element3d::Plane{doc::plane_ref::Datum{doc::FeatureId{3}}, 1.0});
  ASSERT_TRUE(datum);
  EXPECT_NEAR(datum->origin[2], 6.0, 1e-12);
  // There is no frame for a datum missing from the plane list, nor for a face, even though both
  // are valid kinds of element.
  EXPECT_FALSE(link_element_frame(s, doc::element3d::Plane{doc::plane_ref::Datum{doc::FeatureId{9}}, 0.0}));
  EXPECT_FALSE(link_element_frame(s, doc::element3d::Face{doc::FaceRef{"Top", {}}}));

  // The sketch's own line gives its two end points. Index 4 is past the only curve, and Closest
  // names no line, so neither has anything to draw.
  const auto own = link_direction_polyline(s, doc::direction3d::Line{0});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->size(), 2u);
  EXPECT_FALSE(link_direction_polyline(s, doc::direction3d::Line{4}));
  EXPECT_FALSE(link_direction_polyline(s, doc::direction3d::Closest{}));
}

// The 40 × 30 × 10 plate, a plane at 5, and the 3D sketch.
AppState plate_with_sketch() {
  doc::Part part = features::testing::plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Plane1", false,
                                       fk::Construction{doc::construction::OffsetPlane{doc::plane_ref::Base{}, 5.0}},
                                       std::nullopt});
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Sketch3D1", false, fk::Sketch3d{}, std::nullopt});
  // The next free id must lie above the ids 3 and 4 given by hand, or a new feature could get one
  // that is taken.
  part.next_id = 5;
  return test::state_of(std::move(part));
}

TEST(Sketch3dLinkJob, TheFrameComputesTheIntersectionOnThePart) {
  i18n::LanguageScope english(true);
  AppState app = plate_with_sketch();
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  Sketch3dEditState& s = *open_sketch3d_state(app);
  // The plate is a box, so the evaluated part offers six faces to pick.
  ASSERT_EQ(s.face_names.size(), 6u);
  // A side face of the plate: its hint half way up.
  std::size_t side = s.face_hints.size();
  // The plate is 10 thick, so a side face has its hint at z = 5; y near 0 narrows the choice
  // further. If several faces match, the last one is kept.
  for (std::size_t f = 0; f < s.face_hints.size(); ++f)
    if (std::abs(s.face_hints[f][2] - 5.0) < 1e-6 && std::abs(s.face_hints[f][1]) < 1e-6) side = f;
  ASSERT_LT(side, s.face_hints.size());

  set_sketch3d_tool(s, Tool3::Intersect, "");
  ASSERT_EQ(s.planes.size(), 4u);
  ASSERT_EQ(s.planes[3].name, "Plane1") << "after the base planes";
  LinkClick plane;
  // Plane 3 is Plane1, after the three base planes. With nothing else under the pointer the
  // distance of 1 has no rival.
  plane.plane = std::pair{std::size_t{3}, 1.0};
  link_window_click(s, plane);
  LinkClick face;
  face.face = std::pair{side, 1.0};
  // This fills element B, which completes the window and raises the request checked next.
  link_window_click(s, face);
  ASSERT_TRUE(s.link_preview_dirty);
  sketch3d_frame_requests(app);
  EXPECT_FALSE(s.link_preview_dirty);
  EXPECT_EQ(s.status, "Intersection : 1 curve(s)");
  ASSERT_EQ(s.sketch.links.size(), 1u);
  const doc::Curve3d& made = s.sketch.curves[s.sketch.links[0].curves[0]];
  EXPECT_EQ(made.kind, doc::Curve3dKind::Line);
  // The cut of the plane at z = 5 with an upright face is a level line, so its points must all lie
  // at that height.
  for (doc::Index p : made.points) EXPECT_NEAR(s.sketch.points[p].position[2], 5.0, 1e-6);

  // Without an evaluated part the request is dropped with a warning.
  s.link_preview_dirty = true;
  app.evaluation.reset();
  sketch3d_frame_requests(app);
  // The flag is cleared even though nothing was computed, so the same failing request does not
  // come back on the next frame.
  EXPECT_FALSE(s.link_preview_dirty);
  EXPECT_EQ(s.status, "part not evaluated");

  // Finish keeps the link in the document.
  s.close_request = CloseRequest::Keep;
  sketch3d_frame_requests(app);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  // The sketch is the fourth feature of the part: the plate's own two come first, then Plane1.
  const auto& kept = std::get<fk::Sketch3d>(app.document->parts[0].features[3].kind).value;
  EXPECT_EQ(kept.links.size(), 1u);
}

}  // namespace
}  // namespace vx::app
