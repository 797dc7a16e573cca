// New sketches and plane picking through the command set, and the sketcher's operations on the
// selection: mirror, circular pattern, scale, move, offset, fillet and chamfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/commands/new_sketch.hpp"
#include "app/commands/run_command.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "freeform/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;
namespace ac = app_command;

// Boards prepare their view with this rectangle and clicks are mapped through it. Both must use
// the same one, or a sketch coordinate would land on another pixel.
constexpr ViewRect kRect{0, 0, 800, 600};

// The wait leaves no rebuild running when a test starts its commands, so what follows acts on a
// settled document.
AppState plate_app() {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  return app;
}

// Valid only while a sketch feature is being edited: the optional and the found feature are
// dereferenced unchecked, and std::get throws on another kind. The reference points into the
// document, so fetch it again after features are added or removed.
const doc::SketchFeature& edited_feature(const AppState& app) {
  return std::get<doc::feature_kind::Sketch>(doc::find_feature(app.document->parts[0], *app.editing_feature)->kind).value;
}

TEST(NewSketch, OnTheChosenBasePlaneRememberedForTheNext) {
  i18n::LanguageScope english(true);
  AppState app = plate_app();
  const std::size_t features = app.document->parts[0].features.size();
  // A feature is selected on purpose: the plane named in the command must decide, whatever the
  // selection is.
  app.selected_feature = app.document->parts[0].features[0].id;
  ASSERT_TRUE(run_app_command(app, ac::NewSketch{doc::BasePlane::XZ}));
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(app.document->parts[0].features.size(), features + 1);
  EXPECT_EQ(app.journal->done.size(), 1u);  // the added feature, before the editor opened
  EXPECT_EQ(edited_feature(app).plane, (doc::SketchPlane{doc::sketch_plane::Base{doc::BasePlane::XZ, 0.0}}));
  // The choice is used up by the command, so it cannot leak into the next sketch.
  EXPECT_FALSE(app.commands.sketch_plane);
  EXPECT_TRUE(sketch_is_empty(app.sketch_editor->sketch));
  EXPECT_EQ(app.sketch_editor->plane_name, "XZ plane");
  // Left empty, it goes with its step.
  close_sketch_edit(app, true);
  // Closing removes the feature and also takes its entry out of the journal, so no undo step is
  // left for a sketch that no longer exists.
  EXPECT_EQ(app.document->parts[0].features.size(), features);
  EXPECT_TRUE(app.journal->done.empty());
  wait_for_rebuild(app);

  // Nothing chosen: the last base plane again.
  ASSERT_TRUE(run_app_command(app, ac::NewSketch{}));
  // The first sketch is already gone from the document, so XZ can only come from what the
  // application remembers, not from an existing feature.
  EXPECT_EQ(edited_feature(app).plane, (doc::SketchPlane{doc::sketch_plane::Base{doc::BasePlane::XZ, 0.0}}));
  close_sketch_edit(app, false);
  wait_for_rebuild(app);
}

TEST(NewSketch, PlanePickingWaitsForTheClickAndEscapeLeavesIt) {
  i18n::LanguageScope english(true);
  AppState app = plate_app();
  // Set so that the check after the command proves the pick clears an earlier selection.
  app.selected_feature = app.document->parts[0].features[0].id;
  ASSERT_TRUE(run_app_command(app, ac::PickSketchPlane{}));
  EXPECT_TRUE(app.commands.plane_pick);
  EXPECT_FALSE(app.selected_feature);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Sketch: click a plane or a planar face (Esc to cancel)");
  EXPECT_EQ(app.status.current->kind, StatusKind::Info);
  // Arming the pick adds no sketch and opens no editor. The mode changes only when the pick is
  // finished.
  EXPECT_EQ(app.edit_mode, EditMode::Part);

  // The window puts the clicked base plane in the choice.
  app.commands.sketch_plane = doc::BasePlane::YZ;
  // Finishing reads the plane from the same field the command set uses for its choice, then opens
  // the sketch on it and drops the pending flag.
  ASSERT_TRUE(finish_plane_pick(app));
  EXPECT_FALSE(app.commands.plane_pick);
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(edited_feature(app).plane, (doc::SketchPlane{doc::sketch_plane::Base{doc::BasePlane::YZ, 0.0}}));
  close_sketch_edit(app, false);
  EXPECT_FALSE(finish_plane_pick(app));  // no pick pending
  wait_for_rebuild(app);
}

