// The pointer's feedback before a click, and the per-frame housekeeping of the tools' gathered input.
#include "app/sketch/hover_feedback.hpp"

#include <gtest/gtest.h>

#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/tests/sketch_editor_fixture.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;
// A reference to the fixture's rectangle, not a copy of its numbers, so a change there carries
// over to the positions computed here.
constexpr const ViewRect& kRect = sketch_fixture::kSketchRect;

// The snap layer hidden: the screen shows only the sketch's own items.
SketchEditor editor_on(sketch::Sketch s) { return sketch_fixture::editor_on(std::move(s), false); }

TEST(SketchHover, PointToolsSnapTheRestFollowThePointer) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto p = sketch::add_point(s, 20, 20);
  sketch::add_line(s, p, sketch::add_point(s, 40, 20));
  SketchEditor e = editor_on(std::move(s));
  // A little off the point at (20, 20), so a snapped result can be told from the raw pointer
  // position.
  const ScreenPoint near = sketch_to_screen(e, 20.2, 20.1, kRect);
  const ScreenPoint on = sketch_to_screen(e, 20, 20, kRect);
  // With no pointer position there is no result at all, unlike the cases below where a result
  // comes back without a snap.
  EXPECT_FALSE(hover_snap(e, kRect, std::nullopt, false));
  // Select: the raw pointer, nothing snapped.
  EXPECT_EQ(hover_snap(e, kRect, near, false), (HoverSnap{near, std::nullopt}));
  set_sketch_tool(e, SketchTool::Line);
  const auto snapped = hover_snap(e, kRect, near, false);
  // Two optionals are checked in turn: the result, then the snap inside it. Both must hold before
  // the kind is read.
  ASSERT_TRUE(snapped && snapped->snap);
  EXPECT_EQ(snapped->snap->kind, SnapKind::Point);
  EXPECT_NEAR(snapped->at[0], on[0], 1e-3);
  // Over a midpoint with Ctrl: no midpoint.
  const ScreenPoint middle = sketch_to_screen(e, 30, 20.1, kRect);
  EXPECT_EQ(hover_snap(e, kRect, middle, false)->snap->kind, SnapKind::Midpoint);
  // The snap is still present here, but its kind is None.
  EXPECT_EQ(hover_snap(e, kRect, middle, true)->snap->kind, SnapKind::None);
  // A label drag shows no snap.
  e.label_drag = LabelDrag{};
  // The Line tool is still active and the pointer is where it snapped before, so only the label
  // drag can account for the missing snap.
  EXPECT_FALSE(hover_snap(e, kRect, near, false)->snap);
}

TEST(SketchHover, EachToolHighlightsWhatItTakes) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 20, 20);
  sketch::add_line(s, a, sketch::add_point(s, 40, 20));
  sketch::add_circle(s, sketch::add_point(s, 60, 40), 5);
  const auto lone = sketch::add_point(s, 0, 40);
  SketchEditor e = editor_on(std::move(s));
  const ScreenPoint on_line = sketch_to_screen(e, 30, 20, kRect);
  // On the rim: centre x 60 plus radius 5.
  const ScreenPoint on_circle = sketch_to_screen(e, 65, 40, kRect);
  const ScreenPoint on_end = sketch_to_screen(e, 20, 20, kRect);
  const ScreenPoint on_lone = sketch_to_screen(e, 0, 40, kRect);
  struct Case {
    SketchTool tool;
    ScreenPoint at;
    bool shown;
  };
  // The pairs show both sides of a tool's choice. Blend takes the end of a line but not a lone
  // point; CircularPattern takes the lone point but not the line; CircleTan2 takes the line but
  // not the circle.
  for (const Case c : {Case{SketchTool::Select, on_circle, true}, Case{SketchTool::CircleTan2, on_circle, false},
                       Case{SketchTool::CircleTan2, on_line, true}, Case{SketchTool::CircularPattern, on_line, false},
                       Case{SketchTool::CircularPattern, on_lone, true}, Case{SketchTool::Blend, on_lone, false},
                       Case{SketchTool::Blend, on_end, true}, Case{SketchTool::ArcTangent, on_end, true},
                       Case{SketchTool::Line, on_line, false}, Case{SketchTool::Offset, on_line, true}}) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    // The tool is set directly, so the same editor serves the whole table with nothing else
    // changed between cases.
    e.tool = c.tool;
    EXPECT_EQ(hovered_item(e, kRect, c.at).has_value(), c.shown);
  }
  // Over a label nothing is highlighted.
  e.tool = SketchTool::Select;
  // A box of 5 pixels to either side of the pointer position, laid over the line.
  e.label_rects = {{0, {on_line[0] - 5, on_line[1] - 5, on_line[0] + 5, on_line[1] + 5}}};
  EXPECT_FALSE(hovered_item(e, kRect, on_line));
  (void)lone;
}

TEST(SketchHousekeeping, LeavingASplineToolFinishesItsSpline) {
  for (const SketchTool tool : {SketchTool::Spline, SketchTool::ControlSpline})
    for (const int points : {1, 3}) {
      SCOPED_TRACE(points);
      SketchEditor e = editor_on(sketch::empty_sketch());
      set_sketch_tool(e, tool);
      // Run once with the spline tool active, before any click, so that the later call sees a
      // change away from it.
      note_tool_change(e);
      for (int k = 0; k < points; ++k) {
        // The clicks land on (0, 0), (10, 5) and (20, 0), a zigzag rather than a straight row.
        const ScreenPoint p = sketch_to_screen(e, 10.0 * k, 5.0 * (k % 2), kRect);
        sketch_viewport_input(e, kRect, p[0], p[1], true);
      }
      set_sketch_tool(e, SketchTool::Line);
      note_tool_change(e);
      EXPECT_TRUE(e.spline_points.empty());
      // One point is too few for a spline and is dropped; three become exactly one.
      ASSERT_EQ(e.sketch.splines.size(), points == 3 ? 1u : 0u);
      if (points == 3) {
        // The tool is Line by now, yet the spline must keep the kind of the tool that gathered its
        // points.
        EXPECT_EQ(e.sketch.splines[0].control, tool == SketchTool::ControlSpline);
      }
      // Snaps recorded for the spline's clicks must not carry over to the next tool's points.
      EXPECT_TRUE(e.snap_records.empty());
    }
}

}  // namespace
}  // namespace vx::app
