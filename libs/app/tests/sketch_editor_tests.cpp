#include "app/sketch/editor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/commands/run_command.hpp"
#include "app/documents/file_actions.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/sketch/constraints.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/start/app_start.hpp"
#include "app/tests/sketch_editor_fixture.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/polylines/curve_polylines.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;
using sketch_fixture::editor_on;
// The four numbers are read as left, top, right and bottom edges, so kRect[2] - kRect[0] is the
// width, 800 pixels.
constexpr const ViewRect& kRect = sketch_fixture::kSketchRect;

TEST(SketchEditorHistory, EachChangeIsOneStepAndUndoRedoWalkThem) {
  SketchEditor e = editor_on(sketch::empty_sketch());
  EXPECT_TRUE(e.undo.empty());
  ASSERT_TRUE(e.current);

  // A commit that changed nothing records nothing.
  commit_sketch_step(e);
  EXPECT_TRUE(e.undo.empty());

  // The sketch is changed in place and nothing is recorded until the commit, so two points with a
  // commit after each make two steps.
  sketch::add_point(e.sketch, 5, 5);
  commit_sketch_step(e);
  sketch::add_point(e.sketch, 7, 7);
  commit_sketch_step(e);
  EXPECT_EQ(e.undo.size(), 2u);

  // Point 3 is the first point added and still exists after the undo below, so the empty selection
  // there shows that an undo clears it outright rather than only dropping items that are gone.
  select_add(e.selection, {SketchItemKind::Point, 3});
  e.clicked.push_back({1, 1});
  ASSERT_TRUE(sketch_undo(e));
  EXPECT_EQ(e.sketch.points.size(), 4u);
  EXPECT_TRUE(selection_is_empty(e.selection));
  EXPECT_TRUE(e.clicked.empty());
  ASSERT_TRUE(sketch_redo(e));
  EXPECT_EQ(e.sketch.points.size(), 5u);
  EXPECT_FALSE(sketch_redo(e));

  // A new edit after an undo forgets the redo side.
  ASSERT_TRUE(sketch_undo(e));
  // The undo above left one step behind and one ahead. This commit adds a step behind and drops
  // the one ahead, so two undos lead back to the three points of the empty sketch and a third has
  // nothing to take.
  sketch::add_point(e.sketch, 9, 9);
  commit_sketch_step(e);
  EXPECT_TRUE(e.redo.empty());
  ASSERT_TRUE(sketch_undo(e));
  ASSERT_TRUE(sketch_undo(e));
  EXPECT_EQ(e.sketch.points.size(), 3u);
  EXPECT_FALSE(sketch_undo(e));
}

// Each commit puts the state before it on the undo side: first the empty sketch, then x = 0, 1, up
// to 200. That makes 202 states, of which the two oldest are dropped, so the walk back ends at x =
// 1.
TEST(SketchEditorHistory, TheHistoryKeepsTwoHundredSteps) {
  SketchEditor e = editor_on(sketch::empty_sketch());
  const sketch::PointId p = sketch::add_point(e.sketch, 0, 0);
  commit_sketch_step(e);
  for (int i = 1; i <= 201; ++i) {
    e.sketch.points[p.index].pos.x = i;
    commit_sketch_step(e);
  }
  EXPECT_EQ(e.undo.size(), sketch_undo_limit);
  while (sketch_undo(e)) {
  }
  // Indexing the point is valid here only because the empty sketch has left the history; a walk
  // back that far would leave three points and no index 3.
  EXPECT_EQ(e.sketch.points[p.index].pos.x, 1.0);  // the point's first two places are gone
}

