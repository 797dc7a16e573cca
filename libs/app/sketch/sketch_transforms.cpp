/*
 * Carries out the sketch tools that work on selected items: mirror, patterns, scale, move, offset,
 * fillet and chamfer. The edits follow one path: take the selection, change e.sketch through the
 * sketch library, then end with commit_sketch_step or finish_tool_step; a refusal that is detected
 * sets a warning and returns with the selection kept. The click handlers spread their input over
 * several calls and remember their stage in e.options (mirror_line_stage, scale_base). Fillet and
 * chamfer first search the selection for a corner, and tool_option_buttons repeats that search to
 * tell which actions are possible.
 */
#include "app/sketch/sketch_transforms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/sketch/snap.hpp"
#include "app/sketch/tool_drag.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/edit/corner.hpp"
#include "sketch/edit/curve_fillet.hpp"
#include "sketch/edit/trim_queries.hpp"
#include "sketch/model/model.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/tools/chamfer.hpp"
#include "sketch/tools/copy.hpp"
#include "sketch/tools/offset.hpp"
#include "sketch/tools/select.hpp"
#include "tessellate/pick_rules.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;
// The options hold angles in degrees, while std::cos and the library calls here are given radians:
// 90 * kDegree is about 1.5708.
constexpr double kDegree = std::numbers::pi / 180.0;

bool is_axis(const sketch::Sketch& s, std::uint64_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}

// Lists each kind of item by hand, so a new kind in SketchSelection has to be added here or a
// selection of it alone would count as empty.
bool any_item(const sketch::SketchSelection& s) {
  return !s.points.empty() || !s.lines.empty() || !s.circles.empty() || !s.arcs.empty() || !s.splines.empty() ||
         !s.ellipses.empty() || !s.conics.empty() || !s.texts.empty();
}

// Works on a copy of the selection, so a refusal leaves the user's selection as it was. The mirror
// line is taken out of the copy first: it is the reference and not an object to copy, and a
// selection of that line alone then counts as empty. The stage flag ends in both outcomes.
void mirror_about(SketchEditor& e, std::uint64_t line) {
  sketch::SketchSelection items = e.selection.items;
  std::erase(items.lines, line);
  e.options.mirror_line_stage = false;
  if (!any_item(items)) {
    set_tool_warning(e, i18n::ui("Cliquez d'abord les objets a copier", "Click the objects to copy first"));
    return;
  }
  (void)sketch::mirror_items(e.sketch, items, sketch::LineId{line});
  finish_tool_step(e);
}

// The corner of the first two selected lines, or of a lone selected point, where exactly two lines end.
std::optional<sketch::PointId> line_corner(const SketchEditor& e) {
  const auto& sel = e.selection.items;
  const sketch::Sketch& s = e.sketch;
  // With two or more lines the first two decide, and selected points are ignored. A lone point is
  // considered further down, when no line is selected at all.
  if (sel.lines.size() >= 2) {
    // Selected indices can lie past the end of the list, so both are checked before s.lines is
    // read.
    if (sel.lines[0] >= s.lines.size() || sel.lines[1] >= s.lines.size()) return std::nullopt;
    const sketch::Line& first = s.lines[sel.lines[0]];
    const std::array<sketch::PointId, 2> ends{first.a, first.b};
    return tessellate::shared_corner_point(ends, s, sketch::LineId{sel.lines[0]}, sketch::LineId{sel.lines[1]});
  }
  if (sel.lines.empty() && sel.points.size() == 1 && sel.points[0] < s.points.size() &&
      sketch::lines_meeting_at(s, sketch::PointId{sel.points[0]}))
    return sketch::PointId{sel.points[0]};
  return std::nullopt;
}

}  // namespace

// Turns the item into the library's own curve type to ask for its end points. Kinds without a
// case, such as circles, points and texts, give an empty list, so they can never share a corner in
// selected_corner.
std::vector<sketch::PointId> curve_end_points(const sketch::Sketch& s, SketchItem item) {
  const auto i = item.index;
  switch (item.kind) {
    case SketchItemKind::Line: return sketch::curve_end_ids(s, sketch::path_curve::Line{sketch::LineId{i}});
    case SketchItemKind::Arc: return sketch::curve_end_ids(s, sketch::path_curve::Arc{sketch::ArcId{i}});
    case SketchItemKind::Spline: return sketch::curve_end_ids(s, sketch::path_curve::Spline{sketch::SplineId{i}});
    case SketchItemKind::Conic: return sketch::curve_end_ids(s, sketch::path_curve::Conic{sketch::ConicId{i}});
    case SketchItemKind::Ellipse: return sketch::curve_end_ids(s, sketch::path_curve::Ellipse{sketch::EllipseId{i}});
    default: return {};
  }
}

