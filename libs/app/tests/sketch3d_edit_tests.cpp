/*
 * Drives the 3D sketch editor through the calls its view and commands use and checks the resulting
 * sketch, selection, status text and undo stack. Most tests act on a bare Sketch3dEditState:
 * clicks pass through sketch3d_tool_click, tools change through set_sketch3d_tool, and geometry is
 * often placed directly with the doc functions, which leaves the undo stack empty. The others open
 * a sketch inside an AppState with run_app_command, so that the document's journal, the command
 * bar and the ribbon take part. Points, curves and relations are named by index, so the expected
 * numbers depend on the order of creation. Texts are compared under a LanguageScope, where true
 * selects English and false French.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/commands/run_command.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/edit/open_edit.hpp"
#include "app/frame/command_bar.hpp"
#include "app/ribbon/ribbon.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_measures.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace c3 = doc::constraint3d;
namespace ac = app_command;
using doc::Vec3;

// A click on bare space: no element is hit, just a position on the work plane. A default-built
// click has neither hit nor position, and the tests use it for a click that lands on nothing.
Sketch3dClick at(Vec3 p) { return {std::nullopt, p, false}; }
// A click that hits an element. The index counts within the list that goes with the kind: sketch
// points, curves, or the edit's point_targets. The last 0 of the hit is the axis slot, which only
// the guide test sets to something else.
Sketch3dClick on(SketchHitKind kind, std::size_t index, Vec3 position = {}) {
  return {SketchHit{kind, index, position, 0}, std::nullopt, false};
}

Sketch3dEditState with_tool(Tool3 tool) {
  Sketch3dEditState s;
  s.tool = tool;
  return s;
}

// Two lines (0,0,0)-(10,0,0) and (10,0,0)-(15,10,5), drawn with the Line tool.
Sketch3dEditState two_lines() {
  Sketch3dEditState s = with_tool(Tool3::Line);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{15, 10, 5}}) sketch3d_tool_click(s, at(p));
  return s;
}

// Cosine of the angle between two lines: 0 when perpendicular, 1 or -1 when parallel. Both
// directions are divided by their length, so neither line may have zero length.
double dot_of_lines(const Sketch3dEditState& s, std::size_t a, std::size_t b) {
  auto dir = [&](std::size_t i) {
    const auto& c = s.sketch.curves[i];
    const Vec3 p = s.sketch.points[c.points[0]].position, q = s.sketch.points[c.points[1]].position;
    const Vec3 d{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return Vec3{d[0] / l, d[1] / l, d[2] / l};
  };
  const Vec3 u = dir(a), v = dir(b);
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

TEST(Sketch3dUndo, StacksAndTheResetRule) {
  Sketch3dEditState s = two_lines();
  s.selection = {{SketchSelKind::Curve, 1}};
  // Nothing to redo: nothing changes, not even the selection or the chain.
  const Sketch3dEditState before = s;
  EXPECT_FALSE(sketch3d_redo(s));
  EXPECT_EQ(s, before);

  ASSERT_EQ(s.undo.size(), 1u);  // one chain, one snapshot
  // The single snapshot dates from before the first click, so one undo empties the sketch and also
  // drops the chain and selection, whose indices would point at nothing.
  ASSERT_TRUE(sketch3d_undo(s));
  EXPECT_TRUE(s.sketch.points.empty());
  EXPECT_TRUE(s.chain.empty());
  EXPECT_TRUE(s.selection.empty());
  EXPECT_FALSE(sketch3d_undo(s));
  ASSERT_TRUE(sketch3d_redo(s));
  EXPECT_EQ(s.sketch.curves.size(), 2u);

  // A new edit after an undo: the undone state cannot come back.
  ASSERT_TRUE(sketch3d_undo(s));
  // One click is enough to clear the redo stack, even though the Line tool has added no curve yet.
  sketch3d_tool_click(s, at({1, 2, 0}));
  EXPECT_TRUE(s.redo.empty());
  EXPECT_FALSE(sketch3d_redo(s));
}

TEST(Sketch3dLineTool, ChainsClosesAndEnds) {
  {  // Each click after the first adds a segment from the last point; the chain goes on.
    Sketch3dEditState s = two_lines();
    ASSERT_EQ(s.sketch.curves.size(), 2u);
    EXPECT_EQ(s.sketch.curves[1].points, (std::vector<doc::Index>{1, 2}));
    EXPECT_EQ(s.chain, (std::vector<std::size_t>{0, 1, 2}));
    // The last point again: the chain ends without a zero-length segment.
    sketch3d_tool_click(s, on(SketchHitKind::SketchPoint, 2));
    EXPECT_EQ(s.sketch.curves.size(), 2u);
    EXPECT_TRUE(s.chain.empty());
  }
  {  // The first point again closes the polyline.
    Sketch3dEditState s = two_lines();
    // Closing reuses point 0 instead of adding a fourth point on top of it, so the third curve
    // runs from 2 to 0 and three points remain.
    sketch3d_tool_click(s, on(SketchHitKind::SketchPoint, 0));
    ASSERT_EQ(s.sketch.curves.size(), 3u);
    EXPECT_EQ(s.sketch.curves[2].points, (std::vector<doc::Index>{2, 0}));
    EXPECT_TRUE(s.chain.empty());
    EXPECT_EQ(s.sketch.points.size(), 3u);
  }
  {  // A click off the work plane gives no point and leaves no undo step.
    Sketch3dEditState s = with_tool(Tool3::Line);
    sketch3d_tool_click(s, {});
    EXPECT_TRUE(s.undo.empty());
    EXPECT_TRUE(s.chain.empty());
  }
  {  // A chain that added no curve takes its point back when another tool is chosen.
    Sketch3dEditState s = with_tool(Tool3::Line);
    // The first click already stores a point and a snapshot, so leaving the tool now has to remove
    // both, or an orphan point and an empty undo step would stay.
    sketch3d_tool_click(s, at({1, 1, 0}));
    ASSERT_EQ(s.sketch.points.size(), 1u);
    set_sketch3d_tool(s, Tool3::Select, "hint");
    EXPECT_TRUE(s.sketch.points.empty());
    EXPECT_TRUE(s.undo.empty());
    EXPECT_EQ(s.status, "hint");
  }
  {  // Along an axis guide the segment is tied to that axis.
    Sketch3dEditState s = with_tool(Tool3::Line);
    sketch3d_tool_click(s, at({0, 0, 0}));
    // The final 2 names the Z axis, along which (0, 0, 7) lies from the first point. It comes back
    // as the second number of AlongAxis, after the index of the new line.
    Sketch3dClick guide{SketchHit{SketchHitKind::GuidePoint, 0, {0, 0, 7}, 2}, std::nullopt, false};
    sketch3d_tool_click(s, guide);
    ASSERT_EQ(s.sketch.relations.size(), 1u);
    EXPECT_EQ(s.sketch.relations[0].constraint, doc::Constraint3d(c3::AlongAxis{0, 2}));
  }
}

TEST(Sketch3dClicks, PointsArcsSplinesAndSnaps) {
  {  // The Point tool on an existing point changes nothing and leaves no undo step.
    Sketch3dEditState s = with_tool(Tool3::Point);
    sketch3d_tool_click(s, at({1, 0, 0}));
    ASSERT_EQ(s.undo.size(), 1u);
    // The Point tool selects the point it has just made.
    EXPECT_EQ(s.selection, (std::vector<SketchSel>{{SketchSelKind::Point, 0}}));
    sketch3d_tool_click(s, on(SketchHitKind::SketchPoint, 0));
    EXPECT_EQ(s.undo.size(), 1u);
    EXPECT_EQ(s.sketch.points.size(), 1u);
  }
  {  // Arc: start, end, then a point on it; collinear points are refused and the third retried.
    i18n::LanguageScope english(true);
    Sketch3dEditState s = with_tool(Tool3::Arc);
    // (5, 0, 0) lies on the segment between the first two points, so no arc passes through the
    // three.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{5, 0, 0}}) sketch3d_tool_click(s, at(p));
    EXPECT_TRUE(s.sketch.curves.empty());
    EXPECT_EQ(s.status, "The three points are collinear");
    EXPECT_EQ(s.status_kind, StatusKind::Warn);
    // Start and end stay in the chain after the refusal, so the user repeats just the third click.
    EXPECT_EQ(s.chain.size(), 2u);
    sketch3d_tool_click(s, at({5, 5, 0}));
    ASSERT_EQ(s.sketch.curves.size(), 1u);
    EXPECT_EQ(s.sketch.curves[0].kind, doc::Curve3dKind::Arc);
    // Stored as start, point on the arc, end, although the end was clicked second. Index 3 shows
    // that the refused point still holds index 2.
    EXPECT_EQ(s.sketch.curves[0].points, (std::vector<doc::Index>{0, 3, 1}));
    EXPECT_TRUE(s.chain.empty());
  }
  {  // A spline is added when its chain ends, through the points in click order.
    Sketch3dEditState s = with_tool(Tool3::Spline);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, 1, 0}, Vec3{6, 0, 2}}) sketch3d_tool_click(s, at(p));
    // The tool can't know which click is the last, so the curve doesn't exist until the chain
    // ends, here through the change of tool.
    EXPECT_TRUE(s.sketch.curves.empty());
    set_sketch3d_tool(s, Tool3::Line, "");
    ASSERT_EQ(s.sketch.curves.size(), 1u);
    EXPECT_EQ(s.sketch.curves[0].kind, doc::Curve3dKind::Spline);
    EXPECT_EQ(s.sketch.curves[0].points, (std::vector<doc::Index>{0, 1, 2}));
  }
  {  // A model target is reused by a second click; a point on a line is tied to it.
    Sketch3dEditState s = two_lines();
    // TargetPoint hits index into this list, and a point made from one takes over its reference as
    // an anchor.
    s.point_targets = {{"Origin", doc::point_ref::Origin{}, {0, 0, 0}}};
    set_sketch3d_tool(s, Tool3::Point, "");
    sketch3d_tool_click(s, on(SketchHitKind::TargetPoint, 0));
    sketch3d_tool_click(s, on(SketchHitKind::TargetPoint, 0));
    // Three points from the lines plus one for both target clicks: the second finds the anchored
    // point already there.
    ASSERT_EQ(s.sketch.points.size(), 4u);
    EXPECT_EQ(s.sketch.points[3].anchor, doc::PointRef(doc::point_ref::Origin{}));
    sketch3d_tool_click(s, on(SketchHitKind::CurvePoint, 0, {4, 0, 0}));
    sketch3d_tool_click(s, on(SketchHitKind::LineMidpoint, 1, {10, 5, 2.5}));
    ASSERT_EQ(s.sketch.relations.size(), 2u);
    // The two clicks make points 4 and 5. Each relation names the new point first, then the curve
    // it is tied to.
    EXPECT_EQ(s.sketch.relations[0].constraint, doc::Constraint3d(c3::PointOnCurve{4, 0}));
    EXPECT_EQ(s.sketch.relations[1].constraint, doc::Constraint3d(c3::Midpoint{5, 1}));
  }
}

TEST(Sketch3dSelection, SelectAndMeasureClicks) {
  Sketch3dEditState s = two_lines();
  set_sketch3d_tool(s, Tool3::Select, "");
  sketch3d_tool_click(s, on(SketchHitKind::SketchCurve, 0));
  Sketch3dClick ctrl = on(SketchHitKind::SketchCurve, 1);
  // With ctrl the click adds to the selection; without it the click would replace the first line.
  ctrl.ctrl = true;
  sketch3d_tool_click(s, ctrl);
  EXPECT_EQ(s.selection, (std::vector<SketchSel>{{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}}));
  sketch3d_tool_click(s, ctrl);  // ctrl on a selected item takes it out
  EXPECT_EQ(s.selection, (std::vector<SketchSel>{{SketchSelKind::Curve, 0}}));
  sketch3d_tool_click(s, {});
  EXPECT_TRUE(s.selection.empty());

  set_sketch3d_tool(s, Tool3::Measure, "");
  for (std::size_t p : {0u, 1u, 2u}) sketch3d_tool_click(s, on(SketchHitKind::SketchPoint, p));
  // Two points make a complete measure, so the third click starts a new one with itself as the
  // first pick.
  EXPECT_EQ(s.selection, (std::vector<SketchSel>{{SketchSelKind::Point, 2}}));
}

TEST(Sketch3dRelations, GeoCommandsSolveAndReport) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = two_lines();
  finish_chain(s);
  // Counted after the chain is finished, so that later differences come from the relation commands
  // alone.
  const std::size_t steps = s.undo.size();
  // The wrong selection: its hint, and no undo step.
  s.selection = {{SketchSelKind::Curve, 0}};
  apply_geo_relation(s, RelationKind::Perpendicular);
  EXPECT_EQ(s.status, "Two lines");
  EXPECT_EQ(s.status_kind, StatusKind::Warn);
  EXPECT_EQ(s.undo.size(), steps);

  s.selection = {{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}};
  // Guards against a start that is already square: the directions (1, 0, 0) and (5, 10, 5) / √150
  // give about 0.41.
  EXPECT_GT(std::abs(dot_of_lines(s, 0, 1)), 1e-3);
  apply_geo_relation(s, RelationKind::Parallel);
  EXPECT_EQ(s.status, "Parallel");
  // The absolute value accepts lines pointing opposite ways, which are parallel too.
  EXPECT_NEAR(std::abs(dot_of_lines(s, 0, 1)), 1.0, 1e-6);
  // The parallel relation must go before the perpendicular one is tried, as the two contradict
  // each other. Undo also clears the selection, so it is set again.
  ASSERT_TRUE(sketch3d_undo(s));
  s.selection = {{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}};
  apply_geo_relation(s, RelationKind::Perpendicular);
  apply_geo_relation(s, RelationKind::Perpendicular);  // the same relation is not added twice
  ASSERT_EQ(s.sketch.relations.size(), 1u);
  EXPECT_EQ(s.sketch.relations[0].constraint, doc::Constraint3d(c3::Perpendicular{0, 1}));
  EXPECT_NEAR(dot_of_lines(s, 0, 1), 0.0, 1e-6);
  EXPECT_EQ(s.status, "Perpendicular");
  EXPECT_EQ(s.status_kind, StatusKind::Neutral);

  // Fix toggles: every selected point fixed, then freed again.
  s.selection = {{SketchSelKind::Point, 0}, {SketchSelKind::Point, 2}};
  apply_geo_relation(s, RelationKind::Fix);
  // The perpendicular relation plus one Fixed for each of the two points; the second call takes
  // both Fixed away and leaves 1.
  EXPECT_EQ(s.sketch.relations.size(), 3u);
  apply_geo_relation(s, RelationKind::Fix);
  EXPECT_EQ(s.sketch.relations.size(), 1u);
}

// Fix and Unfix take every point of a selected curve with the points picked alone, each once; a point
// anchored to the model is left as it is.
TEST(Sketch3dRelations, FixAndUnfixTakeTheSelectedCurvesPoints) {
  Sketch3dEditState s = two_lines();
  finish_chain(s);
  ASSERT_EQ(s.sketch.curves.size(), 2u);
  // Lists the points that carry a Fixed relation, in relation order, so the expected vectors also
  // depend on the order in which they were fixed.
  const auto fixed = [&] {
    std::vector<std::size_t> out;
    for (const doc::Relation3d& r : s.sketch.relations)
      if (const auto* f = std::get_if<c3::Fixed>(&r.constraint)) out.push_back(f->point);
    return out;
  };
  s.selection = {{SketchSelKind::Curve, 0}};
  fix_points(s, true);
  EXPECT_EQ(fixed(), (std::vector<std::size_t>{0, 1})) << "the first line's two ends";
  const std::size_t steps = s.undo.size();
  s.selection = {{SketchSelKind::Point, 1}, {SketchSelKind::Curve, 1}};
  fix_points(s, false);
  EXPECT_EQ(fixed(), (std::vector<std::size_t>{0}));
  EXPECT_EQ(s.undo.size(), steps + 1) << "one snapshot for the shared point and the line";
  // Anchored directly in the sketch, without a command, so this line leaves no undo step.
  s.sketch.points[2].anchor = doc::point_ref::Origin{};
  s.selection = {{SketchSelKind::Curve, 1}};
  fix_points(s, true);
  EXPECT_EQ(fixed(), (std::vector<std::size_t>{0, 1})) << "the anchored end stays as it is";
}

TEST(Sketch3dRelations, ConflictTexts) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    bool fixed_by_relation;
    const char* text;
  };
  // Both cases ask two points 10 apart to be 25 apart. With each point held by a Fixed relation
  // nothing can move and the text names the cause; with both free the solver spreads them and
  // stays silent.
  for (const Case& c : {Case{"fixed points", true, "Conflict: the dimension only involves points attached to the model "
                                                   "or fixed (filled); detach one so it can move"},
                        Case{"free points", false, nullptr}}) {
    SCOPED_TRACE(c.name);
    Sketch3dEditState s;
    doc::add_point3d(s.sketch, {0, 0, 0});
    doc::add_point3d(s.sketch, {10, 0, 0});
    if (c.fixed_by_relation) {
      doc::add_relation3d(s.sketch, c3::Fixed{0, {0, 0, 0}});
      doc::add_relation3d(s.sketch, c3::Fixed{1, {10, 0, 0}});
    }
    doc::add_relation3d(s.sketch, c3::Distance{0, 1, 25.0});
    solve_and_report(s);
    // The report is set whether or not the solve succeeds.
    ASSERT_TRUE(s.solve_report);
    if (c.text) {
      EXPECT_EQ(s.status, c.text);
      EXPECT_EQ(s.status_kind, StatusKind::Critical);
    } else {
      EXPECT_TRUE(s.status.empty());
      const Vec3 b = s.sketch.points[1].position, a = s.sketch.points[0].position;
      EXPECT_NEAR(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 25.0, 1e-6);
    }
  }
}

TEST(Sketch3dRelations, ADraggedPointIsHeldUnlessHoldingItConflicts) {
  // Point 1 is fixed and 10 from point 0; point 0 is dragged to (0, 20, 0).
  const auto dragged = [] {
    Sketch3dEditState s;
    doc::add_point3d(s.sketch, {0, 20, 0});
    doc::add_point3d(s.sketch, {10, 0, 0});
    doc::add_point3d(s.sketch, {0, 0, 0});
    doc::add_relation3d(s.sketch, c3::Fixed{1, {10, 0, 0}});
    return s;
  };
  {  // Held, point 0 leaves the distance nothing to move: a conflict, so point 0 is let go and pulled back
     // to 10 from the fixed point, with no conflict left to report.
    Sketch3dEditState s = dragged();
    s.status = "before";
    doc::add_relation3d(s.sketch, c3::Distance{0, 1, 10.0});
    // From (0, 20, 0) to the fixed (10, 0, 0) is √500, about 22.4, so a distance of 10 can't hold
    // while both ends are kept in place.
    solve_holding_point(s, 0);
    ASSERT_TRUE(s.solve_report);
    EXPECT_NE(s.solve_report->status, solver::SolveStatus::OverConstrained);
    // The marker text shows that the failed first attempt wrote nothing to the status: the user
    // sees no conflict that the second attempt has settled.
    EXPECT_EQ(s.status, "before");
    EXPECT_EQ(s.status_kind, StatusKind::Neutral);
    const Vec3 a = s.sketch.points[0].position, b = s.sketch.points[1].position;
    EXPECT_NEAR(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 10.0, 1e-6);
    EXPECT_NEAR(std::hypot(b[0] - 10, b[1], b[2]), 0.0, 1e-6) << "the fixed point stays";
  }
  {  // A free partner follows instead: the dragged point stays under the pointer.
    Sketch3dEditState s = dragged();
    doc::add_relation3d(s.sketch, c3::Distance{0, 2, 5.0});
    solve_holding_point(s, 0);
    // Compared exactly, not within a tolerance: a held point must not drift at all. Its partner
    // comes from 20 away to 5.
    EXPECT_EQ(s.sketch.points[0].position, (Vec3{0, 20, 0}));
    const Vec3 a = s.sketch.points[0].position, c = s.sketch.points[2].position;
    EXPECT_NEAR(std::hypot(c[0] - a[0], c[1] - a[1], c[2] - a[2]), 5.0, 1e-6);
  }
}

TEST(Sketch3dDimensions, CommandsAndTheDimensionTool) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = with_tool(Tool3::Line);
  // Two parallel lines 12.5 long and a third crossing them.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{12.5, 0, 0}, Vec3{12.5, 4, 0}, Vec3{0, 4, 0}}) sketch3d_tool_click(s, at(p));
  finish_chain(s);
  s.selection = {{SketchSelKind::Curve, 0}};
  apply_dimension_command(s, DimensionTool::Length);
  ASSERT_EQ(s.sketch.relations.size(), 1u);
  // The new dimension starts at the measured length, so adding it moves nothing. It is selected at
  // once so that its value can be edited.
  EXPECT_EQ(s.sketch.relations[0].constraint, doc::Constraint3d(c3::Length{0, 12.5}));
  EXPECT_EQ(s.selection, (std::vector<SketchSel>{{SketchSelKind::Relation, 0}}));
  EXPECT_EQ(s.status, "Dimension added: edit its value in the inspector");

  // Curves 0 and 1 meet at a right angle, so a line-to-line distance has no meaning; the hint
  // appears and the relation count stays at 1.
  s.selection = {{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}};
  apply_dimension_command(s, DimensionTool::LineLine);
  EXPECT_EQ(s.status, "Two parallel lines");
  EXPECT_EQ(s.sketch.relations.size(), 1u);

  // Reference is offered for exactly one dimension: not for a line, nor for the dimension and a line.
  EXPECT_FALSE(one_dimension_selected(s));
  s.selection = {{SketchSelKind::Relation, 0}, {SketchSelKind::Curve, 0}};
  EXPECT_FALSE(one_dimension_selected(s));
  // Relation 7 does not exist, as the sketch holds one relation. A stale index must answer false
  // instead of reading past the end.
  s.selection = {{SketchSelKind::Relation, 7}};
  EXPECT_FALSE(one_dimension_selected(s));
  // Reference flips driving and back, then measures again.
  s.selection = {{SketchSelKind::Relation, 0}};
  EXPECT_TRUE(one_dimension_selected(s));
  apply_dimension_command(s, DimensionTool::Reference);
  EXPECT_TRUE(s.sketch.relations[0].driven);

  struct Case {
    const char* name;
    std::vector<Sketch3dClick> clicks;
    // The expected constraint, against which the kind, the elements and the measure of the result
    // are checked.
    doc::Constraint3d made;
  };
  const std::vector<Case> cases{
      {"line then empty space", {on(SketchHitKind::SketchCurve, 1), {}}, c3::Length{1, 4.0}},
      {"the same line twice", {on(SketchHitKind::SketchCurve, 1), on(SketchHitKind::SketchCurve, 1)}, c3::Length{1, 4.0}},
      {"parallel lines", {on(SketchHitKind::SketchCurve, 0), on(SketchHitKind::SketchCurve, 2)}, c3::LineLine{0, 2, 4.0}},
      {"crossing lines", {on(SketchHitKind::SketchCurve, 0), on(SketchHitKind::SketchCurve, 1)}, c3::Angle{0, 1, 90.0}},
      {"two points", {on(SketchHitKind::SketchPoint, 0), on(SketchHitKind::SketchPoint, 2)},
       c3::Distance{0, 2, std::hypot(12.5, 4.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on its own copy that already holds the length of curve 0, so the new
    // dimension is relation 1.
    Sketch3dEditState t = s;
    set_sketch3d_tool(t, Tool3::Dimension, "");
    sketch3d_tool_click(t, {});  // empty space first does nothing
    for (const Sketch3dClick& click : c.clicks) sketch3d_tool_click(t, click);
    ASSERT_EQ(t.sketch.relations.size(), 2u);
    const auto& made = t.sketch.relations[1].constraint;
    // The stored constraints aren't compared whole, because their values come from computations
    // such as hypot. Kind and element indices must match exactly and the measures within 1e-9.
    ASSERT_EQ(made.index(), c.made.index());
    EXPECT_EQ(doc::sketch3d_element_refs(made), doc::sketch3d_element_refs(c.made));
    EXPECT_NEAR(*features::measure_relation3d(t.sketch, made), *features::measure_relation3d(t.sketch, c.made), 1e-9);
    // No pick is left waiting, so the next click starts a new dimension.
    EXPECT_FALSE(t.pending_pick);
  }
}

TEST(Sketch3dEdit, DeleteAndWorkPlanes) {
  Sketch3dEditState s = two_lines();
  finish_chain(s);
  s.selection = {{SketchSelKind::Point, 1}};
  delete_sketch3d_selection(s);
  EXPECT_TRUE(s.sketch.curves.empty());  // both lines used the point
  EXPECT_TRUE(s.selection.empty());

  WorkPlane3d xz;
  xz.base = doc::BasePlane::XZ;
  // An offset belongs to the plane it was set for, so choosing another plane must bring it back to
  // 0.
  s.plane_offset = 3.0;
  set_work_plane(s, xz);
  EXPECT_EQ(s.plane_offset, 0.0);
  // The XZ plane's normal is -Y, so an offset of 2 moves the origin to y = -2, not +2.
  const WorkPlaneFrame f = work_plane_frame(s.work_plane, 2.0);
  EXPECT_EQ(f.normal, (Vec3{0, -1, 0}));
  EXPECT_EQ(f.origin, (Vec3{0, -2, 0}));

  // Set-up carries snapping, the corner size and a base work plane with its offset over.
  s.snap = false;
  s.corner_size = 3.5;
  s.plane_offset = 1.5;
  // The previous state passes on its settings but not its sketch or history.
  const Sketch3dEditState next = init_sketch3d_edit_state(s, {}, {}, {}, {}, {}, 80.0);
  EXPECT_FALSE(next.snap);
  EXPECT_EQ(next.corner_size, 3.5);
  EXPECT_EQ(next.work_plane, xz);
  EXPECT_EQ(next.plane_offset, 1.5);
  EXPECT_TRUE(next.undo.empty());
  // It opens on the Line tool with its hint, in the language of the moment.
  EXPECT_EQ(next.tool, Tool3::Line);
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(init_sketch3d_edit_state(s, {}, {}, {}, {}, {}, 80.0).status,
              "Click successive points; Esc or double-click to finish.");
  }
  {
    i18n::LanguageScope french(false);
    const Sketch3dEditState opened = init_sketch3d_edit_state(s, {}, {}, {}, {}, {}, 80.0);
    EXPECT_EQ(opened.status, "Cliquez les points successifs ; Echap ou double-clic pour finir.");
    EXPECT_EQ(opened.status_kind, StatusKind::Neutral);
  }
  // A construction plane that the part no longer offers is not kept.
  s.work_plane = {WorkPlane3d::Kind::Construction, doc::BasePlane::XY, "Plan1", doc::FeatureId{9}, {}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(init_sketch3d_edit_state(s, {}, {}, {}, {}, {}, 80.0).work_plane, WorkPlane3d{});
}

TEST(Sketch3dEdit, RunCommandRowsAndFinish) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  i18n::LanguageScope english(true);
  // Outside the editor the rows are not available.
  EXPECT_FALSE(run_app_command(app, ac::Tool3{doc::Sketch3dTool::Line}));
  ASSERT_TRUE(run_app_command(app, ac::NewSketch3d{}));
  ASSERT_EQ(app.edit_mode, EditMode::Sketch3d);
  // Without a window, the opened edit tells what its tool does, as the command-line client reports it.
  ASSERT_NE(open_sketch3d_state(app), nullptr);
  EXPECT_EQ(open_sketch3d_state(app)->status, "Click successive points; Esc or double-click to finish.");
  // Taken after opening, so an entry made by opening the sketch, if there is one, isn't counted
  // against the editing.
  const std::size_t steps = app.journal->done.size();
  // Project opens its window; Line closes it again.
  ASSERT_TRUE(run_app_command(app, ac::Tool3{doc::Sketch3dTool::Project}));
  // The pointer is used until the edit closes and is fetched again after the sketch is reopened.
  Sketch3dEditState* s = open_sketch3d_state(app);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->link_window);
  EXPECT_EQ(s->link_window->mode, LinkMode::Project);
  ASSERT_TRUE(run_app_command(app, ac::Tool3{doc::Sketch3dTool::Line}));
  EXPECT_FALSE(s->link_window);
  EXPECT_EQ(s->tool, Tool3::Line);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{30, 0, 0}, Vec3{30, 0, 25}}) sketch3d_tool_click(*s, at(p));
  finish_chain(*s);
  s->selection = {{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}};
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dGeo{RelationKind::Perpendicular}));
  s->selection = {{SketchSelKind::Curve, 1}};
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dDim{DimensionTool::Length}));
  // The edit's status text is passed on to the application's status, where a client without the
  // editor window reads it.
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Dimension added: edit its value in the inspector");
  {
    i18n::LanguageScope french(false);
    s->selection.clear();
    // With nothing selected the command still counts as run: it returns true, shows its hint and
    // adds no relation.
    ASSERT_TRUE(run_app_command(app, ac::Sketch3dGeo{RelationKind::Parallel}));
    EXPECT_EQ(app.status.current->text, "Deux lignes");
  }
  // The French scope has ended, so the same hint comes back in English: texts are chosen when the
  // command runs.
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dGeo{RelationKind::Parallel}));
  EXPECT_EQ(app.status.current->text, "Two lines");
  EXPECT_EQ(app.journal->done.size(), steps);  // nothing reaches the document while editing

  // With true the sketch is kept: the whole edit becomes one journal entry, however many steps
  // were made inside.
  close_sketch3d_edit(app, true);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  const doc::Feature& f = app.document->parts[0].features.back();
  const auto& sketch = std::get<doc::feature_kind::Sketch3d>(f.kind).value;
  EXPECT_EQ(sketch.curves.size(), 2u);
  // The perpendicular relation and the length; the two refused Parallel commands left nothing.
  EXPECT_EQ(sketch.relations.size(), 2u);

  // Opened again, the record starts afresh from the stored sketch.
  ASSERT_TRUE(open_feature_editor(app, f.id, true));
  s = open_sketch3d_state(app);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->undo.empty());
  EXPECT_EQ(s->sketch.curves.size(), 2u);
  // A work plane chosen under Select arms Line; another drawing tool stays.
  s->plane_offset = 4.0;
  ASSERT_TRUE(run_app_command(app, ac::Tool3{doc::Sketch3dTool::Select}));
  EXPECT_TRUE(run_app_command(app, ac::Sketch3dPlane{doc::BasePlane::YZ}));
  EXPECT_EQ(s->work_plane.base, doc::BasePlane::YZ);
  EXPECT_EQ(s->plane_offset, 0.0);
  EXPECT_EQ(s->tool, doc::Sketch3dTool::Line);
  // Arc is already a drawing tool, so the plane change must not replace it with Line.
  ASSERT_TRUE(run_app_command(app, ac::Tool3{doc::Sketch3dTool::Arc}));
  EXPECT_TRUE(run_app_command(app, ac::Sketch3dPlane{doc::BasePlane::XY}));
  EXPECT_EQ(s->tool, doc::Sketch3dTool::Arc);
  // With false the edit is dropped and the journal keeps its length.
  close_sketch3d_edit(app, false);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
}

// A spline still being drawn is kept whichever way the edit is left with its changes, and dropped with
// the sketch by a discard.
TEST(Sketch3dEdit, EveryKeepingCloseWritesTheSplineUnderWay) {
  struct Case {
    const char* closer;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*close)(AppState&);
    // Number of curves expected in the stored sketch; 0 marks the discard.
    std::size_t curves;
  };
  // The direct calls act at once, whereas a close_request is a mere mark that
  // sketch3d_frame_requests carries out. Both routes have to end the chain before the sketch is
  // written.
  const Case cases[] = {
      {"leave_open_edit", [](AppState& app) { leave_open_edit(app); }, 1},
      {"solid tab", [](AppState& app) { switch_workspace(app, WorkspaceTab::Solid); }, 1},
      {"render tab", [](AppState& app) { switch_workspace(app, WorkspaceTab::Render); }, 1},
      {"keep request", [](AppState& app) {
         app.sketch3d->close_request = CloseRequest::Keep;
         sketch3d_frame_requests(app);
       }, 1},
      {"touch finish", [](AppState& app) { close_sketch3d_edit(app, true); }, 1},
      {"discard request", [](AppState& app) {
         app.sketch3d->close_request = CloseRequest::Discard;
         sketch3d_frame_requests(app);
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closer);
    AppState app = init_app_state(doc::Settings{}, doc::new_document());
    ASSERT_TRUE(run_app_command(app, ac::NewSketch3d{}));
    Sketch3dEditState* s = open_sketch3d_state(app);
    ASSERT_NE(s, nullptr);
    s->tool = Tool3::Spline;
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 5, 0}, Vec3{20, 0, 5}}) sketch3d_tool_click(*s, at(p));
    sync_sketch3d_state(app);  // as the view does after each click
    // Three points are chained and the spline does not exist as a curve yet; a close that skipped
    // ending the chain would lose it.
    ASSERT_EQ(s->chain.size(), 3u);
    c.close(app);
    EXPECT_EQ(app.edit_mode, EditMode::Part);
    const doc::Part& part = app.document->parts[0];
    if (c.curves == 0) {
      // Either the part has no feature or its last one is no 3D sketch. The order matters: back()
      // on an empty list is undefined.
      EXPECT_TRUE(part.features.empty() ||
                  !std::holds_alternative<doc::feature_kind::Sketch3d>(part.features.back().kind));
      continue;
    }
    ASSERT_FALSE(part.features.empty());
    const auto& sketch = std::get<doc::feature_kind::Sketch3d>(part.features.back().kind).value;
    ASSERT_EQ(sketch.curves.size(), c.curves);
    EXPECT_EQ(sketch.curves[0].kind, doc::Curve3dKind::Spline);
    EXPECT_EQ(sketch.curves[0].points.size(), 3u);
  }
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// The command bar's and the touch layouts' undo and redo reach the 3D sketcher's own history, never
// the document's journal.
TEST(Sketch3dUndo, TheBarsUndoAndRedoAreTheSketchersOwn) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(run_app_command(app, ac::NewSketch3d{}));
  Sketch3dEditState* s = open_sketch3d_state(app);
  ASSERT_NE(s, nullptr);
  // The second argument chooses the direction, false for undo and true for redo. A fresh edit has
  // nothing to undo, but the label already speaks of the sketch.
  EXPECT_EQ(undo_button(app, false), (UndoButton{false, "Undo in sketch (Ctrl Z)"}));
  s->tool = Tool3::Line;
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}}) sketch3d_tool_click(*s, at(p));
  finish_chain(*s);
  // The journal length is noted so that the check below can show that the loops stayed within the
  // sketch.
  const std::size_t points = s->sketch.points.size(), steps = app.journal->done.size();
  ASSERT_GT(points, 0u);
  EXPECT_EQ(undo_button(app, false), (UndoButton{true, "Undo in sketch (Ctrl Z)"}));
  while (undo_button(app, false).enabled) undo_in_editor(app, false);
  EXPECT_LT(s->sketch.points.size(), points);
  EXPECT_EQ(app.journal->done.size(), steps) << "the document's history is untouched";
  // After undoing as far as possible, redo becomes available, and the second loop must bring back
  // the full number of points.
  EXPECT_EQ(undo_button(app, true), (UndoButton{true, "Redo in sketch (Ctrl Y)"}));
  while (undo_button(app, true).enabled) undo_in_editor(app, true);
  EXPECT_EQ(s->sketch.points.size(), points);
  EXPECT_EQ(app.edit_mode, EditMode::Sketch3d);
  close_sketch3d_edit(app, false);
}

TEST(Sketch3dElements, ConstructionAndDetachRows) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(run_app_command(app, ac::NewSketch3d{}));
  Sketch3dEditState* s = open_sketch3d_state(app);
  ASSERT_NE(s, nullptr);
  s->tool = Tool3::Line;
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{10, 10, 0}}) sketch3d_tool_click(*s, at(p));
  finish_chain(*s);
  // Set directly, so that the selection starts mixed, with one construction curve and one plain,
  // and no undo step is spent on it.
  s->sketch.curves[0].construction = true;
  // A mixed selection becomes construction, then all of it plain again; each is one undo step.
  s->selection = {{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}};
  const std::size_t depth = s->undo.size();
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dConstruction{}));
  // A mixed selection isn't flipped curve by curve: one plain curve in it is enough to turn the
  // whole selection into construction.
  EXPECT_TRUE(s->sketch.curves[0].construction && s->sketch.curves[1].construction);
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dConstruction{}));
  EXPECT_FALSE(s->sketch.curves[0].construction || s->sketch.curves[1].construction);
  EXPECT_EQ(s->undo.size(), depth + 2);
  s->selection.clear();
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dConstruction{}));
  EXPECT_EQ(s->undo.size(), depth + 2) << "nothing selected: nothing done";

  // The selection's points, each once: a curve brings its points.
  s->selection = {{SketchSelKind::Point, 1}, {SketchSelKind::Curve, 1}, {SketchSelKind::Relation, 0}};
  // Curve 1 runs from point 1 to point 2 and point 1 is also picked alone, so it could come twice.
  // The relation brings no point.
  EXPECT_EQ(selected_points(*s), (std::vector<std::size_t>{1, 2}));

  // Detach: an anchored point keeps its place; a linked curve loses its link and keeps its shape.
  s->sketch.points[2].anchor = doc::PointRef{doc::point_ref::Origin{}};
  // The link names curve 0. Like the anchor above, it is put in by hand, because drawing on bare
  // space makes neither.
  s->sketch.links.push_back(doc::Link3d{doc::LinkOp3d{}, {0}});
  const Vec3 kept = s->sketch.points[2].position;
  const auto shape = s->sketch.curves;
  s->selection = {{SketchSelKind::Point, 2}};
  EXPECT_TRUE(can_detach(*s));
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dUnlink{}));
  EXPECT_FALSE(s->sketch.points[2].anchor);
  EXPECT_EQ(s->sketch.points[2].position, kept);
  // Detaching works on the selection, here the anchored point, so curve 0's link survives until
  // that curve is selected.
  EXPECT_EQ(s->sketch.links.size(), 1u) << "the link of an unselected curve stays";
  s->selection = {{SketchSelKind::Curve, 0}};
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dUnlink{}));
  EXPECT_TRUE(s->sketch.links.empty());
  // The comparison covers the curves whole, so losing the link must not alter their points or
  // flags.
  EXPECT_EQ(s->sketch.curves, shape);
  EXPECT_FALSE(can_detach(*s));
  const std::size_t before = s->undo.size();
  ASSERT_TRUE(run_app_command(app, ac::Sketch3dUnlink{}));
  EXPECT_EQ(s->undo.size(), before) << "nothing to detach: nothing done";
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// The ribbon shows the edit's own tool and enables the rows the selection fits.
TEST(Sketch3dElements, TheRibbonFollowsTheEdit) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(run_app_command(app, ac::NewSketch3d{}));
  Sketch3dEditState* s = open_sketch3d_state(app);
  ASSERT_NE(s, nullptr);
  // Rebuilds the ribbon on each call, so it shows the state of the moment. The content is static
  // because the returned pointer reaches into it; the next call replaces the content, so a pointer
  // may not be kept across calls. An unknown label gives nullptr.
  auto find = [&](std::string_view label) -> const RibbonTool* {
    static RibbonContent content;
    content = ribbon_content(app);
    for (const RibbonGroup& g : content.groups)
      for (const RibbonTool& t : g.tools)
        if (t.label == label) return &t;
    return nullptr;
  };
  ASSERT_TRUE(find("Line"));
  EXPECT_TRUE(find("Line")->active);
  EXPECT_FALSE(find("Select")->active);
  EXPECT_FALSE(find("Delete")->enabled);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}}) sketch3d_tool_click(*s, at(p));
  // The selection is written straight into the edit, with no command in between, and the ribbon
  // must still follow.
  s->selection = {{SketchSelKind::Curve, 0}};
  EXPECT_TRUE(find("Delete")->enabled);
  WorkPlane3d yz;
  yz.base = doc::BasePlane::YZ;
  set_work_plane(*s, yz);
  EXPECT_TRUE(find("YZ")->active);
  EXPECT_FALSE(find("XY")->active);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

double apart(const Vec3& a, const Vec3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// holds_alternative gives a bool, which adds 1 for a match and 0 otherwise.
std::size_t perpendiculars(const Sketch3dEditState& s) {
  std::size_t n = 0;
  for (const doc::Relation3d& r : s.sketch.relations) n += std::holds_alternative<c3::Perpendicular>(r.constraint);
  return n;
}

TEST(Sketch3dShapes, CirclesAndRectangles) {
  i18n::LanguageScope english(true);
  // Centre circle: the centre is no point; three points 120° apart, the clicked one first.
  Sketch3dEditState c = with_tool(Tool3::Circle);
  sketch3d_tool_click(c, at({1, 2, 0}));
  // The centre is kept as pending_center and not as a sketch point, so the circle's three points
  // are the first ones stored.
  EXPECT_TRUE(c.sketch.points.empty());
  sketch3d_tool_click(c, at({6, 2, 0}));
  ASSERT_EQ(c.sketch.curves.size(), 1u);
  EXPECT_EQ(c.sketch.curves[0].kind, doc::Curve3dKind::Circle);
  ASSERT_EQ(c.sketch.points.size(), 3u);
  // The radius is the distance from (1, 2) to (6, 2), which is 5. The second point, 120° on, is (1
  // + 5 cos 120°, 2 + 5 sin 120°) = (-1.5, 6.33).
  EXPECT_EQ(c.sketch.points[c.sketch.curves[0].points[0]].position, (Vec3{6, 2, 0}));
  for (const doc::Point3d& p : c.sketch.points) EXPECT_NEAR(apart(p.position, {1, 2, 0}), 5.0, 1e-9);
  EXPECT_NEAR(c.sketch.points[1].position[0], 1.0 - 2.5, 1e-9);
  EXPECT_NEAR(c.sketch.points[1].position[1], 2.0 + 5.0 * std::sqrt(3.0) / 2.0, 1e-9);
  EXPECT_FALSE(c.pending_center);
  EXPECT_EQ(c.undo.size(), 1u);
  // A zero radius: refused, nothing left behind.
  sketch3d_tool_click(c, at({0, 0, 0}));
  // The clicks differ only along the work plane's normal, so seen in the plane they coincide and
  // the radius is 0.
  sketch3d_tool_click(c, at({0, 0, 4}));
  EXPECT_EQ(c.status, "Zero radius");
  EXPECT_EQ(c.sketch.points.size(), 3u);
  // Still 1: the refused circle gives back its snapshot as well as its centre.
  EXPECT_EQ(c.undo.size(), 1u);

  // The preview is the circle the click makes, at the cursor's own height when it stands off the plane.
  Sketch3dEditState lifted = with_tool(Tool3::Circle);
  sketch3d_tool_click(lifted, at({1, 2, 0}));
  const std::vector<Vec3> outline = circle_tool_outline(lifted, {1, 2, 0}, {6, 2, 3});
  // 48 steps around the circle plus the first point again to close it. A third of a turn is 16
  // steps, so entries 0, 16 and 32 are where the circle's own points will fall.
  ASSERT_EQ(outline.size(), 49u);
  for (const Vec3& q : outline) EXPECT_NEAR(q[2], 3.0, 1e-9);
  EXPECT_NEAR(apart(outline.front(), {6, 2, 3}), 0.0, 1e-9);
  EXPECT_NEAR(apart(outline.back(), {6, 2, 3}), 0.0, 1e-9);
  sketch3d_tool_click(lifted, at({6, 2, 3}));
  ASSERT_EQ(lifted.sketch.curves.size(), 1u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(apart(lifted.sketch.points[lifted.sketch.curves[0].points[k]].position, outline[16 * k]), 0.0, 1e-9) << k;
  // No outline is drawn for a radius that the click would refuse.
  EXPECT_TRUE(circle_tool_outline(lifted, {0, 0, 0}, {0, 0, 4}).empty());

  // One way to draw a rectangle, with the corners in the order in which the four sides start from
  // them.
  struct Rect {
    const char* what;
    Tool3 tool;
    std::vector<Vec3> clicks;
    std::vector<Vec3> corners;  // in the order of the sides
  };
  // In the centre case, (3, 2) lies 2 and 1 away from (1, 1), so x runs from -1 to 3 and y from 0
  // to 2. In the three-point case, (9, 0, 2) counts just by its distance from the first side: the
  // height is 2 and the 9 along the side is ignored.
  const Rect rects[] = {
      {"two corners at one height: in the work plane", Tool3::Rectangle, {{0, 0, 0}, {4, 3, 0}},
       {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}},
      {"two corners at two heights: standing on the diagonal", Tool3::Rectangle, {{0, 0, 0}, {4, 0, 5}},
       {{0, 0, 0}, {4, 0, 0}, {4, 0, 5}, {0, 0, 5}}},
      {"from its centre: four new corners (-,-), (+,-), (+,+), (-,+)", Tool3::RectCenter, {{1, 1, 0}, {3, 2, 0}},
       {{-1, 0, 0}, {3, 0, 0}, {3, 2, 0}, {-1, 2, 0}}},
      {"three points: a side, then the height", Tool3::Rect3, {{0, 0, 0}, {4, 0, 0}, {9, 0, 2}},
       {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}}},
  };
  for (const Rect& r : rects) {
    Sketch3dEditState s = with_tool(r.tool);
    for (const Vec3& p : r.clicks) sketch3d_tool_click(s, at(p));
    ASSERT_EQ(s.sketch.curves.size(), 4u) << r.what;
    // One right angle per corner.
    EXPECT_EQ(perpendiculars(s), 4u) << r.what;
    EXPECT_TRUE(s.chain.empty()) << r.what;
    for (std::size_t i = 0; i < 4; ++i) {
      const doc::Curve3d& side = s.sketch.curves[i];
      EXPECT_LT(apart(s.sketch.points[side.points[0]].position, r.corners[i]), 1e-9) << r.what << " " << i;
      // Neighbouring sides share the same point index, not just the same place, so a dragged
      // corner keeps the outline closed. The modulo ties side 3 back to side 0.
      EXPECT_EQ(side.points[1], s.sketch.curves[(i + 1) % 4].points[0]) << r.what;
    }
    EXPECT_EQ(s.undo.size(), 1u) << r.what << ": one step";
  }
  // Flat: refused with a warning.
  Sketch3dEditState flat = with_tool(Tool3::Rectangle);
  sketch3d_tool_click(flat, at({0, 0, 0}));
  // Both clicks have the same y and z, so one side would be 0. The first corner is kept, ready for
  // a better second click.
  sketch3d_tool_click(flat, at({4, 0, 0}));
  EXPECT_EQ(flat.status, "Flat rectangle");
  EXPECT_TRUE(flat.sketch.curves.empty());
  // A first corner then Escape: the corner goes with its snapshot.
  finish_chain(flat);
  EXPECT_TRUE(flat.sketch.points.empty());
  EXPECT_TRUE(flat.undo.empty());
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// Builds a model curve to include. With edge set it carries an edge reference, to which the new
// points can be anchored; without it, it stands for something like an axis, whose points stay
// free. The circular flag marks arcs and circles.
CurveElement element(std::vector<Vec3> polyline, bool edge, bool circular = false) {
  CurveElement e;
  e.polyline = std::move(polyline);
  e.name = "On edge";
  if (edge) e.edge = doc::EdgeRef{{"F1", "F2"}, {1, 2, 3}};
  e.circular = circular;
  return e;
}

TEST(Sketch3dInclude, TheCurveAndItsPointsByShape) {
  // Equal to the reference built in element, so the anchors made from that one compare equal to
  // this.
  const doc::EdgeRef edge{{"F1", "F2"}, {1, 2, 3}};
  // A straight edge of 20 points: a line held to the edge's two vertices; again: the same two points.
  std::vector<Vec3> straight;
  for (int i = 0; i < 20; ++i) straight.push_back({double(i), 0, 0});
  Sketch3dEditState s;
  // The 18 samples between the ends are dropped, because a straight run needs just its two ends: x
  // = 0 and x = 19.
  const std::size_t line = include_model_curve(s, element(straight, true));
  ASSERT_EQ(s.sketch.curves[line].kind, doc::Curve3dKind::Line);
  ASSERT_EQ(s.sketch.points.size(), 2u);
  EXPECT_EQ(s.sketch.points[0].anchor, doc::PointRef{doc::point_ref::Start{edge}});
  EXPECT_EQ(s.sketch.points[1].anchor, doc::PointRef{doc::point_ref::End{edge}});
  EXPECT_EQ(s.sketch.points[1].position, (Vec3{19, 0, 0}));
  // A second curve is added, but it finds the two anchored points and runs between the same
  // indices.
  include_model_curve(s, element(straight, true));
  EXPECT_EQ(s.sketch.points.size(), 2u);
  EXPECT_EQ(s.sketch.curves[1].points, s.sketch.curves[0].points);

  // A full circle: three points held on the edge at about 0, 1/3 and 2/3; a half circle: an arc.
  std::vector<Vec3> ring, half;
  // 61 samples for the full turn, the last repeating the first within rounding. The first 31 make
  // the half circle, whose middle sample, at 90°, is half[15].
  for (int i = 0; i <= 60; ++i) {
    const double a = 2 * std::numbers::pi * i / 60;
    ring.push_back({5 * std::cos(a), 5 * std::sin(a), 0});
    if (i <= 30) half.push_back({5 * std::cos(a), 5 * std::sin(a), 0});
  }
  Sketch3dEditState c;
  const std::size_t circle = include_model_curve(c, element(ring, true, true));
  ASSERT_EQ(c.sketch.curves[circle].kind, doc::Curve3dKind::Circle);
  ASSERT_EQ(c.sketch.points.size(), 3u);
  const double ratios[] = {0.0, 1.0 / 3.0, 2.0 / 3.0};
  for (std::size_t k = 0; k < 3; ++k) {
    // get_if needs a pointer to the variant itself, hence the dereferenced optional. The point
    // must therefore have an anchor before this line.
    const auto* on = std::get_if<doc::point_ref::OnEdge>(&*c.sketch.points[k].anchor);
    ASSERT_TRUE(on) << k;
    EXPECT_NEAR(on->ratio, ratios[k], 1e-9) << k;
  }
  // An open circular edge becomes an arc, even though the flag is the same as for the full circle.
  const std::size_t arc = include_model_curve(c, element(half, true, true));
  EXPECT_EQ(c.sketch.curves[arc].kind, doc::Curve3dKind::Arc);
  // The middle entry of an arc is the point on it, here exactly a sample of the polyline and not a
  // computed one.
  EXPECT_EQ(c.sketch.points[c.sketch.curves[arc].points[1]].position, half[15]);

  // A closed free-form curve: a spline of at most 12 points ending on its first; an axis: free points.
  std::vector<Vec3> loop;
  // The sin(3a) term lifts the loop out of a plane, so it is neither a line nor a circle. Its 41
  // samples are reduced to 12 entries.
  for (int i = 0; i <= 40; ++i) {
    const double a = 2 * std::numbers::pi * i / 40;
    loop.push_back({4 * std::cos(a), 2 * std::sin(a), std::sin(3 * a)});
  }
  Sketch3dEditState f;
  const std::size_t spline = include_model_curve(f, element(loop, true));
  ASSERT_EQ(f.sketch.curves[spline].kind, doc::Curve3dKind::Spline);
  EXPECT_EQ(f.sketch.curves[spline].points.size(), 12u);
  // Closed by index: the last entry is the first point again, so 12 entries stand for 11 places.
  EXPECT_EQ(f.sketch.curves[spline].points.back(), f.sketch.curves[spline].points.front());
  Sketch3dEditState axis;
  include_model_curve(axis, element({{0, 0, -120}, {0, 0, 120}}, false));
  ASSERT_EQ(axis.sketch.points.size(), 2u);
  EXPECT_FALSE(axis.sketch.points[0].anchor || axis.sketch.points[1].anchor);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// Lines from the vertex 0 to each of `ends`, the corner size given.
Sketch3dEditState star(std::vector<Vec3> ends, double size, Vec3 vertex = {0, 0, 0}) {
  Sketch3dEditState s;
  s.corner_size = size;
  doc::add_point3d(s.sketch, vertex);
  for (const Vec3& e : ends) {
    const doc::Index p = doc::add_point3d(s.sketch, e);
    doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, p});
  }
  return s;
}

// Counts the relations of one kind, as perpendiculars does for its own.
template <class T>
std::size_t count_of(const Sketch3dEditState& s) {
  std::size_t n = 0;
  for (const doc::Relation3d& r : s.sketch.relations) n += std::holds_alternative<T>(r.constraint);
  return n;
}

TEST(Sketch3dCorners, FilletsChamfersAndRefusals) {
  i18n::LanguageScope english(true);
  // A right angle, size 2: set back 2, the arc's middle at (2 - √2, 2 - √2, 0), the vertex gone.
  Sketch3dEditState f = star({{10, 0, 0}, {0, 10, 0}}, 2.0);
  // The set-back is size / tan(half the angle): 2 / tan 45° = 2. The arc's centre is then (2, 2,
  // 0), and its middle lies 2 from there towards the vertex.
  corner_at_vertex(f, 0, true);
  ASSERT_EQ(f.sketch.curves.size(), 3u);
  const doc::Curve3d& arc = f.sketch.curves[2];
  ASSERT_EQ(arc.kind, doc::Curve3dKind::Arc);
  EXPECT_LT(apart(f.sketch.points[arc.points[0]].position, {2, 0, 0}), 1e-9);
  EXPECT_LT(apart(f.sketch.points[arc.points[1]].position, {2 - std::sqrt(2.0), 2 - std::sqrt(2.0), 0}), 1e-9);
  EXPECT_LT(apart(f.sketch.points[arc.points[2]].position, {0, 2, 0}), 1e-9);
  EXPECT_EQ(count_of<c3::Tangent>(f), 2u);
  ASSERT_EQ(count_of<c3::Radius>(f), 1u);
  // Three points at first, plus the arc's three, minus the vertex, which no curve uses any more.
  EXPECT_EQ(f.sketch.points.size(), 5u) << "the vertex is gone";
  EXPECT_EQ(f.undo.size(), 1u);

  // The same as a chamfer: a line across, four relations, the vertex kept.
  Sketch3dEditState c = star({{10, 0, 0}, {0, 10, 0}}, 2.0);
  corner_at_vertex(c, 0, false);
  ASSERT_EQ(c.sketch.curves.size(), 3u);
  EXPECT_EQ(c.sketch.curves[2].kind, doc::Curve3dKind::Line);
  EXPECT_EQ(count_of<c3::PointOnCurve>(c), 2u);
  EXPECT_EQ(count_of<c3::Distance>(c), 2u);
  // Three points at first plus the two ends of the chamfer. The vertex stays because the two
  // Distance relations are measured from it.
  EXPECT_EQ(c.sketch.points.size(), 5u);
  EXPECT_EQ(c.sketch.points[0].position, (Vec3{0, 0, 0}));

  // A corner that can't be made. The sketch must come out unchanged and without an undo step.
  struct Refusal {
    const char* what;
    Sketch3dEditState s;
    bool fillet;
    const char* status;
  };
  const double r60 = 60.0 * std::numbers::pi / 180.0;
  // The set-back for 60° is 5 / tan 30° = 8.66, longer than the 8 available. In the second row the
  // lines are 0.0005 radians from forming one straight line. In the third, the choice of which two
  // lines to round would be open.
  Refusal refusals[] = {
      {"60° with size 5 on lines of 8: 8.66 > 8", star({{8, 0, 0}, {8 * std::cos(r60), 8 * std::sin(r60), 0}}, 5.0), true,
       "Value too large for these lines"},
      {"nearly straight", star({{10, 0, 0}, {-10, 10 * std::tan(0.0005), 0}}, 1.0), true, "Collinear lines"},
      {"three lines at the vertex", star({{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}, 1.0), true,
       "The vertex must join exactly two lines"},
  };
  for (Refusal& r : refusals) {
    const doc::Sketch3dFeature before = r.s.sketch;
    corner_at_vertex(r.s, 0, r.fillet);
    EXPECT_EQ(r.s.status, r.status) << r.what;
    EXPECT_EQ(r.s.sketch, before) << r.what;
    EXPECT_TRUE(r.s.undo.empty()) << r.what;
  }
  // The chamfer of the 60° corner fits; the refusal of a first pick at a line's free end goes with it.
  Sketch3dEditState chamfer = star({{8, 0, 0}, {8 * std::cos(r60), 8 * std::sin(r60), 0}}, 5.0);
  // Point 1 belongs to a single line, so it is no corner. The next call must replace this warning
  // and not leave it standing beside a finished chamfer.
  corner_at_vertex(chamfer, 1, false);
  EXPECT_EQ(chamfer.status, "The vertex must join exactly two lines");
  corner_at_vertex(chamfer, 0, false);
  EXPECT_EQ(chamfer.sketch.curves.size(), 3u);
  EXPECT_NE(chamfer.status, "The vertex must join exactly two lines");
  EXPECT_NE(chamfer.status_kind, StatusKind::Warn) << chamfer.status;
}

TEST(Sketch3dCorners, TwoLinesThatDoNotTouch) {
  i18n::LanguageScope english(true);
  // Crossing carriers: the near ends merged at (0, 0, 0), then filleted, as one undo step.
  Sketch3dEditState s;
  s.corner_size = 1.0;
  // One line lies on the X axis from 1 to 10, the other on the Y axis from 2 to 10. Extended, they
  // meet at the origin, nearest to points 0 and 2.
  for (const Vec3 p : {Vec3{1, 0, 0}, Vec3{10, 0, 0}, Vec3{0, 2, 0}, Vec3{0, 10, 0}}) doc::add_point3d(s.sketch, p);
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {2, 3});
  const doc::Sketch3dFeature before = s.sketch;
  corner_between_lines(s, 0, 1, true);
  ASSERT_EQ(s.sketch.curves.size(), 3u);
  EXPECT_EQ(s.sketch.curves[2].kind, doc::Curve3dKind::Arc);
  // Size 1 on a right angle sets the arc back by 1 from the merged vertex, so it starts at (1, 0,
  // 0).
  EXPECT_LT(apart(s.sketch.points[s.sketch.curves[2].points[0]].position, {1, 0, 0}), 1e-9);
  ASSERT_EQ(s.undo.size(), 1u);
  // The snapshot dates from before the merge, so one undo restores the two separate lines and not
  // the half-way state.
  EXPECT_EQ(s.undo.back(), before);

  // Skew lines: refused.
  Sketch3dEditState k;
  // The same lines, but the second raised to z = 5: extended, they pass 5 apart and share no
  // point.
  for (const Vec3 p : {Vec3{1, 0, 0}, Vec3{10, 0, 0}, Vec3{0, 2, 5}, Vec3{0, 10, 5}}) doc::add_point3d(k.sketch, p);
  doc::add_curve3d(k.sketch, doc::Curve3dKind::Line, {0, 1});
  doc::add_curve3d(k.sketch, doc::Curve3dKind::Line, {2, 3});
  corner_between_lines(k, 0, 1, true);
  EXPECT_EQ(k.status, "The lines do not intersect (not coplanar)");
  EXPECT_EQ(k.sketch.curves.size(), 2u);

  // Parallel lines have no corner, in either language; nothing changes.
  for (const bool english_text : {true, false}) {
    // The inner scope overrides the English one for this pass, so each round expects its own text.
    i18n::LanguageScope language(english_text);
    Sketch3dEditState q;
    for (const Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{0, 5, 0}, Vec3{10, 5, 0}}) doc::add_point3d(q.sketch, p);
    doc::add_curve3d(q.sketch, doc::Curve3dKind::Line, {0, 1});
    doc::add_curve3d(q.sketch, doc::Curve3dKind::Line, {2, 3});
    const doc::Sketch3dFeature unchanged = q.sketch;
    corner_between_lines(q, 0, 1, true);
    EXPECT_EQ(q.status, english_text ? "Parallel lines" : "Lignes paralleles");
    // Unchanged points matter here: the refusal must come before the near ends are merged.
    EXPECT_EQ(q.sketch, unchanged);
    EXPECT_TRUE(q.undo.empty());
  }

  // With the tool: a line, then the other.
  Sketch3dEditState t = star({{10, 0, 0}, {0, 10, 0}}, 2.0);
  t.tool = Tool3::Chamfer;
  // The first line is held while the tool asks for the second. The lines share point 0, so no
  // merging is needed.
  sketch3d_tool_click(t, on(SketchHitKind::SketchCurve, 0));
  EXPECT_EQ(t.status, "Click the second line");
  sketch3d_tool_click(t, on(SketchHitKind::SketchCurve, 1));
  EXPECT_EQ(t.sketch.curves.size(), 3u);
  // Nothing hit and nothing pending: the tool repeats its general hint and the chamfer stays as it
  // is.
  sketch3d_tool_click(t, {});
  EXPECT_EQ(t.status, "Click two lines, or their shared vertex");
}

TEST(Sketch3dCorners, ChoosingTheToolMakesTheSelectedCorner) {
  i18n::LanguageScope english(true);
  // A selection made before the tool is chosen. If it names a corner without doubt, choosing the
  // tool makes the corner; otherwise the tool waits for clicks.
  struct Case {
    const char* what;
    Tool3 tool;
    std::vector<SketchSel> selection;
    std::size_t curves;  // after the tool is chosen
    // The kind of the new curve; not read when no corner is made.
    doc::Curve3dKind made;
  };
  const Case cases[] = {
      {"fillet on the shared point", Tool3::Fillet, {{SketchSelKind::Point, 0}}, 3, doc::Curve3dKind::Arc},
      {"chamfer on the two lines", Tool3::Chamfer, {{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}}, 3,
       doc::Curve3dKind::Line},
      {"one line only: left to the clicks", Tool3::Fillet, {{SketchSelKind::Curve, 0}}, 2, {}},
      {"a point and a line: left to the clicks", Tool3::Chamfer,
       {{SketchSelKind::Point, 0}, {SketchSelKind::Curve, 0}}, 2, {}},
      {"another tool leaves the corner alone", Tool3::Dimension, {{SketchSelKind::Point, 0}}, 2, {}},
  };
  for (const Case& c : cases) {
    Sketch3dEditState s = star({{10, 0, 0}, {0, 10, 0}}, 2.0);
    s.tool = Tool3::Select;
    s.selection = c.selection;
    set_sketch3d_tool(s, c.tool, "hint");
    EXPECT_EQ(s.tool, c.tool) << c.what;
    ASSERT_EQ(s.sketch.curves.size(), c.curves) << c.what;
    // Still the two lines of the star: the hint passed with the tool must show and no undo step
    // may exist.
    if (c.curves == 2) {
      EXPECT_EQ(s.status, "hint") << c.what;
      EXPECT_TRUE(s.undo.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(s.sketch.curves[2].kind, c.made) << c.what;
    EXPECT_EQ(s.undo.size(), 1u) << c.what;
    // The selected point or lines have been used up; a fillet even removes the point, so its index
    // must not stay selected.
    EXPECT_TRUE(s.selection.empty()) << c.what;
  }
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(Sketch3dShapes, AHelixFromItsBaseAndStart) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = with_tool(Tool3::Helix);
  // The two clicks give base and radius only. Pitch and turns are copied from these defaults.
  s.helix_defaults.pitch = 3.0;
  s.helix_defaults.turns = 2.0;
  sketch3d_tool_click(s, at({1, 1, 0}));
  EXPECT_TRUE(s.sketch.points.empty()) << "the base waits for the start";
  sketch3d_tool_click(s, at({4, 1, 0}));
  ASSERT_EQ(s.sketch.curves.size(), 1u);
  const doc::Curve3d& h = s.sketch.curves[0];
  ASSERT_EQ(h.kind, doc::Curve3dKind::Helix);
  ASSERT_TRUE(h.helix);
  // The axis is the normal of the work plane, here the default XY plane. The radius is the
  // distance of 3 between the two clicks.
  EXPECT_EQ(h.helix->axis, (Vec3{0, 0, 1}));
  EXPECT_EQ(h.helix->pitch, 3.0);
  EXPECT_EQ(h.helix->turns, 2.0);
  ASSERT_EQ(h.points.size(), 2u);
  EXPECT_EQ(s.sketch.points[h.points[0]].position, (Vec3{1, 1, 0}));
  EXPECT_EQ(s.sketch.points[h.points[1]].position, (Vec3{4, 1, 0}));
  EXPECT_EQ(s.undo.size(), 1u);
  // On the axis itself: no radius.
  sketch3d_tool_click(s, at({0, 0, 0}));
  // The start lies straight above the base, on the axis. The refused helix leaves neither points
  // nor a snapshot behind.
  sketch3d_tool_click(s, at({0, 0, 5}));
  EXPECT_EQ(s.status, "Zero radius");
  EXPECT_EQ(s.sketch.curves.size(), 1u);
  EXPECT_EQ(s.undo.size(), 1u);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// A sketch with one line from `a` to `b`, on the XY work plane.
Sketch3dEditState one_line(doc::Vec3 a, doc::Vec3 b) {
  Sketch3dEditState s;
  doc::add_point3d(s.sketch, a);
  doc::add_point3d(s.sketch, b);
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  return s;
}

TEST(Sketch3dHelixTargets, AlongASketchLine) {
  i18n::LanguageScope english(true);
  Sketch3dEditState s = one_line({0, 0, 0}, {40, 0, 0});
  // The last argument is where the line was clicked, which decides the end the helix starts from.
  // The height is the line's length and the pitch follows from it: 40 over the default turns gives
  // 10, so 4 turns.
  helix_along_line(s, 0, {1, 0, 0});
  ASSERT_EQ(s.sketch.curves.size(), 2u);
  const doc::Curve3d& h = s.sketch.curves[1];
  ASSERT_EQ(h.kind, doc::Curve3dKind::Helix);
  ASSERT_TRUE(h.helix);
  EXPECT_DOUBLE_EQ(h.helix->pitch, 10.0);
  // The helix keeps the index of its guide line and starts on that line's own point 0, not on a
  // copy of it.
  EXPECT_EQ(h.helix->along, 0u);
  EXPECT_FALSE(h.helix->reversed);
  EXPECT_EQ(h.points[0], 0u);
  // 16 from the start, along D × Z = (1, 0, 0) × (0, 0, 1) = (0, -1, 0).
  const doc::Vec3 r = s.sketch.points[h.points[1]].position;
  EXPECT_NEAR(r[0], 0.0, 1e-12);
  EXPECT_NEAR(r[1], -16.0, 1e-12);
  EXPECT_EQ(s.selection, (std::vector<SketchSel>{{SketchSelKind::Curve, 1}}));
  EXPECT_EQ(s.status, "Helix along line 1 : height 40.00");

  // Nearer the second end: it starts there, its axis back along the line.
  Sketch3dEditState back = one_line({0, 0, 0}, {12.5, 0, 0});
  back.helix_defaults.turns = 0.0;
  // The click at 12 is 0.5 from the second end and 12 from the first. Zero turns would make the
  // pitch a division by zero, so 0.01 is used instead: 12.5 / 0.01 = 1250.
  helix_along_line(back, 0, {12, 0, 0});
  ASSERT_EQ(back.sketch.curves.size(), 2u);
  const doc::Helix3d& hb = *back.sketch.curves[1].helix;
  EXPECT_TRUE(hb.reversed);
  EXPECT_EQ(back.sketch.curves[1].points[0], 1u);
  EXPECT_EQ(hb.axis, (doc::Vec3{-1, 0, 0}));
  EXPECT_DOUBLE_EQ(hb.turns, 0.01);
  EXPECT_DOUBLE_EQ(hb.pitch, 1250.0);
  {
    i18n::LanguageScope french(false);
    Sketch3dEditState again = one_line({0, 0, 0}, {12.5, 0, 0});
    helix_along_line(again, 0, {0, 0, 0});
    // Both the wording and the decimal comma follow the language.
    EXPECT_EQ(again.status, "Helice le long de la ligne 1 : hauteur 12,50");
  }

  // Both ends at one place give no direction for an axis; the refusal leaves the line as the only
  // curve.
  Sketch3dEditState flat = one_line({3, 3, 0}, {3, 3, 0});
  helix_along_line(flat, 0, {3, 3, 0});
  EXPECT_EQ(flat.sketch.curves.size(), 1u);
  EXPECT_EQ(flat.status, "Zero length line");
}

TEST(Sketch3dHelixTargets, RadialDirections) {
  // Along the normal the fixed perpendicular stands in.
  EXPECT_EQ(helix_radial({0, 0, 1}, {0, 0, 1}), (doc::Vec3{0, 1, 0}));
  // An axis against the normal gives a zero product too. The exact direction isn't fixed here,
  // only that it is of length 1 and square to the axis.
  const doc::Vec3 down = helix_radial({0, 0, -1}, {0, 0, 1});
  EXPECT_NEAR(down[0] * 0 + down[1] * 0 + down[2] * -1, 0.0, 1e-12) << "square to the axis";
  EXPECT_NEAR(std::hypot(down[0], down[1], down[2]), 1.0, 1e-12);
  EXPECT_EQ(helix_radial({1, 0, 0}, {0, 0, 1}), (doc::Vec3{0, -1, 0}));
}

TEST(Sketch3dHelixTargets, OnAConstructionAxisOrAModelEdge) {
  Sketch3dEditState s;
  CurveElement axis;
  // The polyline shows a limited piece of the axis, from -50 to 50. Unlike a sketch line, it
  // doesn't set the height of the helix.
  axis.polyline = {{0, 0, -50}, {0, 0, 50}};
  axis.construction_axis = true;
  axis.feature = doc::FeatureId{5};
  CurveElement edge;
  edge.polyline = {{0, 0, 0}, {0, 30, 0}};
  edge.edge = doc::EdgeRef{{"F1", "F2"}, {0, 15, 0}};
  s.curve_elements = {axis, edge};
  s.helix_defaults.turns = 0.0;  // copied as it is on an axis
  helix_on_model_target(s, 0, {0, 0, 4});
  ASSERT_EQ(s.sketch.curves.size(), 1u);
  const doc::Curve3d& on_axis = s.sketch.curves[0];
  ASSERT_TRUE(on_axis.helix);
  EXPECT_EQ(on_axis.helix->axis, (doc::Vec3{0, 0, 1}));
  EXPECT_DOUBLE_EQ(on_axis.helix->turns, 0.0);
  // The base goes where the axis was clicked, z = 4, and not to an end of the polyline.
  EXPECT_EQ(s.sketch.points[on_axis.points[0]].position, (doc::Vec3{0, 0, 4}));

  // A model edge comes in as a construction line first; the helix then runs along it.
  s.helix_defaults.turns = 4.0;
  // The edge is 30 long and the turns are 4, so the pitch is 30 / 4 = 7.5. The click at y = 1 is
  // nearer the edge's start.
  helix_on_model_target(s, 1, {0, 1, 0});
  ASSERT_EQ(s.sketch.curves.size(), 3u);
  EXPECT_EQ(s.sketch.curves[1].kind, doc::Curve3dKind::Line);
  EXPECT_TRUE(s.sketch.curves[1].construction);
  ASSERT_TRUE(s.sketch.curves[2].helix);
  // The helix follows the construction line just made, curve 1, and not the model edge directly.
  EXPECT_EQ(s.sketch.curves[2].helix->along, 1u);
  EXPECT_NEAR(s.sketch.curves[2].helix->pitch, 7.5, 1e-9);
}

TEST(Sketch3dHelixTargets, TheToolsClicksChooseTheWay) {
  Sketch3dEditState s = one_line({0, 0, 0}, {20, 0, 0});
  s.tool = Tool3::Helix;
  // A hit on a line is complete in one click: helix and undo step are there at once and no centre
  // is left pending.
  sketch3d_tool_click(s, on(SketchHitKind::CurvePoint, 0, {2, 0, 0}));
  ASSERT_EQ(s.sketch.curves.size(), 2u);
  EXPECT_EQ(s.sketch.curves[1].kind, doc::Curve3dKind::Helix);
  EXPECT_EQ(s.undo.size(), 1u);
  EXPECT_FALSE(s.pending_center);
  // On bare space the click is the base of a two-click helix.
  sketch3d_tool_click(s, at({5, 5, 0}));
  EXPECT_TRUE(s.pending_center);
  EXPECT_EQ(s.sketch.curves.size(), 2u);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// Checks the rows that a selection produces, with their texts as shown, units and number of
// decimals included.
TEST(Sketch3dMeasures, RowsBySelection) {
  i18n::LanguageScope english(true);
  // Lines 0: (0,0,0)-(10,0,0) and 1: (0,5,0)-(10,5,0); a circle through three points of radius 5 about (20,0,0).
  Sketch3dEditState s;
  for (const doc::Vec3 p : {doc::Vec3{0, 0, 0}, doc::Vec3{10, 0, 0}, doc::Vec3{0, 5, 0}, doc::Vec3{10, 5, 0},
                            doc::Vec3{25, 0, 0}, doc::Vec3{20, 5, 0}, doc::Vec3{15, 0, 0}})
    doc::add_point3d(s.sketch, p);
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {2, 3});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Circle, {4, 5, 6});
  // Both ends are point 1, so the line has no direction to project onto.
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {1, 1});  // no length: the distance is to its point
  using Rows = std::vector<MeasureRow>;
  // Replaces the selection on each call, so the checks don't depend on one another.
  const auto rows = [&](std::vector<SketchSel> selection) {
    s.selection = std::move(selection);
    return sketch3d_measure_rows(s);
  };
  EXPECT_TRUE(rows({}).empty());
  EXPECT_EQ(rows({{SketchSelKind::Point, 1}}), (Rows{{"X Y Z", "10.000  0.000  0.000"}}));
  EXPECT_EQ(rows({{SketchSelKind::Point, 0}, {SketchSelKind::Point, 3}}),
            (Rows{{"Distance", i18n::format_number(std::hypot(10.0, 5.0), 3) + " mm"}, {"ΔX ΔY ΔZ", "10.000  5.000  0.000"}}));
  EXPECT_EQ(rows({{SketchSelKind::Point, 3}, {SketchSelKind::Curve, 0}}), (Rows{{"Point-line distance", "5.000 mm"}}));
  EXPECT_EQ(rows({{SketchSelKind::Point, 0}, {SketchSelKind::Curve, 3}}), (Rows{{"Point-line distance", "10.000 mm"}}));
  // The gap between lines has a meaning here because they are parallel; the total adds the two
  // lengths of 10.
  EXPECT_EQ(rows({{SketchSelKind::Curve, 0}, {SketchSelKind::Curve, 1}}),
            (Rows{{"Angle", "0.00°"}, {"Line gap", "5.000 mm"}, {"Total length", "20.000 mm"}}));
  const Rows circle = rows({{SketchSelKind::Curve, 2}});
  ASSERT_EQ(circle.size(), 4u);
  EXPECT_EQ(circle[0], (MeasureRow{"Radius", "5.000 mm"}));
  EXPECT_EQ(circle[1], (MeasureRow{"Diameter", "10.000 mm"}));
  // The circumference, 2π × 5, formatted by the same function as the measured row so that the
  // rounding agrees.
  EXPECT_EQ(circle[3], (MeasureRow{"Length", i18n::format_number(10.0 * M_PI, 3) + " mm"}));
  // The centre isn't stored as a point. It has to be worked out from the three points on the
  // circle, which gives (20, 0, 0).
  EXPECT_EQ(rows({{SketchSelKind::Point, 0}, {SketchSelKind::Curve, 2}}), (Rows{{"Distance to center", "20.000 mm"}}));
  // From here on French applies, to the label as well as to the decimal separator.
  i18n::LanguageScope french(false);
  EXPECT_EQ(rows({{SketchSelKind::Curve, 0}}), (Rows{{"Longueur", "10,000 mm"}}));
}

}  // namespace
}  // namespace vx::app