// Comparing with == would fail both ways: a NaN would differ from itself, so an untouched sketch
// would look changed, and 0.0 would equal -0.0, so a real change of bits would be missed.
TEST(SketchEditorHistory, SnapshotsCompareBitForBit) {
  SketchSnapshot a{sketch::empty_sketch(), {{0, "w"}}};
  a.sketch.points[0].pos.x = std::numeric_limits<double>::quiet_NaN();
  SketchSnapshot b = a;
  EXPECT_TRUE(same_snapshot(a, b));  // a NaN equals itself
  // Negating a NaN flips its sign bit only, which is enough to make the snapshots differ.
  b.sketch.points[0].pos.x = -std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(same_snapshot(a, b));
  b = a;
  b.sketch.points[1].pos.x = -0.0;
  a.sketch.points[1].pos.x = 0.0;
  EXPECT_FALSE(same_snapshot(a, b));
  // Starts again from equal snapshots, so that the text alone makes the difference: the typed
  // expressions belong to a snapshot as much as the geometry does.
  b = a;
  b.dimension_texts[0].second = "w + 1";
  EXPECT_FALSE(same_snapshot(a, b));
}

TEST(SketchEditorStatus, TheSolveStatusByState) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    sketch::Sketch (*make)();
    const char* text;
    StatusKind kind;
  };
  const Case cases[] = {
      {"starter", [] { return new_sketch_editor().sketch; }, "Fully constrained (DOF 0)", StatusKind::Ok},
      {"free point",
       [] {
         sketch::Sketch s = sketch::empty_sketch();
         // A point that nothing holds can move in x and in y, hence the two degrees of freedom.
         sketch::add_point(s, 3, 4);
         return s;
       },
       "2 degree(s) of freedom", StatusKind::Warn},
      {"conflict",
       [] {
         sketch::Sketch s = sketch::empty_sketch();
         const auto a = sketch::add_point(s, 0, 0);
         const auto b = sketch::add_point(s, 10, 0);
         const auto l = sketch::add_line(s, a, b);
         s.points[a.index].fixed = true;
         // One line cannot be 10 and 20 long at once. Both lengths are counted as conflicting, not
         // just the one added last, so the text says 2.
         s.constraints.push_back(sketch::kind::Length{l, 10});
         s.constraints.push_back(sketch::kind::Length{l, 20});
         return s;
       },
       "2 conflicting constraint(s)", StatusKind::Critical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SketchEditor e;
    // Loading alone solves the sketch and publishes its status; no view and no commit are needed
    // for that.
    load_sketch(e, c.make());
    EXPECT_EQ(e.status_text, c.text);
    EXPECT_EQ(e.status_kind, c.kind);
    ASSERT_TRUE(e.report);
  }
  // A report filled in by hand reaches the redundant case without a sketch that produces it. The
  // text takes the number of entries in the list, here 3, and not the indices they hold.
  SketchEditor e;
  sketch::SolveReport r;
  r.redundant = {1, 2, 3};
  r.dof = 2;
  publish_solve_status(e, r);
  EXPECT_EQ(e.status_text, "3 redundant constraint(s) \u00b7 DOF 2");
  EXPECT_EQ(e.status_kind, StatusKind::Warn);
}

TEST(SketchEditorView, PixelsAndSketchPointsMapBothWays) {
  SketchEditor e = editor_on(new_sketch_editor().sketch);
  // The round trip is held to 1e-3 only, because a position loses precision on its way through
  // screen coordinates.
  for (const DVec2 p : {DVec2{10, 10}, DVec2{40, 30}, DVec2{-5, 2.5}}) {
    const ScreenPoint s = sketch_to_screen(e, p.x, p.y, kRect);
    const auto back = screen_to_sketch(e, s[0], s[1], kRect);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, p.x, 1e-3);
    EXPECT_NEAR(back->y, p.y, 1e-3);
  }
  // The fit centres the rectangle: its middle maps to the viewport's middle, and +Y goes up the screen.
  const ScreenPoint mid = sketch_to_screen(e, 25, 20, kRect);
  EXPECT_NEAR(mid[0], 400, 0.5);
  EXPECT_NEAR(mid[1], 300, 0.5);
  // Screen y grows downwards, so the higher sketch point must have the smaller pixel value.
  EXPECT_LT(sketch_to_screen(e, 25, 30, kRect)[1], mid[1]);
  EXPECT_GT(e.pixels_per_unit, 1.0f);
  EXPECT_TRUE(e.sampling.box_valid);

  // Looking along the plane: no point under the pixel; the camera target's projection stands in.
  e.camera.pitch = 0.0f;
  // With pitch and yaw both zero the view direction lies in the sketch plane, so the ray through a
  // pixel never crosses it. The target (3, 4, 0) projects to (3, 4), which is what
  // pointer_sketch_point falls back on.
  e.camera.yaw = 0.0f;
  e.camera.target = {3, 4, 0};
  EXPECT_FALSE(screen_to_sketch(e, 400, 300, kRect));
  EXPECT_EQ(pointer_sketch_point(e, 400, 300, kRect), (DVec2{3, 4}));
}

