/*
 * Handles clicks that act on curves: joining two curve ends, placing a text, and adding tangent
 * handles or defining points to splines. The blend gathers its two ends in `tool_picks` over
 * separate clicks, while the other actions finish within one. Handle clicks are tested against the
 * same markers that `tangent_handle_markers` lists from the selection, so a handle can be added
 * only where a marker stands. Blend, text and point insertion finish their own step; the handle
 * click only bumps the revision.
 */
#include "app/sketch/curve_clicks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sketch/snap.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/tools/blend.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

void select_only(SketchEditor& e, sketch::PointId p) {
  clear_selection(e.selection);
  select_add(e.selection, {SketchItemKind::Point, p.index});
}

// Turns a hit into a curve a text can follow. The two axis lines are refused, as are points and
// any other kind without a case here. The index is not checked, so the item must come from the
// current sketch.
std::optional<sketch::PathCurve> path_of(const sketch::Sketch& s, SketchItem item) {
  const auto i = item.index;
  switch (item.kind) {
    case SketchItemKind::Line:
      if (i == s.axes.first.index || i == s.axes.second.index) return std::nullopt;
      return sketch::path_curve::Line{sketch::LineId{i}};
    case SketchItemKind::Circle: return sketch::path_curve::Circle{sketch::CircleId{i}};
    case SketchItemKind::Arc: return sketch::path_curve::Arc{sketch::ArcId{i}};
    case SketchItemKind::Spline: return sketch::path_curve::Spline{sketch::SplineId{i}};
    case SketchItemKind::Ellipse: return sketch::path_curve::Ellipse{sketch::EllipseId{i}};
    case SketchItemKind::Conic: return sketch::path_curve::Conic{sketch::ConicId{i}};
    default: return std::nullopt;
  }
}

// Text along a curve reads left to right: flipped when the curve leaves its leftmost sample leftwards
// (or downwards on a vertical run).
bool text_flip(const sketch::Sketch& s, const sketch::PathCurve& curve) {
  const auto poly = sketch::curve_polyline(s, curve);
  // Without two samples there is no direction to judge, and the text keeps the curve's own.
  if (!poly || poly->points.size() < 2) return false;
  const auto& p = poly->points;
  // The last sample is left out of the search because the test needs the one after `best`. For a
  // line from (10, 0) to (0, 0) sampled at its ends, `best` stays at the start, the next sample
  // lies to the left, and the text is flipped.
  std::size_t best = 0;
  for (std::size_t i = 1; i + 1 < p.size(); ++i)
    if (p[i].x < p[best].x || (p[i].x == p[best].x && p[i].y < p[best].y)) best = i;
  const DVec2 a = p[best], b = p[best + 1];
  return b.x < a.x - 1e-9 || (std::abs(b.x - a.x) <= 1e-9 && b.y < a.y);
}

}  // namespace

void blend_click(SketchEditor& e, std::optional<SketchItem> hit) {
  if (!hit || hit->kind != SketchItemKind::Point) return;
  // The end must have a way out: a curve that ends there but has no shape (a line of no length) does not count.
  if (!sketch::curve_end_direction(e.sketch, sketch::PointId{hit->index})) {
    set_tool_warning(e, i18n::ui("Cliquez l'extremite libre d'une courbe", "Click the free end of a curve"));
    return;
  }
  // The first end only waits here; nothing in the sketch changes until the second one arrives.
  e.tool_picks.push_back(*hit);
  if (e.tool_picks.size() < 2) return;
  const bool made = sketch::blend_curve_ends(e.sketch, sketch::PointId{e.tool_picks[0].index}, sketch::PointId{e.tool_picks[1].index},
                                             e.options.fillet_continuity == FilletContinuity::Curvature)
                        .has_value();
  finish_tool_step(e);
  // The failure is reported after the step is finished, so the warning is the last thing this
  // click sets.
  if (!made) set_tool_warning(e, i18n::ui("Fusion impossible", "Blend impossible"));
}

void text_click(SketchEditor& e, std::optional<SketchItem> hit, DVec2 at, bool ctrl) {
  std::optional<sketch::PathCurve> path;
  if (e.options.text_on_curve) {
    // The curve comes from the raw hit, before any snapping. Without a usable one the click stops
    // here and has added nothing to the sketch.
    if (hit) path = path_of(e.sketch, *hit);
    if (!path) {
      set_tool_warning(e, i18n::ui("Cliquez une courbe : le texte la suivra", "Click a curve: the text will follow it"));
      return;
    }
  }
  const SnapResult snap = snap_sketch_point(e, at.x, at.y, ctrl);
  // A text placed by a model edge brings no edge into the sketch: its anchor stays where it was snapped.
  const bool brings_edge = snap.kind == SnapKind::ModelEdge ||
                           (snap.kind == SnapKind::Intersection && (snap.first.kind == -1 || snap.second.kind == -1));
  // The record stores the point count before `add_point`, which is the index the anchor is about
  // to get; recording after the addition would name the wrong point. Holding ctrl leaves no
  // record.
  if (!ctrl && snap.kind != SnapKind::None && !brings_edge) e.snap_records.push_back({snap, e.sketch.points.size()});
  const sketch::PointId anchor = sketch::add_point(e.sketch, snap.at.x, snap.at.y);
  // `add_text` gives the new text's index. The reference stays good only while nothing else is
  // added to `texts`, which holds until the commit.
  sketch::Text& text = e.sketch.texts[tessellate::add_text(e.sketch, anchor, e.options.text_content, e.options.text_height)];
  text.font = e.options.text_font;
  text.bold = e.options.text_bold;
  text.italic = e.options.text_italic;
  text.align = e.options.text_align;
  text.line_spacing = e.options.text_line_spacing;
  if (path) text.path = sketch::TextPath{*path, text_flip(e.sketch, *path)};
  e.clicked.clear();
  e.tool_picks.clear();
  clear_selection(e.selection);
  commit_sketch_step(e);
}

