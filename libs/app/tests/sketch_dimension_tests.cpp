/*
 * Runs the dimension tool from picks to finished dimension: clicked items decide the constraint's
 * kind, a completed pick adds it with its measured value and opens a text entry, and committing
 * the entry solves the sketch for the typed number. The constraint's index ties the entry, the
 * focused dimension and the drawn label rectangles together, so they have to be remapped when
 * constraints are renumbered. Moved labels are instead stored in the sketch under a key taken from
 * the dimension. The view must be prepared before sketch points can be projected to the screen,
 * and the label rectangles are filled in by hand because nothing is drawn here.
 */
#include "app/sketch/dimension_tool.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "app/sketch/constraints.hpp"
#include "app/sketch/constraints_panel.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;
namespace k = sketch::kind;

// The clamped and centred entry positions expected further down, {670, 560} and {400, 300}, follow
// from this size.
constexpr ViewRect kRect{0, 0, 800, 600};

// Two parallel lines and a parallel centerline, a vertical line, a free point, two concentric circles
// and another one, an ellipse and a spline.
struct Board {
  SketchEditor e;
  // Ids hold plain indices, so they stay usable after the sketch has moved into the editor.
  sketch::LineId a, b, center, upright;
  sketch::PointId p;
  sketch::CircleId inner, outer, other;
  sketch::EllipseId ellipse;
  sketch::SplineId spline;
  Board() {
    sketch::Sketch s = sketch::empty_sketch();
    // Each call adds two new end points, so no two lines share one and a dimension can move a line
    // without pulling its neighbours.
    const auto line = [&](DVec2 from, DVec2 to) {
      return sketch::add_line(s, sketch::add_point(s, from.x, from.y), sketch::add_point(s, to.x, to.y));
    };
    a = line({10, 10}, {40, 10});
    b = line({10, 30}, {40, 30});
    center = line({0, 50}, {40, 50});
    // This flag alone makes a pick pair with the line a LinearDiameter where a plain parallel line
    // would give a LineLineDistance.
    s.lines[center.index].centerline = true;
    upright = line({60, 0}, {60, 40});
    p = sketch::add_point(s, 70, 20);
    // Both circles use this one centre point, which makes them concentric and their dimension a
    // RadiusOffset.
    const auto middle = sketch::add_point(s, 100, 20);
    inner = sketch::add_circle(s, middle, 5);
    outer = sketch::add_circle(s, middle, 8);
    other = sketch::add_circle(s, sketch::add_point(s, 130, 20), 4);
    // The centre is (100, 60), with one axis point 10 away and the other 4 away; the entry texts
    // "10" and "4" come from these radii.
    ellipse = *sketch::add_center_ellipse(s, {100, 60}, {110, 60}, {100, 64});
    spline = sketch::add_spline(s, {sketch::add_point(s, 0, 80), sketch::add_point(s, 10, 90), sketch::add_point(s, 20, 80)});
    load_sketch(e, std::move(s));
    // EXPECT rather than ASSERT: a fatal assertion returns from its function, which GoogleTest
    // does not allow in a constructor.
    EXPECT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  }
  SketchItem line_item(sketch::LineId l) const { return {SketchItemKind::Line, l.index}; }
  SketchItem circle_item(sketch::CircleId c) const { return {SketchItemKind::Circle, c.index}; }
};