TEST(SketchEditorView, OnlyANewPlaneRefitsAndAnEmptySketchFitsTheDefaultExtent) {
  SketchEditor e = editor_on(sketch::empty_sketch());
  // 60 units across the 600-pixel height with the margin of 1.4.
  EXPECT_NEAR(e.pixels_per_unit, 600.0 / (60.0 * 1.4), 0.05);
  // Moving the camera twice as far away halves the scale, from about 7.14 to 3.57 pixels per unit.
  // Preparing the same plane again must update pixels_per_unit to that value without fitting the
  // view anew.
  e.camera.distance *= 2;
  EXPECT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  EXPECT_NEAR(e.pixels_per_unit, 600.0 / (60.0 * 1.4) / 2, 0.05);  // the user's view stays
  const SketchPlaneFrame xz{0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Another plane frame makes the earlier view meaningless, so the fit runs again and the doubled
  // distance is lost.
  EXPECT_TRUE(prepare_sketch_view(e, xz, kRect));
  EXPECT_NEAR(e.pixels_per_unit, 600.0 / (60.0 * 1.4), 0.05);
  // A view only 7 pixels wide is too narrow to prepare, and the call reports it by returning
  // false.
  EXPECT_FALSE(prepare_sketch_view(e, xz, ViewRect{0, 0, 7, 600}));
}

TEST(SketchEditorView, TheFitTakesATextsLettersNotItsAnchorAlone) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::Text t;
  t.anchor = sketch::add_point(s, 100, 100);
  t.height = 20;
  t.content = "Vextrel bracket";
  s.texts.push_back(t);
  // The bounds are taken before the sketch is moved into the editor below, since s must not be
  // read after that.
  const auto box = sketch::text_bounds(s, 0);
  ASSERT_TRUE(box);
  // Guards the test itself: the letters have to reach far beyond the anchor, or a fit around the
  // anchor alone could pass as well.
  ASSERT_GT(box->max_x - box->min_x, 100.0);
  SketchEditor e = editor_on(std::move(s));
  for (const DVec2 corner : {DVec2{box->min_x, box->min_y}, DVec2{box->max_x, box->max_y}}) {
    SCOPED_TRACE(::testing::Message() << corner.x << ", " << corner.y);
    const ScreenPoint at = sketch_to_screen(e, corner.x, corner.y, kRect);
    EXPECT_GT(at[0], kRect[0]);
    EXPECT_LT(at[0], kRect[2]);
    EXPECT_GT(at[1], kRect[1]);
    EXPECT_LT(at[1], kRect[3]);
  }
  // The letters fill the view rather than a speck in its middle.
  EXPECT_GT((box->max_x - box->min_x) * e.pixels_per_unit, 0.5 * (kRect[2] - kRect[0]));
}

