// The select tool's clicks, paths, drags and boxes, the Delete command and the workspace's keys, driven
// through the screen as the window drives them.
#include "app/sketch/select_tool.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "tessellate/screen_points.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;

constexpr ViewRect kRect{0, 0, 800, 600};

// A 30 × 20 rectangle at (10, 10) with its width dimensioned, a circle with a diameter, a free circle and
// a four-point spline.
struct Desk {
  SketchEditor e;
  sketch::Rectangle rect;
  sketch::CircleId sized, free;
  sketch::SplineId spline;
  std::uint64_t width = 0, diameter = 0;  // their constraints
  Desk() {
    sketch::Sketch s = sketch::empty_sketch();
    rect = sketch::add_rectangle(s, 10, 10, 30, 20);
    width = s.constraints.size();
    s.constraints.push_back(sketch::kind::HorizontalDistance{rect.p0, rect.p1, 30});
    sized = sketch::add_circle(s, sketch::add_point(s, 60, 20), 4);
    diameter = s.constraints.size();
    s.constraints.push_back(sketch::kind::Diameter{sized, 8});
    free = sketch::add_circle(s, sketch::add_point(s, 60, 40), 3);
    spline = sketch::add_spline(s, {sketch::add_point(s, 0, -20), sketch::add_point(s, 10, -15), sketch::add_point(s, 20, -20),
                                    sketch::add_point(s, 30, -15)});
    load_sketch(e, std::move(s));
    EXPECT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  }
  ScreenPoint at(DVec2 p) const { return sketch_to_screen(e, p.x, p.y, kRect); }
  void frame(PointerFacts f) { route_sketch_pointer(e, kRect, f); }
  void click(DVec2 p) { frame({.position = at(p), .hovered = true, .clicked = true}); }
  void double_click(DVec2 p) { frame({.position = at(p), .hovered = true, .double_clicked = true}); }
  // A press at `from`, `frames` drag frames to `to`, and the release there.
  void drag(DVec2 from, DVec2 to, int frames = 30, bool shift = false) {
    frame({.position = at(from), .hovered = true, .drag_started = true, .press_position = at(from), .primary_down = true});
    for (int k = 1; k <= frames; ++k) {
      const DVec2 p{from.x + (to.x - from.x) * k / frames, from.y + (to.y - from.y) * k / frames};
      frame({.position = at(p), .hovered = true, .dragging = true, .press_position = at(from), .primary_down = true, .shift = shift});
    }
    frame({.position = at(to), .hovered = true, .drag_stopped = true, .press_position = at(from), .shift = shift});
  }
  std::uint64_t bottom() const { return rect.l0.index; }
};

TEST(SketchSelectTool, ClicksToggleAndRememberLabelsSelectTheirConstraint) {
  Desk d;
  d.click({25, 10});
  d.click({25, 10});
  EXPECT_TRUE(selection_is_empty(d.e.selection));
  ASSERT_EQ(d.e.pick_memory.size(), 1u);
  EXPECT_EQ(d.e.pick_memory[0].item, (SketchItem{SketchItemKind::Line, d.bottom()}));
  d.click({25, 10});
  // A label: its constraint, and the items go.
  const ScreenPoint label = d.at({25, 0});
  d.e.label_rects = {{d.width, {label[0] - 8, label[1] - 5, label[0] + 8, label[1] + 5}}};
  d.click({25, 0});
  EXPECT_EQ(d.e.selected_constraint, d.width);
  EXPECT_TRUE(selection_is_empty(d.e.selection));
  EXPECT_TRUE(d.e.scroll_constraints);
  // Empty canvas: both cleared.
  d.e.label_rects.clear();
  d.click({25, 10});
  d.click({-30, 30});
  EXPECT_TRUE(selection_is_empty(d.e.selection));
  EXPECT_FALSE(d.e.selected_constraint);
}