TEST(SketchDimensionTool, ThePicksDecideTheKind) {
  Board w;
  const sketch::Sketch& s = w.e.sketch;
  const SketchItem point{SketchItemKind::Point, w.p.index};
  const SketchItem spline{SketchItemKind::Spline, w.spline.index};
  const sketch::PointId other_center = s.circles[w.other.index].center;
  struct Case {
    const char* what;
    SketchItem first;
    // Empty when the first item is dimensioned alone.
    std::optional<SketchItem> second;
    LineOrientation orientation;
    // Empty when the picks admit no dimension.
    std::optional<sketch::Constraint> expected;
  };
  // The result does not depend on which item is picked first: the centerline leads a
  // LinearDiameter and the point leads a PointLineDistance either way. Paired with a line, a point
  // or a circle that is not concentric, a circle counts as its centre. Lines that are not parallel
  // give an angle.
  const Case cases[] = {
      {"line alone", w.line_item(w.a), std::nullopt, LineOrientation::Aligned, k::Length{w.a}},
      {"line twice", w.line_item(w.a), w.line_item(w.a), LineOrientation::Aligned, k::Length{w.a}},
      {"line alone, horizontal", w.line_item(w.a), std::nullopt, LineOrientation::Horizontal,
       k::HorizontalDistance{s.lines[w.a.index].a, s.lines[w.a.index].b}},
      {"parallel lines", w.line_item(w.a), w.line_item(w.b), LineOrientation::Aligned, k::LineLineDistance{w.a, w.b}},
      {"line then centerline", w.line_item(w.a), w.line_item(w.center), LineOrientation::Aligned,
       k::LinearDiameter{w.center, s.lines[w.a.index].a}},
      {"centerline then line", w.line_item(w.center), w.line_item(w.b), LineOrientation::Aligned,
       k::LinearDiameter{w.center, s.lines[w.b.index].a}},
      {"crossing lines", w.line_item(w.a), w.line_item(w.upright), LineOrientation::Aligned, k::Angle{w.a, w.upright}},
      {"point and line", point, w.line_item(w.a), LineOrientation::Aligned, k::PointLineDistance{w.p, w.a}},
      {"line and circle", w.line_item(w.b), w.circle_item(w.other), LineOrientation::Aligned,
       k::PointLineDistance{other_center, w.b}},
      {"point and centerline", w.line_item(w.center), point, LineOrientation::Aligned, k::LinearDiameter{w.center, w.p}},
      {"concentric circles", w.circle_item(w.inner), w.circle_item(w.outer), LineOrientation::Aligned,
       k::RadiusOffset{sketch::round_ref::Circle{w.inner}, sketch::round_ref::Circle{w.outer}}},
      {"point and circle", point, w.circle_item(w.other), LineOrientation::Aligned, k::Distance{w.p, other_center}},
      {"two circles, vertical", w.circle_item(w.inner), w.circle_item(w.other), LineOrientation::Vertical,
       k::VerticalDistance{s.circles[w.inner.index].center, other_center}},
      {"circle alone", w.circle_item(w.other), std::nullopt, LineOrientation::Aligned, k::Diameter{w.other}},
      {"spline alone", spline, std::nullopt, LineOrientation::Aligned, std::nullopt},
      {"spline and point", spline, point, LineOrientation::Aligned, std::nullopt},
      {"point alone", point, std::nullopt, LineOrientation::Aligned, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The orientation is read from the options and not passed in, so every case sets it; otherwise
    // the previous row's would carry over.
    w.e.options.dimension_orientation = c.orientation;
    EXPECT_EQ(dimension_for_picks(w.e, c.first, c.second), c.expected);
  }
}

TEST(SketchDimensionTool, ClicksMeasureOpenTheEntryAndRefuseMisfits) {
  i18n::LanguageScope english(true);
  Board w;
  SketchEditor& e = w.e;
  set_sketch_tool(e, SketchTool::Dimension);
  const SketchItem el{SketchItemKind::Ellipse, w.ellipse.index};
  // An ellipse dimensioned twice: its major radius, then its minor one.
  for (const bool minor : {false, true}) {
    // Read on each pass, n is both the count before the click and the index the new constraint
    // will have.
    const std::size_t n = e.sketch.constraints.size();
    // One pick is not enough to finish, since a second item could still change the kind; the click
    // on empty canvas completes it.
    dimension_tool_click(e, el, 300, 200);
    EXPECT_FALSE(e.entry);
    dimension_tool_click(e, std::nullopt, 310, 210);
    ASSERT_EQ(e.sketch.constraints.size(), n + 1);
    const sketch::Constraint& made = e.sketch.constraints[n];
    // The same clicks give the major radius first and the minor one once the major is dimensioned.
    EXPECT_EQ(minor, std::holds_alternative<k::EllipseMinor>(made));
    ASSERT_TRUE(e.entry);
    EXPECT_EQ(e.entry->constraint, n);
    EXPECT_EQ(e.entry->text, minor ? "4" : "10");
    // The entry opens where the completing click fell, not where the ellipse was picked.
    EXPECT_EQ(e.entry->at, (std::array<float, 2>{310, 210}));
    EXPECT_EQ(e.focused_dimension, n);
    EXPECT_TRUE(e.tool_picks.empty());
    // Cancelling closes the entry but keeps the dimension, which the second pass relies on to
    // reach the minor radius.
    cancel_open_entry(e);
  }
  // A click on nothing first does nothing; a spline alone is refused and forgotten.
  const std::size_t n = e.sketch.constraints.size();
  dimension_tool_click(e, std::nullopt, 1, 1);
  EXPECT_TRUE(e.tool_picks.empty());
  dimension_tool_click(e, SketchItem{SketchItemKind::Spline, w.spline.index}, 1, 1);
  // The spline is held as a pick until this click, and only then is it refused; the picks are
  // cleared so the next dimension starts afresh.
  dimension_tool_click(e, std::nullopt, 1, 1);
  EXPECT_EQ(e.sketch.constraints.size(), n);
  EXPECT_EQ(e.status_text, "No dimension for this selection");
  EXPECT_EQ(e.status_kind, StatusKind::Warn);
  EXPECT_TRUE(e.tool_picks.empty());
  EXPECT_FALSE(e.entry);
}

// A horizontal or vertical distance picked from a point to the origin measures against the pick order;
// it shows and takes the distance as seen, and a value typed in the entry or the constraints panel
// moves the point along its own side.
TEST(SketchDimensionTool, AnAxisDistanceShowsAndTakesItsSizeOnItsSide) {
  struct Case {
    LineOrientation orientation;
    bool panel;
  };
  // The panel path is tried for one orientation, the typed entry for both.
  for (const Case k : {Case{LineOrientation::Horizontal, false}, Case{LineOrientation::Vertical, false},
                       Case{LineOrientation::Horizontal, true}}) {
    SCOPED_TRACE(static_cast<int>(k.orientation) * 10 + k.panel);
    sketch::Sketch s = sketch::empty_sketch();
    const sketch::PointId p = sketch::add_point(s, 10, 10);
    SketchEditor e;
    load_sketch(e, std::move(s));
    ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
    e.options.dimension_orientation = k.orientation;
    set_sketch_tool(e, SketchTool::Dimension);
    // The point is picked before the origin, so the raw difference is 0 - 10 = -10 while the entry
    // must show 10.
    dimension_tool_click(e, SketchItem{SketchItemKind::Point, p.index}, 0, 0);
    dimension_tool_click(e, SketchItem{SketchItemKind::Point, e.sketch.origin.index}, 0, 0);
    ASSERT_TRUE(e.entry);
    const std::uint64_t index = e.entry->constraint;
    EXPECT_EQ(e.entry->text, "10");
    if (k.panel) {
      // The entry is closed first so that the panel's value is the one applied.
      cancel_open_entry(e);
      ConstraintPanelRequests r;
      r.value = std::pair{index, 20.0};
      apply_constraint_panel_requests(e, r);
    } else {
      e.entry->text = "20";
      commit_open_entry(e);
    }
    const DVec2 at = e.sketch.points[p.index].pos;
    // The point must go from 10 to 20. If the typed size lost its side, the solver would put it at
    // -20 instead.
    EXPECT_NEAR(k.orientation == LineOrientation::Horizontal ? at.x : at.y, 20.0, 1e-6);
    EXPECT_NEAR(shown_dimension_value(e.sketch, e.sketch.constraints[index]), 20.0, 1e-9);
  }
}

TEST(SketchDimensionTool, AnAngleEntryReadsAndTakesDegrees) {
  Board w;
  SketchEditor& e = w.e;
  dimension_tool_click(e, w.line_item(w.a), 0, 0);
  // Two lines settle the kind, so the entry opens on the second pick without a click on empty
  // canvas.
  dimension_tool_click(e, w.line_item(w.upright), 0, 0);
  ASSERT_TRUE(e.entry);
  EXPECT_EQ(e.entry->text, "90");
  e.entry->text = "30";
  const std::uint64_t index = e.entry->constraint;
  commit_open_entry(e);
  EXPECT_NEAR(shown_dimension_value(e.sketch, e.sketch.constraints[index]), 30.0, 1e-6);
  // Read after the commit, because the solver has moved the end points by then.
  const auto& l1 = e.sketch.lines[w.a.index];
  const auto& l2 = e.sketch.lines[w.upright.index];
  const auto dir = [&](const sketch::Line& l) {
    const DVec2 p = e.sketch.points[l.a.index].pos, q = e.sketch.points[l.b.index].pos;
    return std::atan2(q.y - p.y, q.x - p.x);
  };
  // The angle is checked on the geometry as well as on the constraint. A line's direction may be
  // reversed, so the difference is folded: 330 becomes 150 with fmod, and the smaller of 150 and
  // 180 - 150 is 30.
  double between = std::abs(dir(l2) - dir(l1)) * 180.0 / std::numbers::pi;
  between = std::fmod(between, 180.0);
  EXPECT_NEAR(std::min(between, 180.0 - between), 30.0, 1e-5);
}

TEST(SketchDimensionTool, TheEntryFollowsItsLabelAndItsFocus) {
  Board w;
  SketchEditor& e = w.e;
  dimension_tool_click(e, w.circle_item(w.other), 700, 590);
  dimension_tool_click(e, std::nullopt, 790, 595);
  ASSERT_TRUE(e.entry);
  const std::uint64_t c = e.entry->constraint;
  // Kept inside the viewport; beside the label once it is drawn.
  EXPECT_EQ(dimension_entry_position(e, kRect), (ScreenPoint{670, 560}));
  e.label_rects = {{c, {100, 100, 140, 112}}, {c + 1, {300, 300, 320, 310}}};
  // The entry sits 6 right of and 4 below the label's corner: 140 + 6 = 146 and 112 + 4 = 116.
  EXPECT_EQ(dimension_entry_position(e, kRect), (ScreenPoint{146, 116}));

  // Losing the focus to a press on its own label keeps the entry; anywhere else closes it.
  e.entry->focus_request = false;
  // The label ends at x = 140, so this press is 1.5 outside it and still counts as on the label.
  entry_focus_lost(e, {141.5f, 101});
  ASSERT_TRUE(e.entry);
  EXPECT_TRUE(e.entry->focus_request);
  // This press lands on the other dimension's label, which closes the entry just as empty canvas
  // would.
  entry_focus_lost(e, {310, 305});
  EXPECT_FALSE(e.entry);

  // A pending request opens at the centre of the label, or of the viewport without one.
  e.entry_request = c;
  take_entry_request(e, kRect);
  ASSERT_TRUE(e.entry);
  EXPECT_EQ(e.entry->at, (std::array<float, 2>{120, 106}));
  // The request is used up once taken; left set, it would reopen the entry on later frames.
  EXPECT_FALSE(e.entry_request);
  e.label_rects.clear();
  e.entry_request = c;
  take_entry_request(e, kRect);
  EXPECT_EQ(e.entry->at, (std::array<float, 2>{400, 300}));

  // Its dimension renumbered, the entry follows; deleted, it closes.
  sketch::ConstraintMap up;
  // The map gives the new index for each old one, here i + 1 for 0 to c, as if a constraint had
  // been put in front.
  for (std::uint64_t i = 0; i <= c; ++i) up.push_back(i + 1);
  remap_dimension_expressions(e, up, {});
  ASSERT_TRUE(e.entry);
  EXPECT_EQ(e.entry->constraint, c + 1);
  EXPECT_EQ(e.focused_dimension, c + 1);
  // The entry now points at c + 1, so the map needs c + 2 places to cover it; an empty place means
  // the constraint was deleted.
  sketch::ConstraintMap gone(c + 2, std::nullopt);
  remap_dimension_expressions(e, gone, {});
  EXPECT_FALSE(e.entry);
}

TEST(SketchDimensionTool, ALabelDragMovesTheLabelAndRecordsNothingByItself) {
  Board w;
  SketchEditor& e = w.e;
  dimension_tool_click(e, w.line_item(w.a), 0, 0);
  dimension_tool_click(e, std::nullopt, 0, 0);
  ASSERT_TRUE(e.entry);
  const std::uint64_t c = e.entry->constraint;
  cancel_open_entry(e);
  const ScreenPoint on = sketch_to_screen(e, 25, 14, kRect);
  // A made-up label of 20 by 10 around the sketch point (25, 14), where the drag will start.
  e.label_rects = {{c, {on[0] - 10, on[1] - 5, on[0] + 10, on[1] + 5}}};
  const std::size_t steps = e.undo.size();

  // A press beside the labels starts nothing.
  EXPECT_FALSE(label_drag_frame(e, kRect, ScreenPoint{5, 5}, true, ScreenPoint{5, 5}, true));
  const ScreenPoint to = sketch_to_screen(e, 30, 20, kRect);
  // The arguments after the view are the pointer, whether it was pressed in this frame, where the
  // press began, and whether it is still down.
  EXPECT_TRUE(label_drag_frame(e, kRect, on, true, on, true));
  ASSERT_TRUE(e.label_drag);
  EXPECT_TRUE(label_drag_frame(e, kRect, to, false, on, true));
  // The release frame still returns true, so the label keeps the pointer until the drag has ended.
  EXPECT_TRUE(label_drag_frame(e, kRect, to, false, on, false));
  EXPECT_FALSE(e.label_drag);
  const auto key = sketch::dimension_key(e.sketch.constraints[c]);
  ASSERT_TRUE(key);
  ASSERT_EQ(e.sketch.labels.size(), 1u);
  // The shift is stored under the dimension's key, so finding it again does not depend on the
  // constraint's index.
  EXPECT_EQ(e.sketch.labels[0].key, *key);
  // The shift is in sketch units and not in pixels: from (25, 14) to (30, 20) is (5, 6).
  EXPECT_NEAR(e.sketch.labels[0].shift.x, 5, 0.05);
  EXPECT_NEAR(e.sketch.labels[0].shift.y, 6, 0.05);
  EXPECT_EQ(e.undo.size(), steps);
  commit_sketch_step(e);
  EXPECT_EQ(e.undo.size(), steps + 1);  // the move rides in the next step

  // A label whose dimension is gone is not hit.
  e.label_rects = {{99, {0, 0, 800, 600}}};
  EXPECT_FALSE(dimension_label_at(e, 10, 10, kRect));
}

// A press of the select tool opens a box only on empty canvas: not on an item, not on any label (its
// rectangle grown by 2, even one whose dimension is gone since it was drawn), not when the tangent-handle
// click took it, and never with another tool.
TEST(SketchDimensionTool, APressOpensABoxOnlyOnEmptyCanvas) {
  Board w;
  SketchEditor& e = w.e;
  const ScreenPoint empty = sketch_to_screen(e, 25, 20, kRect);   // between the two lines
  const ScreenPoint on_line = sketch_to_screen(e, 25, 10, kRect);
  // The rectangle starts 20 right of the empty point, so presses at 18.5 and 17.5 fall on either
  // side of the margin of 2. Index 99 again has no dimension, yet here the label still blocks the
  // box.
  e.label_rects = {{99, {empty[0] + 20, empty[1] - 5, empty[0] + 40, empty[1] + 5}}};
  struct Case {
    const char* what;
    ScreenPoint at;
    bool handle_taken;
    SketchTool tool;
    bool box;
  };
  for (const Case& c : {
           Case{"empty canvas", empty, false, SketchTool::Select, true},
           Case{"the handle took it", empty, true, SketchTool::Select, false},
           Case{"another tool", empty, false, SketchTool::Line, false},
           Case{"on a line", on_line, false, SketchTool::Select, false},
           Case{"on a gone dimension's label", {empty[0] + 30, empty[1]}, false, SketchTool::Select, false},
           Case{"1.5 left of that label", {empty[0] + 18.5f, empty[1]}, false, SketchTool::Select, false},
           Case{"2.5 left of that label", {empty[0] + 17.5f, empty[1]}, false, SketchTool::Select, true},
       }) {
    e.tool = c.tool;
    EXPECT_EQ(empty_canvas_at(e, c.handle_taken, c.at[0], c.at[1], kRect), c.box) << c.what;
  }
}

}  // namespace
}  // namespace vx::app