// Follows the round trip Form, plane pick, Sketch, Form. The form being edited has to be
// remembered across the sketch, because the sketch takes over the editing state in between.
TEST(NewSketch, AFormSketchReturnsToTheFormWhenFinished) {
  doc::Document d = doc::new_document();
  d.parts[0].features = {doc::Feature{doc::FeatureId{1}, "Forme1", false,
                                      doc::feature_kind::Form{doc::FormFeature{freeform::test::cube(0, 10), 3, doc::BooleanOp::NewBody}},
                                      std::nullopt}};
  // The form was given id 1 by hand, so the counter must move past it. Otherwise the sketch added
  // later would get the same id, and looking up a feature by id would be ambiguous.
  d.parts[0].next_id = 2;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  // The command returns true even here, so the pending flag is what shows that nothing was
  // started.
  ASSERT_TRUE(run_app_command(app, ac::FormSketch{}));  // outside a Form: nothing
  EXPECT_FALSE(app.commands.plane_pick);

  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{1}, true));
  ASSERT_EQ(app.edit_mode, EditMode::Form);
  ASSERT_TRUE(run_app_command(app, ac::FormSketch{}));
  // The Form editor is left as soon as the pick starts, before any plane is known.
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  EXPECT_TRUE(app.commands.plane_pick);
  // No base plane was put in the choice this time, and finishing still opens a sketch.
  ASSERT_TRUE(finish_plane_pick(app));
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  // The circle keeps the sketch from being empty. An empty one would be removed on closing, and
  // the count of two features below would fail.
  sketch::add_circle(app.sketch_editor->sketch, sketch::add_point(app.sketch_editor->sketch, 3, 3), 2);
  // The circle was added straight to the model, past the tools, so the step has to be recorded by
  // hand.
  commit_sketch_step(*app.sketch_editor);
  close_sketch_edit(app, true);
  EXPECT_EQ(app.edit_mode, EditMode::Form);
  EXPECT_EQ(app.editing_feature, doc::FeatureId{1});
  // The request to reopen the form is cleared once it has been served, so closing a later sketch
  // does not jump back to this form.
  EXPECT_FALSE(app.sketch_editor->reopen_after_sketch);
  EXPECT_EQ(app.document->parts[0].features.size(), 2u);
  close_form_edit(app, true);
  wait_for_rebuild(app);
}

// ---- operations on the selection

struct Board {
  SketchEditor e;
  // The editor stands alone here, without an application state or document, so operations run with
  // no rebuild involved. The sketch is moved in: afterwards read it through e.sketch. The indices
  // handed out while building it stay usable.
  explicit Board(sketch::Sketch s) {
    load_sketch(e, std::move(s));
    EXPECT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
    e.show[static_cast<std::size_t>(SketchLayer::Snap)] = false;
  }
  // Takes sketch coordinates and sends them through the real viewport input, so picking under the
  // pointer and the dispatch to the current tool are exercised too. Tests that call an operation
  // directly skip both.
  void click(DVec2 at, bool ctrl = false) {
    const ScreenPoint p = sketch_to_screen(e, at.x, at.y, kRect);
    sketch_viewport_input(e, kRect, p[0], p[1], ctrl);
  }
};

// Makes two new points on each call, so two lines built with it never share an end, even at equal
// coordinates. Tests that need a true corner create the point once and call sketch::add_line
// themselves.
sketch::LineId add_line(sketch::Sketch& s, DVec2 a, DVec2 b) {
  return sketch::add_line(s, sketch::add_point(s, a.x, a.y), sketch::add_point(s, b.x, b.y));
}