TEST(SketchSelectTool, ADoubleClickTakesTheWholePath) {
  Desk d;
  d.double_click({25, 30});
  EXPECT_EQ(d.e.selection.items.lines.size(), 4u);
  EXPECT_TRUE(d.e.selection.items.circles.empty());
  clear_selection(d.e.selection);
  d.double_click({63, 40});
  EXPECT_EQ(d.e.selection.picks, (std::vector<SketchItem>{{SketchItemKind::Circle, d.free.index}}));
  clear_selection(d.e.selection);
  EXPECT_FALSE(select_connected_chain(d.e, kRect, d.at({10, 10})[0], d.at({10, 10})[1]));  // a corner point

  // The Scale tool takes the path the same way ("double-click: the whole path").
  set_sketch_tool(d.e, SketchTool::Scale);
  d.double_click({25, 30});
  EXPECT_EQ(d.e.selection.items.lines.size(), 4u);
  EXPECT_EQ(d.e.tool, SketchTool::Scale);
  set_sketch_tool(d.e, SketchTool::Select);
  clear_selection(d.e.selection);

  // A closed curve joins the path through the points put on it; points that only lie together do not.
  const sketch::PointId on_free = sketch::add_point(d.e.sketch, 63, 40);
  d.e.sketch.constraints.push_back(sketch::kind::PointOnCircle{on_free, d.free});
  const sketch::LineId spoke = sketch::add_line(d.e.sketch, on_free, sketch::add_point(d.e.sketch, 80, 40));
  const sketch::PointId apart = sketch::add_point(d.e.sketch, 80, 40);  // at the spoke's end, another point
  sketch::add_line(d.e.sketch, apart, sketch::add_point(d.e.sketch, 80, 50));
  ++d.e.revision;
  d.double_click({57, 40});
  EXPECT_EQ(d.e.selection.items.circles, std::vector<std::uint64_t>{d.free.index});
  EXPECT_EQ(d.e.selection.items.lines, std::vector<std::uint64_t>{spoke.index});
}

TEST(SketchSelectTool, DragsMoveWhatThePressHoldsAsOneStep) {
  Desk d;
  const std::size_t steps = d.e.undo.size();
  // A free circle follows by its radius, a sized one by its centre.
  d.drag({63, 40}, {65, 40});
  EXPECT_NEAR(d.e.sketch.circles[d.free.index].radius, 5, 1e-3);
  EXPECT_EQ(d.e.undo.size(), steps + 1);
  const sketch::PointId centre = d.e.sketch.circles[d.sized.index].center;
  d.drag({64, 20}, {64, 25});
  EXPECT_NEAR(d.e.sketch.points[centre.index].pos.y, 25, 1e-3);
  EXPECT_NEAR(d.e.sketch.circles[d.sized.index].radius, 4, 1e-9);
  EXPECT_EQ(d.e.undo.size(), steps + 2);
  // A fixed end stays.
  d.e.sketch.points[d.rect.p0.index].fixed = true;
  const DVec2 fixed = d.e.sketch.points[d.rect.p0.index].pos;
  d.drag({10, 20}, {5, 20});
  EXPECT_EQ(d.e.sketch.points[d.rect.p0.index].pos, fixed);
  ASSERT_TRUE(sketch_undo(d.e));
  ASSERT_TRUE(sketch_undo(d.e));
  EXPECT_NEAR(d.e.sketch.points[centre.index].pos.y, 20, 1e-9);
}

TEST(SketchSelectTool, BoxesTakeWholeItemsLeftToRightAndTouchedOnesRightToLeft) {
  Desk d;
  // Around the left half of the bottom side and its corner: left to right takes the corner only.
  d.drag({5, 5}, {25, 15});
  EXPECT_EQ(d.e.selection.picks, (std::vector<SketchItem>{{SketchItemKind::Point, d.rect.p0.index}}));
  // Right to left also takes the two sides it crosses.
  d.drag({25, 15}, {5, 5});
  EXPECT_EQ(d.e.selection.items.points.size(), 1u);
  EXPECT_EQ(d.e.selection.items.lines.size(), 2u);
  // With Shift it adds; around the origin it never takes the origin or the axes.
  d.drag({-3, -3}, {3, 3}, 5, true);
  EXPECT_EQ(d.e.selection.items.lines.size(), 2u);
  d.drag({-3, 3}, {3, -3}, 5);
  EXPECT_TRUE(selection_is_empty(d.e.selection));
}