TEST(SketchEditorView, PickingPrefersPointsThenCurvesInKindOrderThenLines) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 10, 10);
  const auto b = sketch::add_point(s, 30, 10);
  sketch::add_line(s, a, b);                                 // line 2
  const auto c = sketch::add_point(s, 20, 30);
  sketch::add_circle(s, c, 5);                               // through (25, 30)
  // The arc runs from angle 0 to 1 radian on the circle's own radius and centre, so a place at
  // angle 0.5 is equally far from both.
  sketch::add_arc(s, sketch::add_point(s, 20, 30), 5, 0, 1);  // the same place as the circle
  SketchEditor e;
  load_sketch(e, std::move(s));
  // Picking turns its pixel radii into sketch units with this scale, so setting it by hand is
  // enough and no camera is needed.
  e.pixels_per_unit = 10.0f;  // 14 px = 1.4 units, 9 px = 0.9 units

  struct Case {
    DVec2 at;
    std::optional<SketchItem> hit;
  };
  // Traced at 10 pixels per unit: (10.5, 10.5) is 0.71 from the point and 0.5 from the line, yet
  // the point wins since it is within its own 1.4. (20, 12) is 2 units from the line, beyond 0.9,
  // and hits nothing.
  const Case cases[] = {
      {{10.5, 10.5}, SketchItem{SketchItemKind::Point, a.index}},   // a point wins over its line
      {{20, 10.5}, SketchItem{SketchItemKind::Line, 2}},
      {{20 + 5.3 * std::cos(0.5), 30 + 5.3 * std::sin(0.5)}, SketchItem{SketchItemKind::Circle, 0}},  // a tie: circles first
      {{20, 12}, std::nullopt},
      {{50, 0.5}, SketchItem{SketchItemKind::Line, 0}},             // the X axis
      {{0.5, 50}, SketchItem{SketchItemKind::Line, 1}},             // the Y axis
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.at.x << ", " << k.at.y);
    EXPECT_EQ(pick_sketch_item(e, k.at.x, k.at.y), k.hit);
  }
  // Touch doubles the radii: a point 2 units away (20 px) is reached.
  EXPECT_EQ(pick_sketch_item(e, 12, 10), (SketchItem{SketchItemKind::Line, 2}));
  e.touch_seen = true;
  EXPECT_EQ(pick_sketch_item(e, 12, 10), (SketchItem{SketchItemKind::Point, a.index}));
}

TEST(SketchEditorSelection, AddToggleAndThePickMemory) {
  SketchEditor e;
  const SketchItem line{SketchItemKind::Line, 4};
  const SketchItem circle{SketchItemKind::Circle, 1};
  select_add(e.selection, line);
  // Adding an item a second time must leave neither a second index nor a second pick.
  select_add(e.selection, line);
  EXPECT_EQ(e.selection.items.lines, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(e.selection.picks.size(), 1u);
  select_toggle(e.selection, circle);
  select_toggle(e.selection, circle);
  EXPECT_TRUE(e.selection.items.circles.empty());
  select_toggle(e.selection, circle);
  // The items are kept in one list per kind, which loses the order between kinds; picks keeps the
  // order in which they were chosen, line before circle.
  EXPECT_EQ(e.selection.picks, (std::vector<SketchItem>{line, circle}));
  clear_selection(e.selection);
  EXPECT_TRUE(selection_is_empty(e.selection));

  // One click more than the memory holds: the first is pushed out, so point 2 is now the oldest.
  for (std::uint64_t i = 1; i <= 17; ++i) record_selection_click(e, {SketchItemKind::Point, i}, {double(i), 0});
  ASSERT_EQ(e.pick_memory.size(), pick_memory_size);
  EXPECT_EQ(e.pick_memory.front().item.index, 2u);
  // Point 5 is already remembered from its first click. The new click puts it last with its new
  // place, and the memory does not grow.
  record_selection_click(e, {SketchItemKind::Point, 5}, {50, 0});
  EXPECT_EQ(e.pick_memory.back(), (PickMemoryEntry{{SketchItemKind::Point, 5}, {50, 0}}));
  EXPECT_EQ(e.pick_memory.size(), pick_memory_size);
}

TEST(SketchEditorFormat, ConstructionAndCenterlineToggles) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto l = sketch::add_line(s, sketch::add_point(s, 0, 5), sketch::add_point(s, 9, 5));
  s.lines[l.index].construction = true;
  const auto c = sketch::add_circle(s, sketch::add_point(s, 20, 20), 3);
  SketchEditor e;
  load_sketch(e, std::move(s));

  // The selection starts mixed, the line being construction and the circle not. The first toggle
  // turns both on instead of flipping each, and the second turns both off. The items are selected
  // anew each round because the toggle clears the selection.
  for (bool expected : {true, false}) {
    select_add(e.selection, {SketchItemKind::Line, l.index});
    select_add(e.selection, {SketchItemKind::Circle, c.index});
    toggle_construction(e);
    EXPECT_EQ(e.sketch.lines[l.index].construction, expected);
    EXPECT_EQ(e.sketch.circles[c.index].construction, expected);
    EXPECT_TRUE(selection_is_empty(e.selection));
  }
  // Two toggles of two items each make two steps: a step covers the whole selection.
  EXPECT_EQ(e.undo.size(), 2u);

  // A construction line becomes a centerline without its construction flag; the axes never change.
  e.sketch.lines[l.index].construction = true;
  select_add(e.selection, {SketchItemKind::Line, l.index});
  // An axis is put into the selection on purpose: the toggle must pass over it and still change
  // the other line.
  select_add(e.selection, {SketchItemKind::Line, e.sketch.axes.first.index});
  toggle_centerline(e);
  EXPECT_TRUE(e.sketch.lines[l.index].centerline);
  EXPECT_FALSE(e.sketch.lines[l.index].construction);
  EXPECT_FALSE(e.sketch.lines[e.sketch.axes.first.index].centerline);
  EXPECT_TRUE(e.sketch.lines[e.sketch.axes.first.index].construction);
}