// A marker stands where a defining point has no handle yet. With four points, no handles and only
// the second point selected, the markers are for k = 0, 1 and 3; with the whole spline selected,
// for all four.
std::vector<HandleMarker> tangent_handle_markers(const SketchEditor& e) {
  const sketch::Sketch& s = e.sketch;
  const auto& sel = e.selection.items;
  const auto selected_point = [&](sketch::PointId p) {
    return std::find(sel.points.begin(), sel.points.end(), p.index) != sel.points.end();
  };
  std::vector<HandleMarker> out;
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const sketch::Spline& sp = s.splines[i];
    // Control-point splines, closed ones and those with fewer than two points get no markers.
    if (sp.control || sp.closed || sp.points.size() < 2) continue;
    const bool whole = std::find(sel.splines.begin(), sel.splines.end(), i) != sel.splines.end();
    bool touched = whole || std::any_of(sp.points.begin(), sp.points.end(), selected_point);
    // Selecting an existing handle, at an end or inside, also counts as working on the spline, so
    // its other markers stay visible.
    for (const auto& h : {sp.handles.first, sp.handles.second}) touched = touched || (h && selected_point(*h));
    for (const auto& [point, handle] : sp.inner) touched = touched || selected_point(handle);
    if (!touched) continue;
    const sketch::HandleList handles = sketch::spline_handles(s, sketch::SplineId{i});
    for (std::size_t k = 0; k < sp.points.size(); ++k) {
      const bool inner = k > 0 && k + 1 < sp.points.size();
      // The two ends are offered on any touched spline, an inner point only when it or the whole
      // spline is selected.
      if (!whole && inner && !selected_point(sp.points[k])) continue;
      if (k < handles.size() && handles[k]) continue;
      if (auto at = sketch::default_handle_position(s, sketch::SplineId{i}, k)) out.push_back({i, k, *at});
    }
  }
  return out;
}

bool tangent_handle_click(SketchEditor& e, DVec2 at) {
  // The reach is fixed in pixels and turned into sketch units: at 2 pixels per unit it is 7 units,
  // or 14 once touch has been seen.
  const double radius = (e.touch_seen ? 28.0 : 14.0) / e.pixels_per_unit;
  const HandleMarker* best = nullptr;
  double best_d = radius;
  // The list is kept in a local because `best` points into it until the handle is made.
  const std::vector<HandleMarker> markers = tangent_handle_markers(e);
  for (const HandleMarker& m : markers)
    if (const double d = sketch::plane::distance(m.at, at); d < best_d) best_d = d, best = &m;
  if (!best) return false;
  // A sketch point under the pointer takes precedence over the marker, so that it can still be
  // picked where the two overlap.
  if (auto item = pick_sketch_item(e, at.x, at.y); item && item->kind == SketchItemKind::Point) return false;
  const auto handle = sketch::ensure_handle(e.sketch, sketch::SplineId{best->spline}, best->k);
  if (!handle) return false;
  ++e.revision;
  select_only(e, *handle);
  return true;
}

bool pointer_tangent_handle_click(SketchEditor& e, float x, float y, const ViewRect& rect) {
  return tangent_handle_click(e, pointer_sketch_point(e, x, y, rect));
}

bool insert_point_on_spline_at(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const DVec2 at = pointer_sketch_point(e, x, y, rect);
  const auto item = pick_sketch_item(e, at.x, at.y);
  if (!item || item->kind != SketchItemKind::Spline) return false;
  // Point indices from this count on can only belong to points made by the insertion, which is how
  // the new one is recognised below.
  const std::size_t before = e.sketch.points.size();
  if (!sketch::insert_spline_point(e.sketch, sketch::SplineId{item->index}, at.x, at.y)) return false;
  // The new defining point is the one the spline gained.
  std::optional<sketch::PointId> added;
  for (sketch::PointId p : e.sketch.splines[item->index].points)
    if (p.index >= before) added = p;
  // If the spline shows no new point, the selection is left as it was; the step is committed
  // either way.
  if (added) select_only(e, *added);
  commit_sketch_step(e);
  return true;
}

}  // namespace vx::app