// What a box holds is judged on the points the screen shows: the sketch's points and its curves as the
// workspace samples them, each mapped by the one rule of plane points, in floats after the plane.
TEST(SketchSelectTool, ABoxJustAroundACurveAsItIsDrawnTakesIt) {
  Desk d;
  d.e.camera.yaw += 0.37f;
  d.e.camera.pitch -= 0.21f;
  update_view_metrics(d.e, kRect);
  const tessellate::PlaneFrame frame = sketch_plane_frame(d.e);
  const tessellate::ScreenView view = sketch_screen_view(d.e, kRect);
  for (const DVec2 p : {DVec2{10, 10}, DVec2{-13.7, 41.3}, DVec2{60.1, 19.9}, DVec2{1e-3, 250}}) {
    const std::vector<tessellate::Point2> one{{p.x, p.y}};
    EXPECT_EQ(sketch_to_screen(d.e, p.x, p.y, kRect), tessellate::points_to_screen(one, frame, view)[0]);
  }
  const sketch::PathCurve curves[] = {d.free, d.spline};
  const SketchItem items[] = {{SketchItemKind::Circle, d.free.index}, {SketchItemKind::Spline, d.spline.index}};
  const auto drawn = tessellate::entity_screen_polylines(curves, d.e.sketch, sketch_fine_policy(d.e), frame, view);
  ASSERT_EQ(drawn.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    ASSERT_GT(drawn[k].points.size(), 8u);
    ScreenPoint lo = drawn[k].points[0], hi = lo;
    for (const ScreenPoint& q : drawn[k].points) {
      lo = {std::min(lo[0], q[0]), std::min(lo[1], q[1])};
      hi = {std::max(hi[0], q[0]), std::max(hi[1], q[1])};
    }
    box_select(d.e, kRect, lo, hi, false);
    EXPECT_TRUE(std::ranges::find(d.e.selection.picks, items[k]) != d.e.selection.picks.end()) << k;
  }
}

TEST(SketchSelectTool, DeleteTakesSplinePointsOutOrDeletesItems) {
  i18n::LanguageScope english(true);
  Desk d;
  SketchEditor& e = d.e;
  const sketch::PointId inner = e.sketch.splines[d.spline.index].points[1];
  select_add(e.selection, {SketchItemKind::Point, inner.index});
  delete_selection(e);
  EXPECT_EQ(e.sketch.splines[d.spline.index].points.size(), 3u);
  // An open spline keeps two points, and says so.
  for (int k = 0; k < 2; ++k)
    for (sketch::PointId p : e.sketch.splines[d.spline.index].points) select_add(e.selection, {SketchItemKind::Point, p.index});
  delete_selection(e);
  EXPECT_EQ(e.sketch.splines[d.spline.index].points.size(), 2u);
  EXPECT_EQ(e.status_text, "Point kept: the spline already has the minimum number of points");

  // Deleting the sized circle takes its diameter; the width's text moves with the renumbering.
  // Deleting the sized circle takes its diameter and that dimension's text; the selected constraint
  // goes with it, the width's text stays.
  e.dimension_texts = {{d.width, "w"}, {d.diameter, "d"}};
  e.selected_constraint = d.diameter;
  select_add(e.selection, {SketchItemKind::Circle, d.sized.index});
  delete_selection(e);
  EXPECT_EQ(e.sketch.circles.size(), 1u);
  EXPECT_EQ(e.dimension_texts, (std::vector<std::pair<std::uint64_t, std::string>>{{d.width, "w"}}));
  EXPECT_FALSE(e.selected_constraint);
}

