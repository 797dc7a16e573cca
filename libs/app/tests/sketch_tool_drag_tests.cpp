// The Move / copy gizmo and the Offset drag, driven through the screen.
#include "app/sketch/tool_drag.hpp"

#include <gtest/gtest.h>

#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/tests/sketch_editor_fixture.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;
using sketch_fixture::editor_on;
constexpr const ViewRect& kRect = sketch_fixture::kSketchRect;

TEST(SketchToolDrag, ValueStepsFollowTheZoom) {
  SketchEditor e;
  for (const auto& [ppu, step] : {std::pair{100.0f, 0.05}, std::pair{1.0f, 5.0}, std::pair{40.0f, 0.1}}) {
    e.pixels_per_unit = ppu;
    EXPECT_NEAR(drag_value_step(e), step, 1e-12) << ppu;
  }
}

TEST(SketchToolDrag, TheGizmoMovesAlongItsHandlesAndAppliesOnRelease) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto c = sketch::add_circle(s, sketch::add_point(s, 20, 20), 4);
  SketchEditor e = editor_on(std::move(s));
  set_sketch_tool(e, SketchTool::Move);
  EXPECT_FALSE(move_gizmo_layout(e, kRect));  // nothing selected
  select_add(e.selection, {SketchItemKind::Circle, c.index});
  const auto g = move_gizmo_layout(e, kRect);
  ASSERT_TRUE(g);
  EXPECT_EQ(move_gizmo_hit(e, kRect, g->knob[0], g->knob[1]), GizmoHandle::Rotate);
  EXPECT_EQ(move_gizmo_hit(e, kRect, g->centre_px[0], g->centre_px[1]), GizmoHandle::Centre);
  const ScreenPoint on_x{(g->centre_px[0] + g->x_tip[0]) / 2 + 20, g->centre_px[1]};
  EXPECT_EQ(move_gizmo_hit(e, kRect, on_x[0], on_x[1]), GizmoHandle::XArrow);

  // The X arrow dragged diagonally moves along X only; the release moves the circle as one step.
  const std::size_t steps = e.undo.size();
  const auto frame = [&](PointerFacts f) { route_sketch_pointer(e, kRect, f); };
  frame({.position = on_x, .hovered = true, .drag_started = true, .press_position = on_x, .primary_down = true});
  const ScreenPoint to{on_x[0] + 50, on_x[1] - 40};
  frame({.position = to, .hovered = true, .dragging = true, .press_position = on_x, .primary_down = true});
  EXPECT_GT(e.options.move_dx, 0.0);
  EXPECT_EQ(e.options.move_dy, 0.0);
  const double dx = e.options.move_dx;
  frame({.position = to, .hovered = true, .drag_stopped = true, .press_position = on_x});
  EXPECT_NEAR(e.sketch.points[e.sketch.circles[c.index].center.index].pos.x, 20 + dx, 1e-9);
  EXPECT_EQ(e.options.move_dx, 0.0);
  EXPECT_EQ(e.undo.size(), steps + 1);
  // A click on the gizmo leaves the selection alone.
  const auto g2 = move_gizmo_layout(e, kRect);
  frame({.position = g2->centre_px, .hovered = true, .clicked = true});
  EXPECT_FALSE(selection_is_empty(e.selection));
}

TEST(SketchToolDrag, AnOffsetDragTakesTheSideThatWorksNearestThePointer) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto c = sketch::add_circle(s, sketch::add_point(s, 20, 20), 4);
  const auto other = sketch::add_circle(s, sketch::add_point(s, 50, 20), 3);
  SketchEditor e = editor_on(std::move(s));
  set_sketch_tool(e, SketchTool::Offset);
  select_add(e.selection, {SketchItemKind::Circle, c.index});
  const auto at = [&](DVec2 p) { return sketch_to_screen(e, p.x, p.y, kRect); };
  EXPECT_FALSE(begin_tool_drag(e, kRect, at({53, 20})[0], at({53, 20})[1]));  // not selected
  ASSERT_TRUE(begin_tool_drag(e, kRect, at({24, 20})[0], at({24, 20})[1]));
  update_tool_drag(e, kRect, at({27, 20})[0], at({27, 20})[1]);
  EXPECT_NEAR(e.options.offset_distance, 3.0, 0.2);
  // At the centre the inward offset would leave no radius: the outward one is kept; nearer the rim the
  // inward one is nearer the pointer.
  update_tool_drag(e, kRect, at({20, 20})[0], at({20, 20})[1]);
  EXPECT_GT(e.options.offset_distance, 0.0);
  update_tool_drag(e, kRect, at({22, 20})[0], at({22, 20})[1]);
  EXPECT_LT(e.options.offset_distance, 0.0);
  const std::size_t steps = e.undo.size();
  end_tool_drag(e);
  EXPECT_EQ(e.sketch.circles.size(), 3u);
  EXPECT_EQ(e.undo.size(), steps + 1);
  (void)other;
}

// The offset's preview is sampled as the profiles and the result sample the curves it will make: a
// circle's and an arc's offsets as the entity sampler gives them.
TEST(SketchToolDrag, TheOffsetPreviewIsTheResultsSampling) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto c = sketch::add_circle(s, sketch::add_point(s, 20, 20), 4);
  SketchEditor e = editor_on(std::move(s));
  set_sketch_tool(e, SketchTool::Offset);
  select_add(e.selection, {SketchItemKind::Circle, c.index});
  const auto preview = offset_preview(e, 2.5);
  ASSERT_TRUE(preview);
  ASSERT_EQ(preview->size(), 1u);
  e.options.offset_distance = 2.5;
  const std::size_t circles = e.sketch.circles.size();
  ASSERT_TRUE(begin_tool_drag(e, kRect, sketch_to_screen(e, 24, 20, kRect)[0], sketch_to_screen(e, 24, 20, kRect)[1]));
  e.options.offset_distance = 2.5;
  end_tool_drag(e);
  ASSERT_EQ(e.sketch.circles.size(), circles + 1);
  const std::vector<DVec2> made = sketch_entity_polyline(e.sketch, 1, circles);
  ASSERT_EQ(preview->front().size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_NEAR(preview->front()[i].x, made[i].x, 1e-9) << i;
    EXPECT_NEAR(preview->front()[i].y, made[i].y, 1e-9) << i;
  }
}

}  // namespace
}  // namespace vx::app
