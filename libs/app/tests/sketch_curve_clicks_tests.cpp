// Blend and Text clicks, and the tangent handles and inserted points of fit-point splines.
#include "app/sketch/curve_clicks.hpp"

#include <gtest/gtest.h>

#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/tests/sketch_editor_fixture.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/polylines/curve_polylines.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;
constexpr const ViewRect& kRect = sketch_fixture::kSketchRect;

// The snap layer hidden: the screen shows only the sketch's own items.
SketchEditor editor_on(sketch::Sketch s) { return sketch_fixture::editor_on(std::move(s), false); }

sketch::LineId line(sketch::Sketch& s, DVec2 a, DVec2 b) {
  return sketch::add_line(s, sketch::add_point(s, a.x, a.y), sketch::add_point(s, b.x, b.y));
}

TEST(SketchBlendAndText, BlendsJoinFreeEndsAndTextsFollowTheirCurve) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = line(s, {0, 10}, {10, 10});
  const auto b = line(s, {20, 20}, {30, 20});
  const auto lone = sketch::add_point(s, 40, 40);
  const auto backwards = line(s, {50, 0}, {30, 0});
  const auto collapsed = line(s, {60, 60}, {60, 60});
  SketchEditor e = editor_on(std::move(s));
  set_sketch_tool(e, SketchTool::Blend);
  // A lone point, and the end of a line of no length, which gives no direction to leave by.
  for (const auto p : {lone, e.sketch.lines[collapsed.index].b}) {
    e.status_text.clear();
    blend_click(e, SketchItem{SketchItemKind::Point, p.index});
    EXPECT_EQ(e.status_text, "Click the free end of a curve");
    EXPECT_TRUE(e.tool_picks.empty());
  }
  const std::size_t steps = e.undo.size();
  blend_click(e, SketchItem{SketchItemKind::Point, e.sketch.lines[a.index].b.index});
  blend_click(e, SketchItem{SketchItemKind::Point, e.sketch.lines[b.index].a.index});
  EXPECT_EQ(e.sketch.splines.size(), 1u);
  EXPECT_EQ(e.undo.size(), steps + 1);
  for (int k = 0; k < 2; ++k) blend_click(e, SketchItem{SketchItemKind::Point, e.sketch.lines[a.index].a.index});
  EXPECT_EQ(e.status_text, "Blend impossible");
  EXPECT_EQ(e.undo.size(), steps + 1);

  set_sketch_tool(e, SketchTool::Text);
  e.options.text_on_curve = true;
  const std::size_t texts = e.sketch.texts.size();
  text_click(e, SketchItem{SketchItemKind::Line, e.sketch.axes.first.index}, {70, 0}, false);
  EXPECT_EQ(e.status_text, "Click a curve: the text will follow it");
  EXPECT_EQ(e.sketch.texts.size(), texts);
  text_click(e, SketchItem{SketchItemKind::Line, backwards.index}, {40, 0}, true);
  text_click(e, SketchItem{SketchItemKind::Line, a.index}, {5, 10}, true);
  ASSERT_EQ(e.sketch.texts.size(), texts + 2);
  ASSERT_TRUE(e.sketch.texts[texts].path && e.sketch.texts[texts + 1].path);
  EXPECT_TRUE(e.sketch.texts[texts].path->flip);
  EXPECT_FALSE(e.sketch.texts[texts + 1].path->flip);
  EXPECT_EQ(e.sketch.texts[texts].content, "Text");
  // Two texts on one spot get an anchor each.
  e.options.text_on_curve = false;
  text_click(e, std::nullopt, {70, 30}, true);
  text_click(e, std::nullopt, {70, 30}, true);
  EXPECT_NE(e.sketch.texts[texts + 2].anchor, e.sketch.texts[texts + 3].anchor);
}

TEST(SketchSplineHandles, MarkersClicksAndInsertedPoints) {
  sketch::Sketch s = sketch::empty_sketch();
  std::vector<sketch::PointId> pts;
  for (DVec2 p : {DVec2{0, 20}, DVec2{15, 30}, DVec2{30, 20}, DVec2{45, 30}}) pts.push_back(sketch::add_point(s, p.x, p.y));
  const auto open = sketch::add_spline(s, pts);
  const auto closed = sketch::add_spline(s, {sketch::add_point(s, 0, -20), sketch::add_point(s, 10, -10), sketch::add_point(s, 20, -20)});
  s.splines[closed.index].closed = true;
  SketchEditor e = editor_on(std::move(s));

  select_add(e.selection, {SketchItemKind::Spline, closed.index});
  EXPECT_TRUE(tangent_handle_markers(e).empty());
  clear_selection(e.selection);
  // One end selected: markers at both ends, none inside; the whole spline: one per point.
  select_add(e.selection, {SketchItemKind::Point, pts[0].index});
  std::vector<std::size_t> ks;
  for (const HandleMarker& m : tangent_handle_markers(e)) ks.push_back(m.k);
  EXPECT_EQ(ks, (std::vector<std::size_t>{0, 3}));
  select_add(e.selection, {SketchItemKind::Spline, open.index});
  const std::vector<HandleMarker> all = tangent_handle_markers(e);
  ASSERT_EQ(all.size(), 4u);

  // A click on the last marker makes the handle and selects it.
  const std::size_t points = e.sketch.points.size();
  ASSERT_TRUE(tangent_handle_click(e, all[3].at));
  EXPECT_EQ(e.sketch.points.size(), points + 1);
  ASSERT_TRUE(e.sketch.splines[open.index].handles.second);
  EXPECT_EQ(e.selection.picks, (std::vector<SketchItem>{{SketchItemKind::Point, e.sketch.splines[open.index].handles.second->index}}));
  // With the new handle alone selected, only the start still offers one.
  ASSERT_EQ(tangent_handle_markers(e).size(), 1u);
  EXPECT_EQ(tangent_handle_markers(e)[0].k, 0u);

  // A double click on the spline inserts a point there, selected, as one step; on empty canvas nothing.
  const std::size_t steps = e.undo.size();
  const ScreenPoint far = sketch_to_screen(e, 40, -40, kRect);
  EXPECT_FALSE(insert_point_on_spline_at(e, kRect, far[0], far[1]));
  const auto on = sketch::curve_polyline(e.sketch, sketch::path_curve::Spline{open});
  ASSERT_TRUE(on);
  const DVec2 middle = on->points[on->points.size() / 2];
  const ScreenPoint p = sketch_to_screen(e, middle.x, middle.y, kRect);
  ASSERT_TRUE(insert_point_on_spline_at(e, kRect, p[0], p[1]));
  EXPECT_EQ(e.sketch.splines[open.index].points.size(), 5u);
  EXPECT_EQ(e.selection.picks.size(), 1u);
  EXPECT_EQ(e.undo.size(), steps + 1);
}

}  // namespace
}  // namespace vx::app