TEST(SketchKeys, EscapeEnterDeleteAndUndoInTheirOrder) {
  i18n::LanguageScope english(true);
  Desk d;
  SketchEditor& e = d.e;
  // Escape with two spline points leaves an open spline; Enter does the same.
  for (const bool escape : {true, false}) {
    set_sketch_tool(e, SketchTool::Spline);
    d.click({-30, 40});
    d.click({-20, 45});
    const std::size_t n = e.sketch.splines.size();
    sketch_keys(e, {.escape = escape, .enter = !escape});
    EXPECT_EQ(e.sketch.splines.size(), n + 1);
    EXPECT_TRUE(e.spline_points.empty());
    EXPECT_EQ(e.tool, escape ? SketchTool::Select : SketchTool::Spline);
  }
  set_sketch_tool(e, SketchTool::Select);

  // Delete with a focused dimension removes that constraint only.
  select_add(e.selection, {SketchItemKind::Line, d.bottom()});
  e.focused_dimension = d.width;
  e.dimension_texts = {{d.width, "w"}, {d.diameter, "8"}};
  const std::size_t constraints = e.sketch.constraints.size();
  sketch_keys(e, {.del = true});
  EXPECT_EQ(e.sketch.constraints.size(), constraints - 1);
  EXPECT_EQ(e.dimension_texts, (std::vector<std::pair<std::uint64_t, std::string>>{{d.diameter - 1, "8"}}));
  EXPECT_FALSE(selection_is_empty(e.selection));
  EXPECT_FALSE(e.focused_dimension);

  // Geometry clicked after a dimension had the focus takes Delete: the line goes, not the dimension.
  e.focused_dimension = d.width;
  clear_selection(e.selection);
  d.click({25, 30});
  EXPECT_FALSE(e.focused_dimension);
  const std::size_t lines = e.sketch.lines.size();
  const std::size_t kept = e.sketch.constraints.size();
  sketch_keys(e, {.del = true});
  EXPECT_EQ(e.sketch.lines.size(), lines - 1);
  EXPECT_LT(e.sketch.constraints.size(), kept + 1);
  ASSERT_TRUE(sketch_undo(e));

  // With the value entry open only Escape acts, and only on the entry.
  const std::size_t steps = e.undo.size();
  open_dimension_entry(e, d.diameter - 1, 100, 100);
  ASSERT_TRUE(e.entry);
  sketch_keys(e, {.ctrl = true, .z = true});
  EXPECT_EQ(e.undo.size(), steps);
  sketch_keys(e, {.escape = true});
  EXPECT_FALSE(e.entry);
  // Ctrl+Y wins over Ctrl+Z; in a text field neither runs.
  sketch_keys(e, {.ctrl = true, .z = true, .text_input = true});
  EXPECT_EQ(e.undo.size(), steps);
  sketch_keys(e, {.ctrl = true, .z = true});
  EXPECT_EQ(e.undo.size(), steps - 1);
  sketch_keys(e, {.ctrl = true, .z = true, .y = true});
  EXPECT_EQ(e.undo.size(), steps);
}

TEST(SketchKeys, TheHeaderNamesThePlaneTheSelectionAndTheTool) {
  i18n::LanguageScope english(true);
  Desk d;
  EXPECT_EQ(sketch_header_lines(d.e), (std::pair<std::string, std::string>{"Sketch \u00b7 Plane", "Select"}));
  d.e.plane_name = "XZ plane";
  for (std::uint64_t l = 2; l < 5; ++l) select_add(d.e.selection, {SketchItemKind::Line, l});
  EXPECT_EQ(sketch_header_lines(d.e).first, "Sketch \u00b7 XZ plane");
  EXPECT_EQ(sketch_header_lines(d.e).second, "3 selected \u00b7 Select");
  i18n::LanguageScope french(false);
  clear_selection(d.e.selection);
  d.e.plane_name.clear();
  EXPECT_EQ(sketch_header_lines(d.e).first, "Esquisse \u00b7 Plan");
}

}  // namespace
}  // namespace vx::app
