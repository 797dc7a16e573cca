/*
 * Turns pointer drags into tool values: moving or rotating the selection by a gizmo, and pulling a
 * selected curve to an offset distance. begin_tool_drag records what was pressed and the values at
 * that moment, update_tool_drag rewrites the tool options from that record, and end_tool_drag
 * applies them. The gizmo's layout and its hit test share one function, so what is hit matches
 * what is laid out.
 */
#include "app/sketch/tool_drag.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/sketch/sketch_helpers.hpp"
#include "app/sketch/snap.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tools/offset.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

constexpr double kDegree = std::numbers::pi / 180.0;

float screen_distance(ScreenPoint a, ScreenPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// t is the pointer's place along the arrow, held to 0 to 1 so that beyond an end the distance is
// to that end. The 1e-6 keeps an arrow of no length from dividing by zero.
float segment_screen_distance(ScreenPoint p, ScreenPoint c, ScreenPoint tip) {
  const float dx = tip[0] - c[0], dy = tip[1] - c[1];
  const float t = std::clamp(((p[0] - c[0]) * dx + (p[1] - c[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
  return std::hypot(p[0] - (c[0] + t * dx), p[1] - (c[1] + t * dy));
}

double polyline_distance(DVec2 p, const std::vector<DVec2>& line) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    const DVec2 a = line[k], b = line[k + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (len2 <= 2.220446049250313e-16) {
      best = std::min(best, std::hypot(p.x - a.x, p.y - a.y));
      continue;
    }
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

}  // namespace

std::optional<DVec2> selection_centroid(const SketchEditor& e) {
  const auto points = sketch::selection_points(e.sketch, e.selection.items);
  if (points.empty()) return std::nullopt;
  DVec2 c{};
  for (sketch::PointId p : points) c.x += e.sketch.points[p.index].pos.x, c.y += e.sketch.points[p.index].pos.y;
  return DVec2{c.x / static_cast<double>(points.size()), c.y / static_cast<double>(points.size())};
}

std::optional<MoveGizmo> move_gizmo_layout(const SketchEditor& e, const ViewRect& rect) {
  if (e.tool != SketchTool::Move || selection_is_empty(e.selection)) return std::nullopt;
  const auto centroid = selection_centroid(e);
  if (!centroid) return std::nullopt;
  MoveGizmo g;
  // Sketch units per pixel, which keeps the gizmo's size on screen: at 2 pixels per unit k is 0.5,
  // and an arrow is 35 units long but 70 pixels.
  g.k = 1.0 / std::max(static_cast<double>(e.pixels_per_unit), 1e-6);
  g.centre = {centroid->x + e.options.move_dx, centroid->y + e.options.move_dy};
  const double a = (e.options.move_rotation + 45.0) * kDegree;
  const auto screen = [&](DVec2 p) { return sketch_to_screen(e, p.x, p.y, rect); };
  g.centre_px = screen(g.centre);
  g.x_tip = screen({g.centre.x + 70.0 * g.k, g.centre.y});
  g.y_tip = screen({g.centre.x, g.centre.y + 70.0 * g.k});
  g.knob = screen({g.centre.x + 46.0 * g.k * std::cos(a), g.centre.y + 46.0 * g.k * std::sin(a)});
  return g;
}

std::optional<GizmoHandle> move_gizmo_hit(const SketchEditor& e, const ViewRect& rect, float x, float y) {
  const auto g = move_gizmo_layout(e, rect);
  if (!g) return std::nullopt;
  const float t = e.touch_seen ? 16.0f : 8.0f;
  const ScreenPoint p{x, y};
  // The order settles overlaps: the arrows start at the centre and cross the ring, so the centre
  // goes before them and the ring comes last. With t at 8, knob and centre reach 12 pixels, and
  // the ring is taken 38 to 54 pixels from the centre.
  if (screen_distance(p, g->knob) <= 1.5f * t) return GizmoHandle::Rotate;
  if (screen_distance(p, g->centre_px) <= 1.5f * t) return GizmoHandle::Centre;
  if (segment_screen_distance(p, g->centre_px, g->x_tip) <= t) return GizmoHandle::XArrow;
  if (segment_screen_distance(p, g->centre_px, g->y_tip) <= t) return GizmoHandle::YArrow;
  const DVec2 s = pointer_sketch_point(e, x, y, rect);
  if (std::abs(std::hypot(s.x - g->centre.x, s.y - g->centre.y) / g->k - 46.0) <= t) return GizmoHandle::Rotate;
  return std::nullopt;
}

// A round step near 4 pixels of travel. At 10 pixels per unit p is 0.4, f 0.1 and r 4, which gives
// 0.5. A NaN or infinite scale ends in 0.01.
double drag_value_step(const SketchEditor& e) {
  const double p = 4.0 / std::max(static_cast<double>(e.pixels_per_unit), 1e-6);
  if (!(p > 0.0) || !std::isfinite(p)) return 0.01;
  const double f = std::pow(10.0, std::floor(std::log10(p)));
  const double r = p / f;
  return f * (r < 1.5 ? 1.0 : r < 3.5 ? 2.0 : r < 7.5 ? 5.0 : 10.0);
}

bool begin_tool_drag(SketchEditor& e, const ViewRect& rect, float x, float y) {
  SketchEditor::ToolDrag& d = e.tool_drag;
  d = {};
  const DVec2 s = pointer_sketch_point(e, x, y, rect);
  if (e.tool == SketchTool::Move) {
    if (auto handle = move_gizmo_hit(e, rect, x, y)) {
      d.press = 0;
      d.handle = static_cast<std::uint8_t>(*handle);
      d.at = s;
      d.dx = e.options.move_dx, d.dy = e.options.move_dy, d.rotation = e.options.move_rotation;
      return true;
    }
  } else if (e.tool == SketchTool::Offset && !selection_is_empty(e.selection)) {
    const auto item = pick_sketch_item(e, s.x, s.y);
    if (item && is_sketch_curve(e.sketch, *item) &&
        std::find(e.selection.picks.begin(), e.selection.picks.end(), *item) != e.selection.picks.end()) {
      d.press = 1;
      d.curve = *item;
      return true;
    }
  }
  return false;
}

void update_tool_drag(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const SketchEditor::ToolDrag& d = e.tool_drag;
  if (d.press == 2 || !std::isfinite(x) || !std::isfinite(y)) return;
  const DVec2 s = pointer_sketch_point(e, x, y, rect);
  const double step = drag_value_step(e);
  if (d.press == 0) {
    // The travel since the press plus the starting value, in steps. Working from the press keeps
    // rounding from building up, and the value itself lands on a step: from 1.2, a travel of 0.9
    // at step 0.5 gives 4.2, so 2.0.
    const DVec2 raw{(s.x - d.at.x + d.dx) / step, (s.y - d.at.y + d.dy) / step};
    switch (static_cast<GizmoHandle>(d.handle)) {
      case GizmoHandle::XArrow: e.options.move_dx = std::round(raw.x) * step; break;
      case GizmoHandle::YArrow: e.options.move_dy = std::round(raw.y) * step; break;
      case GizmoHandle::Centre:
        e.options.move_dx = std::round(raw.x) * step;
        e.options.move_dy = std::round(raw.y) * step;
        break;
      case GizmoHandle::Rotate: {
        const auto c = selection_centroid(e);
        if (!c) return;
        const DVec2 pivot{c->x + d.dx, c->y + d.dy};
        const DVec2 a{d.at.x - pivot.x, d.at.y - pivot.y}, b{s.x - pivot.x, s.y - pivot.y};
        // Cross and dot product give the signed turn from press to pointer about the starting
        // pivot, in whole degrees: from (1, 0) to (0, 1) is 90, or 120 when the rotation began at
        // 30.
        e.options.move_rotation = std::round(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) / kDegree + d.rotation);
        break;
      }
    }
    return;
  }
  const auto q = closest_point_on_curve(e, static_cast<int>(d.curve.kind), d.curve.index, s);
  if (!q) return;
  const double dist = std::round(std::hypot(s.x - q->x, s.y - q->y) / step) * step;
  if (!(dist > 0.0)) return;
  std::optional<double> kept;
  double kept_d = std::numeric_limits<double>::infinity();
  // The distance has no side, so both signs are tried and the one whose preview passes nearer the
  // pointer is kept. On a tie the positive stays, and when neither can be made the old distance
  // does.
  for (const double candidate : {dist, -dist}) {
    const auto preview = offset_preview(e, candidate);
    if (!preview) continue;
    double near = std::numeric_limits<double>::infinity();
    for (const auto& line : *preview) near = std::min(near, polyline_distance(s, line));
    if (!kept || near < kept_d) kept = candidate, kept_d = near;
  }
  if (kept) e.options.offset_distance = *kept;
}

void end_tool_drag(SketchEditor& e) {
  // Read and cleared before applying, so the drag is over by the time the tool acts.
  const std::uint8_t press = e.tool_drag.press;
  e.tool_drag = {};
  if (press == 0) apply_move(e);
  else if (press == 1) apply_offset(e);
}

std::optional<std::vector<std::vector<DVec2>>> offset_preview(const SketchEditor& e, double distance) {
  // The offset is made in a copy, which leaves the editor's sketch alone; the indexes in made
  // refer to that copy.
  sketch::Sketch copy = e.sketch;
  const auto made = sketch::offset_curves(copy, e.selection.items, distance);
  if (!made) return std::nullopt;
  // Sampled as the profiles sample the curves the offset will make.
  std::vector<std::vector<DVec2>> out;
  const auto add = [&](std::uint8_t kind, std::uint64_t i) {
    if (auto line = sketch_entity_polyline(copy, kind, i); !line.empty()) out.push_back(std::move(line));
  };
  // These kinds count from 0, one below the item kinds, where 1 is a line.
  for (std::uint64_t i : made->lines) add(0, i);
  for (std::uint64_t i : made->circles) add(1, i);
  for (std::uint64_t i : made->arcs) add(2, i);
  for (std::uint64_t i : made->splines) add(3, i);
  return out;
}

}  // namespace vx::app
