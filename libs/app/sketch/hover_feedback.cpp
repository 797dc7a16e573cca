/*
 * Answers what the viewport shows under the pointer before a click: the position the previews
 * follow, snapped for some tools and raw for the others, and the item to highlight. Snapping and
 * picking work in sketch coordinates, so the screen point is converted first, and a snapped
 * position is converted back to the screen. The active tool then decides whether a picked item is
 * lit.
 */
#include "app/sketch/hover_feedback.hpp"

#include <cmath>

#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::app {

namespace {

bool snapping_tool(SketchTool t) {
  // Tests the enumerators' numeric values, so inserting or reordering tools in the enum changes
  // which ones snap; 0, 11, 12 and anything above 22 do not.
  const auto i = static_cast<int>(t);
  return (i >= 1 && i <= 10) || (i >= 13 && i <= 22);
}

// A label is hit up to 2 screen points outside its edges: one spanning x 100 to 140 is hit from 98
// to 142.
bool on_label(const SketchEditor& e, ScreenPoint p) {
  for (const LabelRect& r : e.label_rects)
    if (p[0] >= r.rect[0] - 2.0f && p[0] <= r.rect[2] + 2.0f && p[1] >= r.rect[1] - 2.0f && p[1] <= r.rect[3] + 2.0f)
      return true;
  return false;
}

}  // namespace

std::optional<HoverSnap> hover_snap(const SketchEditor& e, const ViewRect& rect, std::optional<ScreenPoint> pointer, bool ctrl) {
  if (!pointer || !std::isfinite((*pointer)[0]) || !std::isfinite((*pointer)[1])) return std::nullopt;
  if (!snapping_tool(e.tool) || e.label_drag) return HoverSnap{*pointer, std::nullopt};
  const sketch::DVec2 at = pointer_sketch_point(e, (*pointer)[0], (*pointer)[1], rect);
  const SnapResult snap = snap_after_click(e, at.x, at.y, ctrl, previous_click(e));
  return HoverSnap{sketch_to_screen(e, snap.at.x, snap.at.y, rect), snap};
}

std::optional<SketchItem> hovered_item(const SketchEditor& e, const ViewRect& rect, ScreenPoint pointer) {
  if (e.box_start || !e.drag_points.empty() || e.drag_circle || on_label(e, pointer)) return std::nullopt;
  const sketch::DVec2 at = pointer_sketch_point(e, pointer[0], pointer[1], rect);
  // The Dimension tool lights what its click takes.
  const auto hit = e.tool == SketchTool::Dimension ? dimension_pick(e, at.x, at.y) : pick_sketch_item(e, at.x, at.y);
  if (!hit) return std::nullopt;
  const sketch::Sketch& s = e.sketch;
  const bool point = hit->kind == SketchItemKind::Point;
  const auto i = static_cast<int>(e.tool);
  bool shown = false;
  switch (e.tool) {
    case SketchTool::Select:
    case SketchTool::Break: shown = true; break;
    case SketchTool::CircleTan2:
    case SketchTool::CircleTan3: shown = hit->kind == SketchItemKind::Line; break;
    case SketchTool::ArcTangent:
      // Lit only until the tool holds its first pick, and only at a point that yields an end
      // direction to start the arc along.
      shown = point && e.tool_picks.empty() && sketch::line_arc_end_direction(s, sketch::PointId{hit->index}).has_value();
      break;
    case SketchTool::Text: shown = e.options.text_on_curve && is_sketch_curve(s, *hit); break;
    case SketchTool::Dimension: shown = hit->kind != SketchItemKind::Text; break;
    case SketchTool::Mirror:
      shown = e.options.mirror_line_stage ? hit->kind == SketchItemKind::Line : hit->kind != SketchItemKind::Text;
      break;
    case SketchTool::CircularPattern: shown = point; break;
    case SketchTool::Scale: shown = !e.options.scale_base; break;
    case SketchTool::Blend: shown = point && sketch::curve_end_direction(s, sketch::PointId{hit->index}).has_value(); break;
    // The enum order decides here too: tools from Fillet to RectPattern without a case above light
    // whatever was hit, the remaining ones nothing.
    default: shown = i >= static_cast<int>(SketchTool::Fillet) && i <= static_cast<int>(SketchTool::RectPattern); break;
  }
  return shown ? hit : std::nullopt;
}

}  // namespace vx::app