namespace {

std::string_view corner_error_text(sketch::CornerError error) {
  switch (error) {
    case sketch::CornerError::NotACorner:
      return i18n::ui("Ce sommet n'est pas partage par exactement deux segments", "This vertex is not shared by exactly two lines");
    case sketch::CornerError::Degenerate:
      return i18n::ui("Segments alignes ou nuls : pas de coin a traiter", "Aligned or empty lines: no corner to process");
    case sketch::CornerError::TooLarge:
      return i18n::ui("Valeur trop grande pour la longueur des segments", "Value too large for the line lengths");
  }
  return {};
}

// Also serves as the filter for what can be filleted: the axes and the kinds without a case,
// conics among them, give nothing and are passed over by fillet_two_curves.
std::optional<sketch::FilletKind> fillet_kind(const sketch::Sketch& s, SketchItem item) {
  switch (item.kind) {
    case SketchItemKind::Line:
      if (is_axis(s, item.index)) return std::nullopt;
      return sketch::FilletKind::Line;
    case SketchItemKind::Circle: return sketch::FilletKind::Circle;
    case SketchItemKind::Arc: return sketch::FilletKind::Arc;
    case SketchItemKind::Ellipse: return sketch::FilletKind::Ellipse;
    case SketchItemKind::Spline: return sketch::FilletKind::Spline;
    default: return std::nullopt;
  }
}

// Tells an item picked with a recorded click from one that entered the selection in another way,
// which has no click position of its own.
bool clicked(const SketchEditor& e, SketchItem item) {
  return std::any_of(e.pick_memory.begin(), e.pick_memory.end(), [&](const auto& m) { return m.item == item; });
}

// Fillets two curves that need not share a vertex. The pick points tell the library where on each
// curve the fillet belongs, which matters when the curves cross more than once. If the requested
// radius fails, a search supplies one that joins them, and the user is told.
void fillet_two_curves(SketchEditor& e) {
  std::vector<std::pair<SketchItem, sketch::FilletKind>> curves;
  for (const SketchItem& p : e.selection.picks)
    if (auto k = fillet_kind(e.sketch, p)) curves.emplace_back(p, *k);
  // Counts after filtering, so an axis selected along with two curves does not get in the way.
  // Other counts end without a warning.
  if (curves.size() != 2) return;
  const auto [a, ka] = curves[0];
  const auto [b, kb] = curves[1];
  DVec2 pa = item_pick_point(e, a), pb = item_pick_point(e, b);
  // An unclicked curve is taken where it comes nearest the other's point.
  if (!clicked(e, a)) pa = project_on_round_curve(e, a, pb, pa);
  // Uses pa as the line above left it. With neither curve clicked, a is first projected from b's
  // default point, then b from the new point on a, so the order of the two steps affects the
  // result.
  if (!clicked(e, b)) pb = project_on_round_curve(e, b, pa, pb);
  const double r = e.options.corner_size;
  const sketch::FilletCurve first{ka, a.index}, second{kb, b.index};
  // Stays empty when both the request and the search fail; otherwise it holds the radius that was
  // really applied.
  std::optional<double> used;
  if (sketch::fillet_curves(e.sketch, first, second, pa, pb, r)) used = r;
  else if (const JoinSearch search = join_radius_search(e.sketch, first, second, pa, pb, r, 1, 40); search.found)
    used = search.radius;
  if (!used) {
    set_tool_warning(e, i18n::ui("Ces courbes ne peuvent pas etre raccordees avec ce rayon",
                                 "These curves cannot be joined with this radius"));
    return;
  }
  // Reached by both ways of success. After the search nothing more is built here: its result is
  // committed as it stands.
  clear_selection(e.selection);
  commit_sketch_step(e);
  // The exact comparison is sound because the direct case copies r unchanged, so a difference
  // means that the search chose the radius. The fillet is already committed here and the warning
  // just informs.
  if (*used != r)
    set_tool_warning(e, i18n::ui_english()
                            ? fmt::format("Radius set to {} mm: the requested radius does not join these curves "
                                          "(double-click the dimension to change it)",
                                          i18n::format_trimmed(*used))
                            : fmt::format("Rayon ajuste a {} mm : le rayon demande ne raccorde pas ces courbes "
                                          "(double-clic sur la cote pour le changer)",
                                          i18n::format_trimmed(*used)));
}

}  // namespace