TEST(SketchMirror, TheCommandMirrorsAboutASelectedConstructionLineOrArmsTheTool) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto axis = add_line(s, {30, 0}, {30, 40});
  // The construction flag is what makes this line a mirror line rather than one more object to
  // copy.
  s.lines[axis.index].construction = true;
  const auto c1 = sketch::add_circle(s, sketch::add_point(s, 10, 10), 3);
  const auto c2 = sketch::add_circle(s, sketch::add_point(s, 15, 20), 2);
  Board b(std::move(s));
  SketchEditor& e = b.e;
  select_add(e.selection, {SketchItemKind::Circle, c1.index});
  // Selected between the two circles, so the mirror line must be found by what it is and not by
  // its place in the selection.
  select_add(e.selection, {SketchItemKind::Line, axis.index});
  select_add(e.selection, {SketchItemKind::Circle, c2.index});
  const std::size_t steps = e.undo.size();
  EXPECT_TRUE(mirror_selection(e));
  ASSERT_EQ(e.sketch.circles.size(), 4u);
  // Copies are appended after the originals, so index 2 is the copy of the first circle. Its
  // centre at x = 10 reflected about x = 30 gives 2 * 30 - 10 = 50.
  EXPECT_NEAR(e.sketch.points[e.sketch.circles[2].center.index].pos.x, 50, 1e-6);
  EXPECT_TRUE(selection_is_empty(e.selection));
  // Two circles are copied but only one step is recorded, so a single undo takes back the whole
  // mirror.
  EXPECT_EQ(e.undo.size(), steps + 1);

  // Only an axis: the tool waits for the objects.
  select_add(e.selection, {SketchItemKind::Line, e.sketch.axes.second.index});
  EXPECT_FALSE(mirror_selection(e));
  EXPECT_EQ(e.tool, SketchTool::Mirror);
  EXPECT_FALSE(e.options.mirror_line_stage);
  EXPECT_EQ(e.status_text, "Mirror: select the objects, then click the mirror line.");
  EXPECT_EQ(e.status_kind, StatusKind::Info);
  // Objects but no mirror line: the tool waits for the line.
  clear_selection(e.selection);
  select_add(e.selection, {SketchItemKind::Circle, c1.index});
  EXPECT_FALSE(mirror_selection(e));
  // The stage flag tells the two unfinished cases apart: false while objects are still to be
  // picked, true once they are there and only the line is missing.
  EXPECT_TRUE(e.options.mirror_line_stage);
}

TEST(SketchMirror, ClicksPickTheObjectsThenTheLine) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto axis = add_line(s, {30, 0}, {30, 40});
  s.lines[axis.index].construction = true;
  const auto plain = add_line(s, {5, 30}, {20, 35});
  sketch::add_circle(s, sketch::add_point(s, 10, 10), 3);
  sketch::add_circle(s, sketch::add_point(s, 15, 20), 2);
  Board b(std::move(s));
  SketchEditor& e = b.e;
  set_sketch_tool(e, SketchTool::Mirror);
  // Nothing selected, a click on the Y axis: the objects first.
  b.click({0, 25});
  EXPECT_EQ(e.status_text, "Click the objects to copy first");
  EXPECT_EQ(e.status_kind, StatusKind::Warn);
  // Curves are hit on their outline, not at their centre: (13, 10) is on the rim of radius 3
  // around (10, 10), and (17, 20) on the rim of radius 2 around (15, 20).
  b.click({13, 10});      // the first circle
  b.click({17, 20});      // the second
  b.click({12.5, 32.5});  // a plain line joins the objects
  EXPECT_EQ(e.selection.picks.size(), 3u);
  const std::size_t steps = e.undo.size();
  b.click({30, 20});  // the construction line mirrors them
  EXPECT_EQ(e.sketch.circles.size(), 4u);
  // Two axes, the mirror line and the plain line make four. The plain line's copy is the fifth,
  // and the mirror line itself is not copied.
  EXPECT_EQ(e.sketch.lines.size(), 5u);
  EXPECT_EQ(e.undo.size(), steps + 1);
  EXPECT_TRUE(selection_is_empty(e.selection));
  (void)plain;
}