TEST(SketchEditorFormat, DetachFreesTheWholeLinkedShapeAndSaysHowManyPoints) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 0, 5);
  const auto b = sketch::add_point(s, 9, 5);
  sketch::add_line(s, a, b);
  const auto other = sketch::add_point(s, 4, 4);
  const auto plain = sketch::add_line(s, sketch::add_point(s, 0, 9), sketch::add_point(s, 5, 9));
  // Both ends of the first line are linked to source 7 and the lone point to source 8, so the
  // source decides which points are freed together.
  for (auto [p, source] : {std::pair{a, 7u}, {b, 7u}, {other, 8u}}) {
    s.points[p.index].fixed = true;
    s.points[p.index].link = sketch::Link{source, 0};
  }
  SketchEditor e;
  load_sketch(e, std::move(s));

  // One end picked frees both ends of the projected segment, not the other source's point.
  select_add(e.selection, {SketchItemKind::Point, a.index});
  detach_selected_points(e);
  EXPECT_FALSE(e.sketch.points[a.index].link);
  EXPECT_FALSE(e.sketch.points[b.index].link);
  EXPECT_TRUE(e.sketch.points[other.index].link);
  // Detaching removes the link but leaves the point fixed, so the shape stays where it was.
  EXPECT_TRUE(e.sketch.points[b.index].fixed);
  EXPECT_EQ(e.status_text, "2 point(s) detached from their source");
  EXPECT_EQ(e.status_kind, StatusKind::Neutral);
  EXPECT_TRUE(selection_is_empty(e.selection));
  EXPECT_EQ(e.undo.size(), 1u);

  // A line with no linked end still answers, with 0, and records no step.
  select_add(e.selection, {SketchItemKind::Line, plain.index});
  detach_selected_points(e);
  EXPECT_EQ(e.status_text, "0 point(s) detached from their source");
  EXPECT_EQ(e.undo.size(), 1u);
}

TEST(SketchEditorTools, ChoosingAToolWritesItsNameAndHint) {
  SketchEditor e;
  e.sketch = sketch::empty_sketch();
  {
    i18n::LanguageScope french(false);
    // The kind has to be set before the tool is chosen, because the name written to the status
    // line is that of the chosen polygon kind.
    e.options.polygon_kind = PolygonKind::Edge;
    set_sketch_tool(e, SketchTool::Polygon);
    EXPECT_EQ(e.status_text,
              "Polygone par arete : Circonscrit / inscrit : centre puis milieu d'arete / sommet. Arete : deux "
              "sommets puis le cote.");
  }
  i18n::LanguageScope english(true);
  set_sketch_tool(e, SketchTool::Select);
  // The select tool has no hint, so its name stands alone without the colon.
  EXPECT_EQ(e.status_text, "Select");
  EXPECT_EQ(e.status_kind, StatusKind::Neutral);
  set_sketch_tool(e, SketchTool::Circle3);
  EXPECT_EQ(e.family[2], SketchTool::Circle3);
  set_sketch_tool(e, SketchTool::Spline);
  // Each family remembers the tool last chosen from it. The spline belongs to none of the four, so
  // choosing it leaves them alone, with the three-point circle still in its place.
  EXPECT_EQ(e.family, (std::array{SketchTool::Polyline, SketchTool::Rectangle, SketchTool::Circle3, SketchTool::Arc3}));
  // The names shown differ from the enumerators: Polyline is presented as the line and Line as the
  // segment.
  EXPECT_EQ(sketch_tool_name(SketchTool::Polyline), "Line");
  EXPECT_EQ(sketch_tool_name(SketchTool::Line), "Segment");
  EXPECT_EQ(sketch_tool_name(SketchTool::RectPattern), "Rectangular pattern");
  EXPECT_EQ(line_label(e.sketch, e.sketch.axes.second.index), "Y axis");
}