// Returns true when the mirror was made at once, which needs a selected axis or construction line
// plus at least one other item. Otherwise it switches to the Mirror tool, and mirror_click
// completes the work.
bool mirror_selection(SketchEditor& e) {
  const sketch::Sketch& s = e.sketch;
  std::optional<std::uint64_t> line;
  for (std::uint64_t l : e.selection.items.lines)
    if (l < s.lines.size() && (is_axis(s, l) || s.lines[l].construction)) {
      // The first match in selection order wins. Further construction lines stay among the items
      // and are mirrored like the rest.
      line = l;
      break;
    }
  if (line) {
    sketch::SketchSelection items = e.selection.items;
    std::erase(items.lines, *line);
    if (any_item(items)) {
      (void)sketch::mirror_items(e.sketch, items, sketch::LineId{*line});
      e.clicked.clear();
      e.tool_picks.clear();
      clear_selection(e.selection);
      commit_sketch_step(e);
      return true;
    }
    // The line is the sole thing selected, so there is nothing to copy yet: the stage stays off
    // and the next clicks gather objects.
    e.tool = SketchTool::Mirror;
    e.options.mirror_line_stage = false;
    set_editor_status(e,
                      i18n::ui("Symetrie : selectionnez les objets, puis cliquez la ligne de symetrie.",
                               "Mirror: select the objects, then click the mirror line."),
                      StatusKind::Info);
    return false;
  }
  e.tool = SketchTool::Mirror;
  // With objects already selected the next line clicked is the mirror line, even an ordinary one.
  // With nothing selected, clicks gather objects first.
  e.options.mirror_line_stage = !selection_is_empty(e.selection);
  set_editor_status(e,
                    i18n::ui("Symetrie : cliquez la ligne de symetrie (les objets selectionnes seront copies).",
                             "Mirror: click the mirror line (the selected objects will be copied)."),
                    StatusKind::Info);
  return false;
}

// Decides whether a click adds an object or names the mirror line. An axis always mirrors. A
// construction line mirrors once something is selected, and an ordinary line needs Ctrl or the
// line stage.
void mirror_click(SketchEditor& e, std::optional<SketchItem> hit, DVec2 at, bool ctrl) {
  const bool stage = e.options.mirror_line_stage;
  if (hit && hit->kind == SketchItemKind::Line && hit->index < e.sketch.lines.size()) {
    const std::uint64_t l = hit->index;
    if (is_axis(e.sketch, l)) return mirror_about(e, l);
    const bool construction = e.sketch.lines[l].construction;
    const bool direct = ctrl || stage;
    if (construction && !selection_is_empty(e.selection)) {
      // A construction line that is itself selected is an object to copy, so a plain click goes to
      // the selection instead of mirroring about it.
      if (is_selected(e.selection, *hit) && !direct) return record_selection_click(e, *hit, at);
      return mirror_about(e, l);
    }
    if (!direct) return record_selection_click(e, *hit, at);
    return mirror_about(e, l);
  }
  // In the line stage a click on anything but a line is ignored, so it cannot alter the objects to
  // copy. Texts are not gathered by clicks in this tool.
  if (stage || !hit || hit->kind == SketchItemKind::Text) return;
  record_selection_click(e, *hit, at);
}