TEST(SketchPatternAndScale, CircularPatternNeedsObjectsAndScaleFollowsThePointer) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto center = sketch::add_point(s, 40, 40);
  const auto line = add_line(s, {0, 0}, {10, 0});
  const auto circle = sketch::add_circle(s, sketch::add_point(s, 60, 40), 2);
  Board b(std::move(s));
  SketchEditor& e = b.e;
  set_sketch_tool(e, SketchTool::CircularPattern);
  // The only selected item is the very point clicked as centre, which does not count as an object
  // to repeat.
  select_add(e.selection, {SketchItemKind::Point, center.index});
  circular_pattern_click(e, SketchItem{SketchItemKind::Point, center.index}, {40, 40});
  EXPECT_EQ(e.status_text, "Select the objects first");
  select_add(e.selection, {SketchItemKind::Circle, circle.index});
  // The count includes the original: 4 means three new circles, hence four in total and not five.
  e.options.circular_count = 4;
  circular_pattern_click(e, SketchItem{SketchItemKind::Point, center.index}, {40, 40});
  EXPECT_EQ(e.sketch.circles.size(), 4u);
  EXPECT_TRUE(selection_is_empty(e.selection));

  // Scale: the line from the origin, base on the origin, then 25 along: 2.5; on the base: 0.01.
  select_add(e.selection, {SketchItemKind::Line, line.index});
  // The factor is the pointer's distance from the base over the reach of the selection from it: 25
  // / 10 = 2.5.
  EXPECT_DOUBLE_EQ(scale_factor_from(e, {0, 0}, {25, 0}), 2.5);
  // The plain ratio would be 0 / 10 = 0, which would collapse the curves to a point, so the result
  // is held at a small positive value.
  EXPECT_DOUBLE_EQ(scale_factor_from(e, {0, 0}, {0, 0}), 0.01);
  clear_selection(e.selection);
  set_sketch_tool(e, SketchTool::Scale);
  scale_click(e, std::nullopt, {30, 30}, false);
  EXPECT_EQ(e.status_text, "Click the curves to scale (double-click: the whole path)");
  scale_click(e, SketchItem{SketchItemKind::Line, line.index}, {5, 0}, false);
  EXPECT_TRUE(is_selected(e.selection, {SketchItemKind::Line, line.index}));
  // With a curve selected, a click on nothing no longer asks for curves but sets the base point.
  // The next such click fixes the factor and applies it, so the meaning of a click depends on the
  // selection and on scale_base.
  scale_click(e, std::nullopt, {0, 0}, false);
  ASSERT_TRUE(e.options.scale_base);
  scale_click(e, std::nullopt, {25, 0}, false);
  // Clearing the base ends the operation; left set, the next click would scale again.
  EXPECT_FALSE(e.options.scale_base);
  EXPECT_DOUBLE_EQ(e.options.scale_factor, 2.5);
  EXPECT_NEAR(e.sketch.points[e.sketch.lines[line.index].b.index].pos.x, 25, 1e-6);
  // A circle alone about its own centre: the factor stays.
  select_add(e.selection, {SketchItemKind::Circle, circle.index});
  // Set to a value other than the 2.5 left by the last scaling, so the check can tell that the
  // current option is returned.
  e.options.scale_factor = 3.0;
  // The centre lies on the base, so its distance is zero and gives nothing to divide by. The
  // radius is not used instead: 30 / 2 would give 15.
  EXPECT_DOUBLE_EQ(scale_factor_from(e, {60, 40}, {90, 40}), 3.0);
}

