#include "app/sketch/sketch_edits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "app/sketch/sketch_view.hpp"
#include "pennox/i18n/text.hpp"
#include "render/circle_samples.hpp"
#include "sketch/edit/arc_extend.hpp"
#include "sketch/edit/arc_trim.hpp"
#include "sketch/edit/break_tool.hpp"
#include "sketch/edit/circle_trim.hpp"
#include "sketch/edit/conic_trim.hpp"
#include "sketch/edit/ellipse_trim.hpp"
#include "sketch/edit/line_edit.hpp"
#include "sketch/edit/spline_trim.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/polylines/uncovered_runs.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/solve/settle.hpp"
#include "sketch/tools/select.hpp"

namespace vx::app {

namespace {

bool is_construction(const sketch::Sketch& s, SketchItem item) {
  const auto i = item.index;
  switch (item.kind) {
    case SketchItemKind::Line: return i < s.lines.size() && s.lines[i].construction;
    case SketchItemKind::Circle: return i < s.circles.size() && s.circles[i].construction;
    case SketchItemKind::Arc: return i < s.arcs.size() && s.arcs[i].construction;
    case SketchItemKind::Spline: return i < s.splines.size() && s.splines[i].construction;
    case SketchItemKind::Ellipse: return i < s.ellipses.size() && s.ellipses[i].construction;
    case SketchItemKind::Conic: return i < s.conics.size() && s.conics[i].construction;
    default: return false;
  }
}

sketch::SketchSelection only(SketchItem item) {
  SketchSelection sel;
  select_add(sel, item);
  return sel.items;
}

// The points that define the curve and that no constraint names: nothing holds them once it goes.
std::vector<std::uint64_t> loose_points(const sketch::Sketch& s, SketchItem item) {
  std::vector<std::uint64_t> out;
  const auto i = item.index;
  switch (item.kind) {
    case SketchItemKind::Line:
      if (i < s.lines.size()) out = {s.lines[i].a.index, s.lines[i].b.index};
      break;
    case SketchItemKind::Circle:
      if (i < s.circles.size()) out = {s.circles[i].center.index};
      break;
    case SketchItemKind::Arc:
      if (i < s.arcs.size()) out = {s.arcs[i].center.index};
      break;
    case SketchItemKind::Spline:
      if (i < s.splines.size()) {
        for (const sketch::PointId p : s.splines[i].points) out.push_back(p.index);
        const sketch::Spline& sp = s.splines[i];
        if (sp.handles.first) out.push_back(sp.handles.first->index);
        if (sp.handles.second) out.push_back(sp.handles.second->index);
        for (const auto& [point, handle] : sp.inner) out.push_back(handle.index);
      }
      break;
    case SketchItemKind::Ellipse:
      if (i < s.ellipses.size()) {
        out = {s.ellipses[i].center.index, s.ellipses[i].major.index};
        if (s.ellipses[i].ends) out.insert(out.end(), {s.ellipses[i].ends->first.index, s.ellipses[i].ends->second.index});
      }
      break;
    case SketchItemKind::Conic:
      if (i < s.conics.size()) out = {s.conics[i].start.index, s.conics[i].end.index, s.conics[i].apex.index};
      break;
    default: break;
  }
  const auto named = [&](std::uint64_t p) {
    const auto names = [p](const sketch::Constraint& c) {
      const auto points = sketch::constraint_entities(c).points;
      return std::find(points.begin(), points.end(), p) != points.end();
    };
    return std::any_of(s.constraints.begin(), s.constraints.end(), names) ||
           std::any_of(s.driven.begin(), s.driven.end(), names);
  };
  std::erase_if(out, [&](std::uint64_t p) { return p == s.origin.index || named(p); });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// A curve that has nothing to be cut at goes whole, unless that would take constraints with it: then it
// becomes construction geometry first.
void remove_whole(SketchEditor& e, SketchItem item) {
  const sketch::SketchSelection sel = only(item);
  sketch::Sketch copy = e.sketch;
  (void)sketch::delete_points(copy, sel);
  const bool costs = copy.constraints.size() + copy.driven.size() < e.sketch.constraints.size() + e.sketch.driven.size();
  if (costs && item.kind != SketchItemKind::Text && !is_construction(e.sketch, item)) {
    sketch::set_construction(e.sketch, sel, true);
    clear_selection(e.selection);
    commit_sketch_step(e);
    set_editor_status(e,
                      i18n::ui("Trait passe en construction : le supprimer enleverait des contraintes",
                               "Curve turned into construction: deleting it would remove constraints"),
                      StatusKind::Neutral);
    return;
  }
  const std::vector<std::uint64_t> ends = loose_points(e.sketch, item);
  const sketch::ConstraintMap map = sketch::delete_points(e.sketch, sel);
  // Removing curves renumbers no point, so the ends keep their indices; left behind they would add
  // their freedom to a sketch that was fully constrained.
  remap_dimension_expressions(e, sketch::compose(map, sketch::delete_with_constraint_map(e.sketch, ends)), {});
  clear_selection(e.selection);
  commit_sketch_step(e);
}

}  // namespace

void remap_dimension_expressions(SketchEditor& e, const sketch::ConstraintMap& map,
                                 const std::vector<std::uint64_t>& halved) {
  std::vector<std::pair<std::uint64_t, std::string>> out;
  for (auto& [index, text] : e.dimension_texts) {
    if (index >= map.size() || !map[index]) continue;
    const std::uint64_t to = *map[index];
    const bool half = std::find(halved.begin(), halved.end(), to) != halved.end();
    out.emplace_back(to, half ? fmt::format("({}) / 2", text) : text);
  }
  e.dimension_texts = std::move(out);
  for (std::optional<std::uint64_t>* focus : {&e.selected_constraint, &e.entry_request, &e.focused_dimension})
    if (*focus) *focus = **focus < map.size() ? map[**focus] : std::nullopt;
  if (e.entry) {
    const auto to = e.entry->constraint < map.size() ? map[e.entry->constraint] : std::nullopt;
    if (to) e.entry->constraint = *to;
    else e.entry.reset();
  }
  // The label rectangles are this frame's and name the old indices; the next pass redraws them.
  e.label_rects.clear();
  e.label_drag.reset();
  // Pending snaps name curves by their old numbers: kept, they could bind a point to another curve.
  e.snap_records.clear();
  // So do the curves that stand for snapped model edges.
  e.snap_projections.clear();
}

namespace {

struct TrimMaps {
  std::optional<sketch::ConstraintMap> map;
  std::vector<std::uint64_t> halved;
};

// The sketch-model trim of a curve at a point; none when there is nothing to cut it at.
std::optional<TrimMaps> trim_at(sketch::Sketch& s, SketchItem hit, sketch::DVec2 at) {
  switch (hit.kind) {
    case SketchItemKind::Line:
      if (sketch::trim_line(s, sketch::LineId{hit.index}, at.x, at.y)) return TrimMaps{};
      return std::nullopt;
    case SketchItemKind::Circle:
      if (auto r = sketch::trim_circle_with_map(s, sketch::CircleId{hit.index}, at.x, at.y))
        return TrimMaps{std::move(r->map), std::move(r->changed)};
      return std::nullopt;
    case SketchItemKind::Arc:
      if (auto m = sketch::trim_arc(s, sketch::ArcId{hit.index}, at.x, at.y)) return TrimMaps{std::move(*m), {}};
      return std::nullopt;
    case SketchItemKind::Spline:
      if (auto m = sketch::trim_spline(s, sketch::SplineId{hit.index}, at.x, at.y)) return TrimMaps{std::move(*m), {}};
      return std::nullopt;
    case SketchItemKind::Ellipse:
      if (sketch::trim_ellipse(s, sketch::EllipseId{hit.index}, at.x, at.y)) return TrimMaps{};
      return std::nullopt;
    case SketchItemKind::Conic:
      if (auto m = sketch::trim_conic(s, sketch::ConicId{hit.index}, at.x, at.y)) return TrimMaps{std::move(*m), {}};
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The same trim on the preview's copy, where the constraint map is not wanted.
bool trim_copy_at(sketch::Sketch& copy, SketchItem hit, sketch::DVec2 at) {
  if (hit.kind == SketchItemKind::Spline)
    return sketch::try_trim_spline(copy, sketch::SplineId{hit.index}, at.x, at.y);
  if (hit.kind == SketchItemKind::Conic) return sketch::try_trim_conic(copy, sketch::ConicId{hit.index}, at.x, at.y);
  if (hit.kind == SketchItemKind::Arc) return sketch::try_trim_arc(copy, sketch::ArcId{hit.index}, at.x, at.y);
  return trim_at(copy, hit, at).has_value();
}

bool extend_at(sketch::Sketch& s, SketchItem hit, sketch::DVec2 at) {
  if (hit.kind == SketchItemKind::Line) return sketch::extend_line(s, sketch::LineId{hit.index}, at.x, at.y);
  if (hit.kind == SketchItemKind::Arc) return sketch::extend_arc(s, sketch::ArcId{hit.index}, at.x, at.y);
  return false;
}

std::optional<sketch::PathCurve> path_of(SketchItem item) {
  switch (item.kind) {
    case SketchItemKind::Line: return sketch::path_curve::Line{sketch::LineId{item.index}};
    case SketchItemKind::Circle: return sketch::path_curve::Circle{sketch::CircleId{item.index}};
    case SketchItemKind::Arc: return sketch::path_curve::Arc{sketch::ArcId{item.index}};
    case SketchItemKind::Spline: return sketch::path_curve::Spline{sketch::SplineId{item.index}};
    case SketchItemKind::Ellipse: return sketch::path_curve::Ellipse{sketch::EllipseId{item.index}};
    case SketchItemKind::Conic: return sketch::path_curve::Conic{sketch::ConicId{item.index}};
    default: return std::nullopt;
  }
}

std::vector<sketch::Polyline2> entity_polylines(const sketch::Sketch& s, SketchItem item) {
  std::vector<sketch::Polyline2> out;
  if (const auto curve = path_of(item))
    if (auto poly = sketch::curve_polyline(s, *curve)) out.push_back(std::move(poly->points));
  return out;
}

std::vector<sketch::Polyline2> all_polylines(const sketch::Sketch& s) {
  std::vector<sketch::Polyline2> out;
  const auto add = [&](SketchItemKind kind, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      for (auto& p : entity_polylines(s, {kind, i})) out.push_back(std::move(p));
  };
  add(SketchItemKind::Line, s.lines.size());
  add(SketchItemKind::Circle, s.circles.size());
  add(SketchItemKind::Arc, s.arcs.size());
  add(SketchItemKind::Spline, s.splines.size());
  add(SketchItemKind::Ellipse, s.ellipses.size());
  add(SketchItemKind::Conic, s.conics.size());
  return out;
}

}  // namespace

// The preview of one hovered curve at one pointer cell of one sketch revision.
struct TrimPreview {
  SketchTool tool = SketchTool::Select;
  SketchItem item;
  std::array<long long, 2> cell{};
  std::uint64_t revision = 0;
  float pixels_per_unit = 0.0f;
  std::vector<sketch::Polyline2> runs;
};

std::vector<sketch::Polyline2> trim_extend_preview(const SketchEditor& e, sketch::DVec2 at) {
  if (e.tool != SketchTool::Trim && e.tool != SketchTool::Extend) return {};
  const auto hit = pick_sketch_item(e, at.x, at.y);
  if (!hit || !path_of(*hit)) return {};
  const double ppu = std::max<double>(e.pixels_per_unit, 1e-6);
  const std::array<long long, 2> cell{static_cast<long long>(std::floor(at.x * ppu)),
                                      static_cast<long long>(std::floor(at.y * ppu))};
  if (const auto& c = e.trim_preview;
      c && c->tool == e.tool && c->item == *hit && c->cell == cell && c->revision == e.revision &&
      c->pixels_per_unit == e.pixels_per_unit)
    return c->runs;
  auto made = std::make_shared<TrimPreview>();
  made->tool = e.tool;
  made->item = *hit;
  made->cell = cell;
  made->revision = e.revision;
  made->pixels_per_unit = e.pixels_per_unit;
  sketch::Sketch copy = e.sketch;
  const double tolerance = 1.5 / ppu;
  if (e.tool == SketchTool::Trim) {
    if (trim_copy_at(copy, *hit, at)) made->runs = sketch::uncovered_runs(entity_polylines(e.sketch, *hit), all_polylines(copy), tolerance);
  } else if (extend_at(copy, *hit, at)) {
    made->runs = sketch::uncovered_runs(entity_polylines(copy, *hit), all_polylines(e.sketch), tolerance);
  }
  e.trim_preview = made;
  return made->runs;
}

void trim_click(SketchEditor& e, sketch::DVec2 at) {
  const auto hit = pick_sketch_item(e, at.x, at.y);
  if (!hit || hit->kind == SketchItemKind::Point) return;
  auto trimmed = trim_at(e.sketch, *hit, at);
  if (!trimmed) return remove_whole(e, *hit);
  if (trimmed->map) remap_dimension_expressions(e, *trimmed->map, trimmed->halved);
  clear_selection(e.selection);
  commit_sketch_step(e);
}

void extend_click(SketchEditor& e, sketch::DVec2 at) {
  const auto hit = pick_sketch_item(e, at.x, at.y);
  if (!hit) return;
  if (extend_at(e.sketch, *hit, at)) commit_sketch_step(e);
}

void break_click(SketchEditor& e, sketch::DVec2 at) {
  const auto hit = pick_sketch_item(e, at.x, at.y);
  if (!hit) return;
  const auto i = hit->index;
  std::optional<sketch::PathCurve> curve;
  switch (hit->kind) {
    case SketchItemKind::Line:
      if (i != e.sketch.axes.first.index && i != e.sketch.axes.second.index) curve = sketch::path_curve::Line{sketch::LineId{i}};
      break;
    case SketchItemKind::Circle: curve = sketch::path_curve::Circle{sketch::CircleId{i}}; break;
    case SketchItemKind::Arc: curve = sketch::path_curve::Arc{sketch::ArcId{i}}; break;
    case SketchItemKind::Spline: curve = sketch::path_curve::Spline{sketch::SplineId{i}}; break;
    case SketchItemKind::Ellipse: curve = sketch::path_curve::Ellipse{sketch::EllipseId{i}}; break;
    case SketchItemKind::Conic: curve = sketch::path_curve::Conic{sketch::ConicId{i}}; break;
    default: break;
  }
  if (!curve) return;
  auto map = sketch::break_curve(e.sketch, *curve);
  if (!map) {
    set_tool_warning(e, i18n::ui("Aucune intersection : rien a couper", "No intersection: nothing to break"));
    return;
  }
  remap_dimension_expressions(e, *map, {});
  e.clicked.clear();
  e.tool_picks.clear();
  clear_selection(e.selection);
  commit_sketch_step(e);
}

std::optional<std::pair<sketch::DVec2, double>> three_point_circle(sketch::DVec2 a, sketch::DVec2 b, sketch::DVec2 m) {
  using sketch::DVec2;
  // The circumcentre of a, m, b; a near-zero determinant (points in a line, or equal) has none.
  const double bx = m.x - a.x, by = m.y - a.y, cx = b.x - a.x, cy = b.y - a.y;
  const double d = 2.0 * (bx * cy - by * cx);
  const double scale = std::max({std::hypot(bx, by), std::hypot(cx, cy), 1e-300});
  if (!std::isfinite(d) || std::abs(d) <= 1e-9 * scale * scale) return std::nullopt;
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const DVec2 o{a.x + (cy * b2 - by * c2) / d, a.y + (bx * c2 - cx * b2) / d};
  return std::pair{o, std::hypot(a.x - o.x, a.y - o.y)};
}

std::vector<sketch::DVec2> three_point_preview(sketch::DVec2 a, sketch::DVec2 b, sketch::DVec2 m, bool whole) {
  using sketch::DVec2;
  const auto circle = three_point_circle(a, b, m);
  if (!circle) return {a, m, b};
  const auto [o, r] = *circle;
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const auto angle = [&](DVec2 p) { return std::atan2(p.y - o.y, p.x - o.x); };
  const auto ccw = [&](double from, double to) {
    const double t = std::fmod(to - from, kTurn);
    return t < 0.0 ? t + kTurn : t;
  };
  const double a0 = angle(a);
  double sweep = kTurn;
  int n = 128;
  if (!whole) {
    // Counter-clockwise from a when m lies on that way to b, else clockwise.
    const double to_b = ccw(a0, angle(b)), to_m = ccw(a0, angle(m));
    sweep = to_m <= to_b ? to_b : to_b - kTurn;
    n = 64;
  }
  std::vector<DVec2> out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  render::for_arc_samples(a0, sweep, n, 0, n, [&](double cs, double sn) { out.push_back({o.x + r * cs, o.y + r * sn}); });
  return out;
}

void begin_gesture(SketchEditor& e) {
  if (!e.current) commit_sketch_step(e);
  e.gesture_open = true;
}

void end_gesture(SketchEditor& e) {
  if (!e.gesture_open) return;
  e.gesture_open = false;
  commit_sketch_step(e);
}

void begin_point_drag(SketchEditor& e, std::vector<sketch::PointId> points, sketch::DVec2 at) {
  begin_gesture(e);
  e.drag_points = std::move(points);
  e.drag_circle.reset();
  e.drag_last = at;
  e.drag_sides = sketch::tangency_sides(e.sketch);
}

void begin_radius_drag(SketchEditor& e, sketch::CircleId circle, sketch::DVec2 at) {
  begin_gesture(e);
  e.drag_points.clear();
  e.drag_circle = circle;
  e.drag_last = at;
}

namespace {

// False when the last solve of this very structure found none of the dragged points free.
bool drag_may_move(const SketchEditor& e) {
  if (!e.report) return true;
  const sketch::VariableLayout layout = sketch::build_variable_layout(e.sketch);
  if (e.report->free.size() != layout.count) return true;
  for (sketch::PointId id : e.drag_points) {
    if (id.index >= layout.points.size() || !layout.points[id.index].free) continue;
    const std::size_t v = layout.points[id.index].index;
    if (v + 1 >= e.report->free.size() || e.report->free[v] || e.report->free[v + 1]) return true;
  }
  return false;
}

}  // namespace

void update_drag(SketchEditor& e, sketch::DVec2 p) {
  sketch::Sketch& s = e.sketch;
  if (e.drag_circle) {
    if (e.drag_circle->index >= s.circles.size()) return;
    sketch::Circle& c = s.circles[e.drag_circle->index];
    if (c.center.index >= s.points.size()) return;
    const sketch::DVec2 m = s.points[c.center.index].pos;
    c.radius = std::max(std::hypot(p.x - m.x, p.y - m.y), 1e-6);
    commit_sketch_step(e);
    return;
  }
  if (e.drag_points.empty()) return;
  const sketch::DVec2 offset{p.x - e.drag_last.x, p.y - e.drag_last.y};
  // The dragged points are held where the pointer put them while the rest follows; a plain solve of
  // the shared move left a rectangle's corner halfway (15 px for 30). That solve only moves geometry:
  // the one from there, which moves nothing when the constraints allow the place, reports the sketch
  // as it stands, so the held one skips the analysis of its own report. A move that would turn a
  // tangency over to the other side of its line is refused: the points wait where they were, and the
  // next frame tries the whole way to the pointer again. Points the last solve left without freedom
  // cannot follow the pointer: holding them would only fight the constraints, so the one solve pulls
  // them back.
  if (e.drag_sides.size() != s.constraints.size()) e.drag_sides = sketch::tangency_sides(s);
  if (drag_may_move(e)) {
    if (sketch::settle_drag(s, e.drag_points, offset, e.drag_sides, e.solve_options)) e.drag_last = p;
  } else {
    for (sketch::PointId id : e.drag_points)
      if (id.index < s.points.size()) {
        s.points[id.index].pos.x += offset.x;
        s.points[id.index].pos.y += offset.y;
      }
    e.drag_last = p;
  }
  // The last report goes into the hint whole rather than copied: the new one replaces it.
  std::optional<sketch::SolveHint> hint;
  if (e.report) hint = sketch::SolveHint{e.drag_points, std::move(*e.report)};
  publish_solve_status(e, sketch::solve_sketch(s, e.solve_options, hint ? &*hint : nullptr));
  ++e.revision;
}

void end_drag(SketchEditor& e) {
  e.drag_points.clear();
  e.drag_sides.clear();
  e.drag_circle.reset();
  end_gesture(e);
}

}  // namespace vx::app