void circular_pattern_click(SketchEditor& e, std::optional<SketchItem> hit, DVec2 at) {
  // Takes the items by value because the caller may have removed the centre from them, while
  // e.selection must stay as it is until finish_tool_step.
  const auto pattern = [&](sketch::SketchSelection items, sketch::PointId center) {
    (void)sketch::circular_pattern(e.sketch, items, center, e.options.circular_count,
                                   e.options.circular_angle * kDegree, e.options.circular_symmetric);
    finish_tool_step(e);
  };
  if (!hit) {
    // A click that hits nothing still counts as the origin within 9 pixels of it. Dividing by the
    // zoom keeps that reach constant on screen: at 3 pixels per unit it is 3 units.
    if (std::hypot(at.x, at.y) < 9.0 / e.pixels_per_unit) pattern(e.selection.items, e.sketch.origin);
    return;
  }
  if (hit->kind != SketchItemKind::Point) return;
  sketch::SketchSelection items = e.selection.items;
  // The centre may be selected too; it is taken out so that the pattern does not copy it around
  // itself.
  std::erase(items.points, hit->index);
  if (!any_item(items)) {
    set_tool_warning(e, i18n::ui("Selectionnez d'abord les objets", "Select the objects first"));
    return;
  }
  pattern(std::move(items), sketch::PointId{hit->index});
}

// The factor is the pointer's distance from the base divided by that of the farthest selected
// point, rounded to hundredths. With that point 40 away and the pointer at 50 it is 1.25.
double scale_factor_from(const SketchEditor& e, DVec2 base, DVec2 q) {
  double far = 0.0;
  for (sketch::PointId p : sketch::selection_points(e.sketch, e.selection.items))
    if (p.index < e.sketch.points.size()) {
      const DVec2 at = e.sketch.points[p.index].pos;
      far = std::max(far, std::hypot(at.x - base.x, at.y - base.y));
    }
  // With no points, or all of them on the base, there is no distance to compare with, so the
  // present factor is kept and a division by zero avoided.
  if (far < 1e-9) return e.options.scale_factor;
  // The lower limit of 0.01 keeps a pointer on the base from giving 0, which would collapse the
  // shape into one point.
  return std::max(std::round(100.0 * std::hypot(q.x - base.x, q.y - base.y) / far) / 100.0, 0.01);
}

void scale_click(SketchEditor& e, std::optional<SketchItem> hit, DVec2 at, bool ctrl) {
  // Before a base exists, a plain click on a curve extends the selection. Ctrl skips this so that
  // the base can lie on a curve, and once the base is set a click on a curve applies the factor.
  if (!ctrl && !e.options.scale_base && hit && is_sketch_curve(e.sketch, *hit)) return record_selection_click(e, *hit, at);
  if (selection_is_empty(e.selection)) {
    set_tool_warning(e, i18n::ui("Cliquez les courbes a mettre a l'echelle (double-clic : tout le trajet)",
                                 "Click the curves to scale (double-click: the whole path)"));
    return;
  }
  const DVec2 p = snap_sketch_point(e, at.x, at.y, true).at;
  if (!e.options.scale_base) {
    e.options.scale_base = p;
    return;
  }
  const DVec2 base = *e.options.scale_base;
  // Cleared once copied, so the next click starts a new base. The factor is measured before
  // scale_items moves the points it is measured from.
  e.options.scale_base.reset();
  e.options.scale_factor = scale_factor_from(e, base, p);
  sketch::scale_items(e.sketch, e.selection.items, base.x, base.y, e.options.scale_factor);
  finish_tool_step(e);
}

// Applies the factor as it stands in the options, without measuring the pointer as scale_click
// does. Without a base it changes nothing.
void apply_scale_factor(SketchEditor& e) {
  const std::optional<DVec2> base = e.options.scale_base;
  e.options.scale_base.reset();
  if (!base) return;
  sketch::scale_items(e.sketch, e.selection.items, base->x, base->y, e.options.scale_factor);
  clear_selection(e.selection);
  commit_sketch_step(e);
}

void create_rectangular_pattern(SketchEditor& e) {
  const SketchToolOptions& o = e.options;
  (void)sketch::rectangular_pattern(e.sketch, e.selection.items,
                                    {{1, 0}, o.grid_count_x, o.grid_extent_x, {0, 1}, o.grid_count_y, o.grid_extent_y},
                                    o.grid_symmetric);
  clear_selection(e.selection);
  commit_sketch_step(e);
}

sketch::PointTransform move_point_map(const SketchEditor& e, DVec2 centre) {
  const double a = e.options.move_rotation * kDegree;
  const double cs = std::cos(a), sn = std::sin(a);
  const tessellate::Point2 pivot{centre.x, centre.y}, offset{e.options.move_dx, e.options.move_dy};
  // Captures copies, so the map keeps its values when the options change later, as they do at the
  // end of apply_move. Sine and cosine are worked out once for all points.
  return [=](DVec2 p) {
    const tessellate::Point2 q = tessellate::rotate_about(pivot, offset, cs, sn, {p.x, p.y});
    return DVec2{q.x, q.y};
  };
}