TEST(SketchOperations, MoveCopyRotatesArcsAndOffsetOrChamferMisfitsChangeNothing) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto arc = sketch::add_three_point_arc(s, {10, 0}, {-10, 0}, {0, 10});
  ASSERT_TRUE(arc);
  Board b(std::move(s));
  SketchEditor& e = b.e;
  // Read before the move as the reference for the copy, which is appended at index 1.
  const double start = e.sketch.arcs[arc->index].start;
  select_add(e.selection, {SketchItemKind::Arc, arc->index});
  e.options.move_copy = true;
  // The option is in degrees while arc angles are in radians, so 90 must turn up as pi / 2 in the
  // copy's start.
  e.options.move_rotation = 90;
  apply_move(e);
  ASSERT_EQ(e.sketch.arcs.size(), 2u);
  EXPECT_NEAR(e.sketch.arcs[1].start, start + std::numbers::pi / 2, 1e-9);
  // The rotation goes back to zero while the selection stays, so applying again does not turn the
  // items a second time by accident.
  EXPECT_EQ(e.options.move_rotation, 0.0);
  EXPECT_FALSE(selection_is_empty(e.selection));  // the next move applies to the same items

  // A branching selection has no offset.
  sketch::Sketch t = sketch::empty_sketch();
  // Three lines share this one point, so they cannot be ordered into a single chain with a left
  // and a right side.
  const auto hub = sketch::add_point(t, 0, 0);
  for (DVec2 end : {DVec2{10, 0}, DVec2{0, 10}, DVec2{-10, 0}})
    sketch::add_line(t, hub, sketch::add_point(t, end.x, end.y));
  Board branch(std::move(t));
  for (std::uint64_t l = 2; l < 5; ++l) select_add(branch.e.selection, {SketchItemKind::Line, l});
  // A full copy is compared afterwards, so even a point or constraint left behind by a refused
  // operation would be noticed.
  const sketch::Sketch before = branch.e.sketch;
  apply_offset(branch.e);
  EXPECT_EQ(branch.e.status_text, "Offset impossible: broken chain or negative radius");
  EXPECT_EQ(branch.e.sketch, before);
  EXPECT_FALSE(selection_is_empty(branch.e.selection));

  // Distance and angle between a line and an arc is refused.
  sketch::Sketch u = sketch::empty_sketch();
  // The third argument is the point the arc passes through: 7.0710678 is 10 / sqrt(2), halfway
  // round the quarter circle from (10, 0) to (0, 10).
  const auto a3 = sketch::add_three_point_arc(u, {10, 0}, {0, 10}, {7.0710678, 7.0710678});
  ASSERT_TRUE(a3);
  // The line is attached to the arc's own start point. That shared point is what selected_corner
  // reports for the two curves.
  const auto end = *sketch::arc_end_point(u, *a3, sketch::ArcEnd::Start);
  const auto leg = sketch::add_line(u, end, sketch::add_point(u, 20, 0));
  Board corner(std::move(u));
  select_add(corner.e.selection, {SketchItemKind::Arc, a3->index});
  select_add(corner.e.selection, {SketchItemKind::Line, leg.index});
  ASSERT_EQ(selected_corner(corner.e), end);
  corner.e.options.chamfer_mode = ChamferMode::DistanceAngle;
  const sketch::Sketch kept = corner.e.sketch;
  apply_chamfer(corner.e);
  EXPECT_EQ(corner.e.status_text, "Distance and angle: only between two lines");
  EXPECT_EQ(corner.e.sketch, kept);
}