// ---- opening and leaving through the application

AppState plate_state() {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  // The rebuild started with the new state is waited for, so a test begins with none still
  // running.
  wait_for_rebuild(app);
  return app;
}

sketch::Sketch& stored_sketch(AppState& app) {
  // Gives a reference into the live document, so writing through it bypasses the journal. It needs
  // the first feature to be a sketch; std::get throws otherwise.
  return std::get<doc::feature_kind::Sketch>(app.document->parts[0].features[0].kind).value.sketch;
}

TEST(SketchEditorSession, ReopenAndFinishWritesNothingAndDimensionTextsSurvive) {
  AppState app = plate_state();
  // A dimension of the sketch bound to an expression, and another binding of the feature.
  auto& part = app.document->parts[0];
  sketch::Sketch& stored = stored_sketch(app);
  // The index the new constraint is about to get. The binding's field name is built from it, as
  // "c" followed by the number.
  const std::size_t dim = stored.constraints.size();
  const sketch::Line& side = stored.lines[2];
  // The distance is set to the side's present length, so the added dimension does not pull the
  // sketch out of shape.
  stored.constraints.push_back(sketch::kind::Distance{side.a, side.b, std::hypot(stored.points[side.b.index].pos.x - stored.points[side.a.index].pos.x, stored.points[side.b.index].pos.y - stored.points[side.a.index].pos.y)});
  (void)sketch::solve_sketch(stored);
  const std::string length = std::to_string(std::get<sketch::kind::Distance>(stored.constraints[dim]).v);
  part.bindings.push_back({part.features[0].id, "c" + std::to_string(dim), length});
  // A binding of another feature with a similar field name: it must not show up among the sketch's
  // dimension texts, and must outlive the finish.
  part.bindings.push_back({doc::FeatureId{99}, "c0", "1"});
  const doc::Document before = *app.document;

  ASSERT_TRUE(open_feature_editor(app, part.features[0].id, true));
  EXPECT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(app.sketch_editor->dimension_texts,
            (std::vector<std::pair<std::uint64_t, std::string>>{{dim, length}}));
  close_sketch_edit(app, true);
  EXPECT_TRUE(*app.document == before);
  EXPECT_TRUE(app.journal->done.empty());
  wait_for_rebuild(app);

  // An edit is written as one step; the binding keeps its place with its new text, a text for a
  // constraint that is no dimension is dropped.
  ASSERT_TRUE(open_feature_editor(app, part.features[0].id, true));
  SketchEditor& e = *app.sketch_editor;
  // The second text names an index past the last constraint, so it has no dimension to belong to
  // and must not become a binding.
  e.dimension_texts = {{dim, "41"}, {e.sketch.constraints.size() + 5, "x"}};
  sketch::add_point(e.sketch, 3, 3);
  commit_sketch_step(e);
  close_sketch_edit(app, true);
  ASSERT_EQ(app.journal->done.size(), 1u);
  const auto& bindings = app.document->parts[0].bindings;
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[0].expression, "41");
  EXPECT_EQ(bindings[1].feature, doc::FeatureId{99});
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(SketchEditorSession, TheSketchRowsOfTheCommandSetRunInTheOpenSketch) {
  AppState app = plate_state();
  namespace ac = app_command;
  // Closed: the sketch rows are not available, in both languages.
  const auto refused = run_app_command(app, ac::SketchTool{SketchTool::Polyline});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text.en, "command not available: " + command_id(ac::SketchTool{SketchTool::Polyline}));
  EXPECT_TRUE(refused.error().text.fr.starts_with("commande non disponible : "));

  ASSERT_TRUE(open_feature_editor(app, app.document->parts[0].features[0].id, true));
  SketchEditor& e = *app.sketch_editor;
  EXPECT_TRUE(run_app_command(app, ac::SketchTool{SketchTool::Polyline}));
  EXPECT_EQ(e.tool, SketchTool::Polyline);
  EXPECT_TRUE(run_app_command(app, ac::SketchPolygon{PolygonKind::Inscribed}));
  EXPECT_EQ(e.tool, SketchTool::Polygon);
  EXPECT_EQ(e.options.polygon_kind, PolygonKind::Inscribed);
  EXPECT_TRUE(run_app_command(app, ac::SketchSlot{SlotKind::Overall}));
  EXPECT_EQ(e.options.slot_kind, SlotKind::Overall);
  EXPECT_TRUE(run_app_command(app, ac::SketchShow{SketchLayer::Grid}));
  EXPECT_FALSE(e.show[0]);
  // Set by hand so that the command has something to clear; with the flag off, the view is due for
  // a new fit.
  e.camera_fitted = true;
  EXPECT_TRUE(run_app_command(app, ac::SketchLookAt{}));
  EXPECT_FALSE(e.camera_fitted);
  EXPECT_TRUE(run_app_command(app, ac::SketchInsert{}));  // the drawing file dialog
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::InsertDrawing);
  app.files->dialog.reset();

  select_add(e.selection, {SketchItemKind::Line, 2});
  EXPECT_TRUE(run_app_command(app, ac::SketchFormat{SketchFormatKind::Construction}));
  EXPECT_TRUE(e.sketch.lines[2].construction);
  // The line is selected again because the format command before it emptied the selection.
  select_add(e.selection, {SketchItemKind::Line, 2});
  EXPECT_TRUE(run_app_command(app, ac::Dimension{DimensionTool::Length}));
  // The command counts as run although a single line cannot be parallel to anything: the result
  // tells whether the command was available, and the refusal itself goes to the status line.
  EXPECT_TRUE(run_app_command(app, ac::Constrain{RelationKind::Parallel}));  // refused on the status line
  EXPECT_FALSE(e.status_text.empty());

  // The application's undo walks the sketch's own history while it is open.
  const std::size_t steps = e.undo.size();
  undo(app);
  EXPECT_EQ(e.undo.size(), steps - 1);
  // Closing with false leaves the document's journal without a step, whatever was tried in the
  // editor.
  close_sketch_edit(app, false);
  EXPECT_TRUE(app.journal->done.empty());
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// The whole road of a new sketch: clicks through the screen, commands, typed dimensions, a trim, the
// finish that writes the sketch with its binding, and a reopening that writes nothing.
TEST(SketchEditorSession, DrawConstrainDimensionTrimFinishAndReopen) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  // The parameter has to exist before the editor opens, as its name is expected among those the
  // editor offers right after.
  app.document->parts[0].parameters.push_back({"w", "50", doc::Unit::Length});
  ASSERT_TRUE(insert_feature(app, features::testing::sketch_feature(3, sketch::empty_sketch())));
  const doc::FeatureId id{3};
  ASSERT_TRUE(open_feature_editor(app, id, true));
  SketchEditor& e = *app.sketch_editor;
  EXPECT_EQ(e.parameter_names, std::vector<std::string>{"w"});
  ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  e.show[static_cast<std::size_t>(SketchLayer::Snap)] = false;
  // Clicks go by way of screen pixels, as a pointer's would, so the view must be prepared first
  // and the resulting positions are only nearly the ones given.
  const auto click = [&](DVec2 at, bool ctrl = false) {
    const ScreenPoint p = sketch_to_screen(e, at.x, at.y, kRect);
    sketch_viewport_input(e, kRect, p[0], p[1], ctrl);
  };

  set_sketch_tool(e, SketchTool::Polyline);
  for (DVec2 p : {DVec2{10, 10}, DVec2{50, 10}, DVec2{50, 35}, DVec2{10, 35}}) click(p);
  click({10.1, 10.1}, true);
  cancel_sketch_tool(e);
  const std::uint64_t corner = e.sketch.lines[2].a.index;
  select_add(e.selection, {SketchItemKind::Point, corner});
  ASSERT_TRUE(run_app_command(app, app_command::Constrain{RelationKind::Fix}));
  // Four corners have 8 freedoms. Fixing one takes 2, this relation 1 and the two dimensions below
  // 2; the remaining 3 are held by relations the first three sides received while being drawn.
  select_add(e.selection, {SketchItemKind::Line, 5});
  ASSERT_TRUE(run_app_command(app, app_command::Constrain{RelationKind::HorizontalVertical}));
  // The Dimension tool: a side then empty space, the other side clicked twice; each opens the value
  // entry, where the typed text is committed with Enter.
  ASSERT_TRUE(run_app_command(app, app_command::SketchTool{SketchTool::Dimension}));
  const auto type = [&](std::string text) {
    ASSERT_TRUE(e.entry);
    e.entry->text = std::move(text);
    commit_open_entry(e);
    EXPECT_FALSE(e.entry);
  };
  click({30, 10});
  click({30, -20});
  ASSERT_TRUE(e.entry);
  // Kept to check at the end that the binding written to the document names this very dimension.
  const std::uint64_t width = e.entry->constraint;
  EXPECT_NEAR(std::stod(e.entry->text), 40.0, 1e-3);  // as measured: the clicks went through the screen
  // The corner lies where its click landed, a screen point in floats away from (10, 10).
  const DVec2 fixed = e.sketch.points[corner].pos;
  EXPECT_NEAR(fixed.x, 10, 1e-4);
  // The parameter's name is typed instead of a number; it evaluates to 50, so the right side moves
  // from x = 50 to x = 60, where the next clicks look for it.
  type("w");
  click({60, 20});  // the width is 50 now: the fixed corner stayed
  click({60, 20});
  type("20");
  EXPECT_EQ(e.status_text, "Fully constrained (DOF 0)");
  EXPECT_EQ(e.sketch.points[corner].pos, fixed);
  EXPECT_NEAR(e.sketch.points[e.sketch.lines[2].b.index].pos.x - fixed.x, 50, 1e-6);

  // A stray line drawn and trimmed away, its free ends with it: the sketch is whole again.
  const std::size_t points = e.sketch.points.size();
  set_sketch_tool(e, SketchTool::Line);
  click({70, 50}, true);
  click({90, 50}, true);
  EXPECT_NE(e.status_text, "Fully constrained (DOF 0)");
  set_sketch_tool(e, SketchTool::Trim);
  // Nothing crosses the stray line, so the trim takes all of it. Two axes and four sides remain,
  // six lines in all.
  click({80, 50});
  EXPECT_EQ(e.sketch.lines.size(), 6u);
  EXPECT_EQ(e.sketch.points.size(), points);
  EXPECT_EQ(e.status_text, "Fully constrained (DOF 0)");

  const std::size_t steps = app.journal->done.size();
  close_sketch_edit(app, true);
  // The drawing, the dimensions and the trim reach the journal as a single step, however many
  // steps the sketch's own history took.
  ASSERT_EQ(app.journal->done.size(), steps + 1);
  const doc::Part& part = app.document->parts[0];
  // Only the width is bound: the height was typed as the plain number 20, which leaves no
  // expression to keep.
  ASSERT_EQ(part.bindings.size(), 1u);
  EXPECT_EQ(part.bindings[0].feature, id);
  EXPECT_EQ(part.bindings[0].field, "c" + std::to_string(width));
  EXPECT_EQ(part.bindings[0].expression, "w");
  wait_for_rebuild(app);

  const doc::Document before = *app.document;
  ASSERT_TRUE(open_feature_editor(app, id, true));
  // The text "w" comes back from the stored binding, and finishing without a change must again
  // write no step and leave the document equal.
  EXPECT_EQ(app.sketch_editor->dimension_texts.size(), 1u);
  close_sketch_edit(app, true);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_TRUE(*app.document == before);
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app