DVec2 scale_point(DVec2 base, double factor, DVec2 p) {
  const tessellate::Point2 q = tessellate::scale_about({base.x, base.y}, factor, {p.x, p.y});
  return {q.x, q.y};
}

void apply_move(SketchEditor& e) {
  const sketch::SketchSelection items = e.selection.items;
  const std::optional<DVec2> c = selection_centroid(e);
  // Without a centroid there is no pivot to turn about, so the move values stay for a later
  // attempt.
  if (!c) return;
  const double a = e.options.move_rotation * kDegree;
  const sketch::PointTransform transform = move_point_map(e, *c);
  // The copy turns its arcs' angles with their points.
  if (e.options.move_copy) {
    (void)sketch::copy_with_transform(e.sketch, items, transform, sketch::copy_relation::Free{}, true);
  } else {
    // The angle goes along with the map because the map itself yields nothing but positions.
    sketch::transform_items(e.sketch, items, transform, a);
  }
  // Zeroed so that applying again does not repeat the move. Unlike the other edits here, the
  // selection is kept, ready for another move.
  e.options.move_dx = e.options.move_dy = e.options.move_rotation = 0.0;
  commit_sketch_step(e);
}

void apply_offset(SketchEditor& e) {
  if (!sketch::offset_curves(e.sketch, e.selection.items, e.options.offset_distance)) {
    set_tool_warning(e, i18n::ui("Decalage impossible : chaine ouverte ou ramifiee, ou rayon negatif",
                                 "Offset impossible: broken chain or negative radius"));
    return;
  }
  clear_selection(e.selection);
  commit_sketch_step(e);
}

// Finds corners of straight lines alone; selected_corner below also accepts other curves.
std::optional<sketch::PointId> fillet_corner(const SketchEditor& e) { return line_corner(e); }

std::optional<sketch::PointId> selected_corner(const SketchEditor& e) {
  if (auto corner = line_corner(e)) return corner;
  const sketch::Sketch& s = e.sketch;
  std::vector<SketchItem> items;
  for (const SketchItem& p : e.selection.picks) {
    // The loop keeps just curves that can be a side of a corner. The origin, axis ends and axes
    // are skipped, and other points are judged through items.points further down.
    if (p.kind == SketchItemKind::Point && (p.index == s.origin.index || sketch::is_axis_end(s, p.index))) continue;
    if (p.kind == SketchItemKind::Line && is_axis(s, p.index)) continue;
    if (p.kind != SketchItemKind::Point) items.push_back(p);
  }
  const auto& points = e.selection.items.points;
  // Two curves of any kind form a corner when they have an end point in common. If they share both
  // ends, like two arcs closing a loop, the first in the order of the first curve's ends is taken.
  if (points.empty() && items.size() == 2) {
    const std::vector<sketch::PointId> second = curve_end_points(s, items[1]);
    for (sketch::PointId p : curve_end_points(s, items[0]))
      if (std::find(second.begin(), second.end(), p) != second.end()) return p;
  }
  // Repeats the lone point test of line_corner, but on the filtered list, so an axis selected
  // beside the point does no harm.
  if (points.size() == 1 && items.empty() && points[0] < s.points.size() &&
      sketch::lines_meeting_at(s, sketch::PointId{points[0]}))
    return sketch::PointId{points[0]};
  return std::nullopt;
}

void fillet_selected_corner(SketchEditor& e) {
  const std::optional<sketch::PointId> corner = line_corner(e);
  if (!corner) return;
  auto arc = sketch::fillet_corner(e.sketch, *corner, e.options.corner_size);
  if (!arc) {
    set_tool_warning(e, corner_error_text(arc.error()));
    return;
  }
  clear_selection(e.selection);
  commit_sketch_step(e);
}