// With a corner already selected, choosing the tool applies it at once, with no click. Options
// therefore have to be set before set_sketch_tool is called.
TEST(SketchOperations, ChoosingFilletOrChamferTreatsTheSelectedCorner) {
  i18n::LanguageScope english(true);
  // Builds a fresh right-angled corner for each block. The legs are 30 long and share one point,
  // and they have indices 2 and 3 after the axes.
  const auto corner_sketch = [] {
    sketch::Sketch s = sketch::empty_sketch();
    const auto c = sketch::add_point(s, 20, 20);
    sketch::add_line(s, c, sketch::add_point(s, 50, 20));
    sketch::add_line(s, c, sketch::add_point(s, 20, 50));
    return s;
  };
  {
    Board b(corner_sketch());
    select_add(b.e.selection, {SketchItemKind::Line, 2});
    select_add(b.e.selection, {SketchItemKind::Line, 3});
    set_sketch_tool(b.e, SketchTool::Fillet);
    EXPECT_EQ(b.e.sketch.arcs.size(), 1u);
    EXPECT_TRUE(selection_is_empty(b.e.selection));
  }
  {
    Board b(corner_sketch());
    // The corner can also be given by its point alone; the two lines are then found from it.
    select_add(b.e.selection, {SketchItemKind::Point, b.e.sketch.lines[2].a.index});
    set_sketch_tool(b.e, SketchTool::Chamfer);
    // Two axes, two legs and the new cut.
    EXPECT_EQ(b.e.sketch.lines.size(), 5u);
  }
  {
    // Too large for the lines: the message, the selection kept, nothing recorded.
    Board b(corner_sketch());
    // At a right angle a fillet of radius 100 would start 100 along each leg, and the legs are
    // only 30 long.
    b.e.options.corner_size = 100;
    select_add(b.e.selection, {SketchItemKind::Line, 2});
    select_add(b.e.selection, {SketchItemKind::Line, 3});
    const std::size_t steps = b.e.undo.size();
    set_sketch_tool(b.e, SketchTool::Fillet);
    EXPECT_EQ(b.e.status_text, "Value too large for the line lengths");
    EXPECT_FALSE(selection_is_empty(b.e.selection));
    EXPECT_EQ(b.e.undo.size(), steps);
  }
  {
    // Nothing selected: only the tool and its status change.
    Board b(corner_sketch());
    // Compared whole, since without a corner the choice of tool must not touch the geometry.
    const sketch::Sketch before = b.e.sketch;
    set_sketch_tool(b.e, SketchTool::Fillet);
    EXPECT_EQ(b.e.sketch, before);
    EXPECT_TRUE(b.e.status_text.starts_with("Fillet : "));
  }
}

// A rectangle drawn from the sketch origin reuses the origin point, where the two axes start too: the
// corner there is still one of two lines, in every mode.
TEST(SketchOperations, ChamferAtTheOriginLeavesTheAxesOut) {
  i18n::LanguageScope english(true);
  for (const ChamferMode mode : {ChamferMode::Equal, ChamferMode::TwoDistances, ChamferMode::DistanceAngle}) {
    sketch::Sketch s = sketch::empty_sketch();
    // Starting from s.origin makes four lines meet at that point: the two axes and the two legs.
    // Only the legs may count as the corner.
    sketch::add_line(s, s.origin, sketch::add_point(s, 30, 0));
    sketch::add_line(s, s.origin, sketch::add_point(s, 0, 20));
    Board b(std::move(s));
    b.e.options.chamfer_mode = mode;
    b.e.options.corner_size = 4;
    // All the values are set in every round, but each mode reads its own: 4 and 4 for Equal, 4 and
    // 6 for TwoDistances, and for DistanceAngle 4 with 4 * tan(45°) = 4.
    b.e.options.chamfer_distance2 = 6;
    b.e.options.chamfer_angle = 45;
    select_add(b.e.selection, {SketchItemKind::Point, b.e.sketch.origin.index});
    apply_chamfer(b.e);
    EXPECT_NE(b.e.status_text, "Distance and angle: only between two lines") << static_cast<int>(mode);
    ASSERT_EQ(b.e.sketch.lines.size(), 5u) << static_cast<int>(mode);
    const sketch::Line& cut = b.e.sketch.lines[4];
    const sketch::DVec2 p = b.e.sketch.points[cut.a.index].pos, q = b.e.sketch.points[cut.b.index].pos;
    // 45 degrees at a right corner cuts both legs at the same distance.
    const double near = std::min(std::hypot(p.x, p.y), std::hypot(q.x, q.y));
    // The corner is at (0, 0), so each length is the distance cut off a leg. Sorting them into
    // near and far avoids relying on which end of the cut lies on which leg.
    const double far = std::max(std::hypot(p.x, p.y), std::hypot(q.x, q.y));
    EXPECT_NEAR(near, 4, 1e-6) << static_cast<int>(mode);
    EXPECT_NEAR(far, mode == ChamferMode::TwoDistances ? 6 : 4, 1e-6) << static_cast<int>(mode);
  }
}