void apply_chamfer(SketchEditor& e) {
  const std::optional<sketch::PointId> corner = selected_corner(e);
  if (!corner) return;
  // The axes start at the origin, which lines drawn from it reuse: they are no side of a corner.
  const std::size_t n = sketch::lines_touching_point(e.sketch, *corner).size();
  const SketchToolOptions& o = e.options;
  const std::string_view failed =
      i18n::ui("Chanfrein impossible : valeurs trop grandes ou coin invalide", "Chamfer impossible: values too large or invalid corner");
  bool ok = false;
  // Exactly two lines at the corner allow all three modes. Any other count, such as a line meeting
  // an arc, goes to the general curve chamfer, which takes two distances.
  if (n == 2) {
    switch (o.chamfer_mode) {
      case ChamferMode::Equal: ok = sketch::chamfer_corner(e.sketch, *corner, o.corner_size).has_value(); break;
      case ChamferMode::TwoDistances:
        ok = sketch::chamfer_two_distances(e.sketch, *corner, o.corner_size, o.chamfer_distance2).has_value();
        break;
      case ChamferMode::DistanceAngle:
        ok = sketch::chamfer_distance_angle(e.sketch, *corner, o.corner_size, o.chamfer_angle * kDegree).has_value();
        break;
    }
  } else {
    if (o.chamfer_mode == ChamferMode::DistanceAngle) {
      set_tool_warning(e, i18n::ui("Distance et angle : seulement entre deux segments", "Distance and angle: only between two lines"));
      return;
    }
    // Equal uses the same distance on both sides: a size of 2 cuts 2 and 2, while TwoDistances
    // with 2 and 3 cuts 2 and 3.
    const double d2 = o.chamfer_mode == ChamferMode::Equal ? o.corner_size : o.chamfer_distance2;
    if (auto cut = sketch::chamfer_curves(e.sketch, *corner, o.corner_size, d2)) {
      // Has to come before the commit, so that the committed step already holds the expressions
      // matched to the constraints the cut reports.
      remap_dimension_expressions(e, cut->constraints, {});
      ok = true;
    }
  }
  if (!ok) {
    set_tool_warning(e, failed);
    return;
  }
  clear_selection(e.selection);
  commit_sketch_step(e);
}

// Ends silently when the selection has no usable corner, because set_sketch_tool calls it each
// time a corner tool is chosen, often with nothing selected yet.
void apply_corner_tool(SketchEditor& e) {
  if (e.tool == SketchTool::Chamfer) {
    if (selected_corner(e)) apply_chamfer(e);
    return;
  }
  if (e.tool != SketchTool::Fillet) return;
  // A corner of lines comes first, and a failure there does not fall back to the curve fillet.
  // That one is tried when no point is selected.
  if (line_corner(e)) return fillet_selected_corner(e);
  if (e.selection.items.points.empty()) fillet_two_curves(e);
}

ToolOptionButtons tool_option_buttons(const SketchEditor& e) {
  const bool any = !selection_is_empty(e.selection);
  // Filled by position, so the order must follow the members of ToolOptionButtons. The first value
  // needs a base as well as a selection, as apply_scale_factor does.
  return {any && e.options.scale_base.has_value(), fillet_corner(e).has_value(), selected_corner(e).has_value(),
          any, any, any, any};
}

std::string mirror_options_hint(const SketchEditor& e) {
  if (const std::size_t n = e.selection.picks.size(); n > 0)
    return fmt::format("{} {}", i18n::ui("Objets choisis :", "Objects chosen:"), n);
  return std::string(i18n::ui("Cliquez les objets a copier dans la vue.", "Click the objects to copy in the view."));
}

std::string_view scale_options_hint(const SketchEditor& e) {
  if (e.options.scale_base)
    return i18n::ui("Point de base pose : le facteur suit le pointeur, un clic l'applique.",
                    "Base point set: the factor follows the pointer, a click applies it.");
  return i18n::ui("Cliquez le point de base dans la vue.", "Click the base point in the view.");
}

// The axes are lines but do not count, so in scale_click a click on an axis, a point or a text
// places the base instead of joining the selection.
bool is_sketch_curve(const sketch::Sketch& s, SketchItem item) {
  switch (item.kind) {
    case SketchItemKind::Line: return !is_axis(s, item.index);
    case SketchItemKind::Circle:
    case SketchItemKind::Arc:
    case SketchItemKind::Spline:
    case SketchItemKind::Ellipse:
    case SketchItemKind::Conic: return true;
    default: return false;
  }
}

}  // namespace vx::app