// The corner tools take each curve where it was last clicked, else at its reference point (a line's
// middle, a round's centre, an ellipse's major point, a spline's first control point), and put an
// unclicked round where it comes nearest the other curve's point.
TEST(SketchOperations, CornerToolsTakeACurveWhereItWasClickedOrNearestTheOther) {
  using sketch::DVec2;
  sketch::Sketch s = sketch::empty_sketch();
  const auto line = sketch::add_line(s, sketch::add_point(s, 10, 10), sketch::add_point(s, 20, 16));
  const auto circle = sketch::add_circle(s, sketch::add_point(s, 40, 0), 10);
  // The arc covers only the angles from 0 to 1 radian. The case below aims straight up from its
  // centre, at about 1.57, outside that span, and still expects (5, -7): the projection uses the
  // whole circle.
  const auto [arc, start, end] = sketch::add_arc(s, sketch::add_point(s, 5, -9), 2, 0, 1);
  (void)start, (void)end;
  const auto ellipse = sketch::add_center_ellipse(s, {0, 30}, {8, 30}, {0, 34});
  ASSERT_TRUE(ellipse);
  const auto spline = sketch::add_spline(s, {sketch::add_point(s, 60, 0), sketch::add_point(s, 63, 4), sketch::add_point(s, 66, 0)});
  Board b(std::move(s));
  using K = SketchItemKind;
  struct Case {
    const char* name;
    SketchItem item;
    // pick is the reference point expected while no click is recorded, toward is the point the
    // curve is projected towards, and onto is the expected result. For the line and the spline
    // onto equals pick, as they are not round.
    DVec2 pick, toward, onto;
  };
  const Case cases[] = {
      {"line: its middle, kept", {K::Line, line.index}, {15, 13}, {0, 0}, {15, 13}},
      {"circle: its centre, then its rim toward the point", {K::Circle, circle.index}, {40, 0}, {0, 0}, {30, 0}},
      {"arc: its centre, its whole circle's rim", {K::Arc, arc.index}, {5, -9}, {5, 0}, {5, -7}},
      {"ellipse: its major point, its rim", {K::Ellipse, ellipse->index}, {8, 30}, {0, 50}, {0, 34}},
      {"spline: its first point, kept", {K::Spline, spline.index}, {60, 0}, {0, 0}, {60, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DVec2 pick = item_pick_point(b.e, c.item);
    EXPECT_NEAR(pick.x, c.pick.x, 1e-9);
    EXPECT_NEAR(pick.y, c.pick.y, 1e-9);
    const DVec2 onto = project_on_round_curve(b.e, c.item, c.toward, pick);
    EXPECT_NEAR(onto.x, c.onto.x, 1e-6);
    EXPECT_NEAR(onto.y, c.onto.y, 1e-6);
  }
  // The centre itself stays the centre; a clicked curve is taken at its click.
  const DVec2 centre = project_on_round_curve(b.e, {K::Circle, circle.index}, {40, 0}, {});
  EXPECT_EQ(centre, (DVec2{40, 0}));
  record_selection_click(b.e, {K::Circle, circle.index}, {47, 7});
  // The click is about 9.9 from the centre of a circle of radius 10. It comes back exactly as
  // recorded, not moved onto the rim.
  EXPECT_EQ(item_pick_point(b.e, {K::Circle, circle.index}), (DVec2{47, 7}));
}

// A fillet touching both circles from outside needs (10 + r) * 2 to reach the 40 between the
// centres, so r must be at least 10. Growing 5 by 1.25 gives 9.77 after three steps, still too
// small, and 12.2 after four.
TEST(SketchOperations, TwoCirclesTakeTheNearestRadiusThatJoinsThem) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_circle(s, sketch::add_point(s, 0, 0), 10);
  sketch::add_circle(s, sketch::add_point(s, 40, 0), 10);
  Board b(std::move(s));
  // The circles are 20 apart: a radius of 5 cannot join them from outside, 1.25^k times it can.
  b.e.options.corner_size = 5;
  // Recording the clicks is enough for the tool to find both circles; select_add is not called.
  // Circles are numbered apart from lines, and a new sketch has none, so these are 0 and 1.
  record_selection_click(b.e, {SketchItemKind::Circle, 0}, {7, 7});
  record_selection_click(b.e, {SketchItemKind::Circle, 1}, {33, 7});
  set_sketch_tool(b.e, SketchTool::Fillet);
  ASSERT_EQ(b.e.sketch.arcs.size(), 1u);
  EXPECT_TRUE(b.e.status_text.starts_with("Radius set to ")) << b.e.status_text;
  // The fillet is made, but with a radius other than the one asked for, so the message is a
  // warning that names the change.
  EXPECT_EQ(b.e.status_kind, StatusKind::Warn);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(NewSketch, ParameterNamesAreTheDocumentsAndThePartsSortedOnce) {
  AppState app = plate_app();
  app.document->parameters = {{"width", "5", doc::Unit::Length}, {"b", "1", doc::Unit::Length}};
  // "width" is in both lists with different values; only names are merged, so it comes out once.
  // The entries are given out of order to show the sorting.
  app.document->parts[0].parameters = {{"a", "2", doc::Unit::Length}, {"width", "3", doc::Unit::Length}};
  EXPECT_EQ(parameter_names(app), (std::vector<std::string>{"a", "b", "width"}));
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(SketchToolOptions, RangesButtonsAndHints) {
  i18n::LanguageScope english(true);
  SketchToolOptions o = sketch_tool_options_default();
  o.conic_rho = 1.5;
  o.circular_angle = 0;
  o.scale_factor = 0;
  // NaN compares false with both limits, so an ordinary clamp would let it through. It has to be
  // caught separately to end up as a usable size.
  o.corner_size = std::nan("");
  // The count is unsigned and would allow zero, but a grid needs at least one column.
  o.grid_count_x = 0;
  clamp_tool_options(o);
  EXPECT_EQ(o.conic_rho, 0.99);
  EXPECT_EQ(o.circular_angle, 1.0);
  EXPECT_EQ(o.scale_factor, 0.001);
  EXPECT_EQ(o.corner_size, 0.01);
  EXPECT_EQ(o.grid_count_x, 1u);
  o.circular_angle = 400;
  clamp_tool_options(o);
  EXPECT_EQ(o.circular_angle, 360.0);

  sketch::Sketch s = sketch::empty_sketch();
  const auto c = sketch::add_point(s, 20, 20);
  for (DVec2 end : {DVec2{50, 20}, DVec2{20, 50}, DVec2{0, 0}}) sketch::add_line(s, c, sketch::add_point(s, end.x, end.y));
  Board b(std::move(s));
  // With nothing selected no operation can be applied, so the whole set of buttons equals its
  // default.
  EXPECT_EQ(tool_option_buttons(b.e), ToolOptionButtons{});
  EXPECT_EQ(mirror_options_hint(b.e), "Click the objects to copy in the view.");
  // Three lines meet at the point: no fillet corner there.
  select_add(b.e.selection, {SketchItemKind::Point, c.index});
  // A fillet needs exactly one pair of lines at the point. Moving only needs something selected,
  // so its button is available for the same selection.
  EXPECT_FALSE(tool_option_buttons(b.e).fillet);
  EXPECT_TRUE(tool_option_buttons(b.e).move);
  EXPECT_FALSE(tool_option_buttons(b.e).apply_scale);
  // Applying a scale needs both a selection and a base point; the selection was already there in
  // the check before.
  b.e.options.scale_base = DVec2{0, 0};
  EXPECT_TRUE(tool_option_buttons(b.e).apply_scale);
  EXPECT_EQ(scale_options_hint(b.e), "Base point set: the factor follows the pointer, a click applies it.");
  select_add(b.e.selection, {SketchItemKind::Line, 2});
  select_add(b.e.selection, {SketchItemKind::Line, 3});
  // The point selected earlier counts along with the two lines.
  EXPECT_EQ(mirror_options_hint(b.e), "Objects chosen: 3");
}

}  // namespace
}  // namespace vx::app
