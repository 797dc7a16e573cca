/*
 * Turns the current selection into text and rows for display, and carries out the edits made
 * beside it. The labelling functions build on one another: item labels feed constraint titles, and
 * both feed the selection summary, which reads the sketch without changing it. The edit functions
 * check their index, write into the sketch and finish with a commit when something changed. Where
 * an edit deletes geometry, the constraint map that comes back goes to remap_dimension_expressions
 * before the commit, because dimension texts are stored by constraint index.
 */
#include "app/sketch/selection_details.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include <fmt/format.h>

#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/polylines/curve_polylines.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

std::string mm(double v) { return fmt::format("{} mm", i18n::format_number(v, 2)); }
std::string degrees(double v) { return fmt::format("{}\u00b0", i18n::format_number(v, 1)); }
std::string pair_text(DVec2 p) {
  return fmt::format("{} ; {}", i18n::format_number(p.x, 2), i18n::format_number(p.y, 2));
}

// Returns a pointer into the sketch's own point list, so it must not be kept across anything that
// adds or removes points. An index past the end gives null, which callers treat as an item that
// does not resolve.
const DVec2* position(const sketch::Sketch& s, sketch::PointId p) {
  return p.index < s.points.size() ? &s.points[p.index].pos : nullptr;
}

// Looks at the points that define a spline; tangent handle points are stored apart from these and
// do not count.
bool in_spline(const sketch::Sketch& s, std::uint64_t point) {
  for (const sketch::Spline& sp : s.splines)
    for (const sketch::PointId p : sp.points)
      if (p.index == point) return true;
  return false;
}

// The kind word and the property rows of one selected item; false when it does not resolve.
bool single_item(const SketchEditor& e, SketchItem item, SelectionSummary& out) {
  // The rows are written after the index and point checks of each case, so a false return leaves
  // the summary as it came in.
  const sketch::Sketch& s = e.sketch;
  const auto yes_no = [](bool b) { return std::string(b ? i18n::ui("oui", "yes") : i18n::ui("non", "no")); };
  std::string word;
  switch (item.kind) {
    case SketchItemKind::Point: {
      if (item.index >= s.points.size()) return false;
      word = "Point";
      const DVec2 p = s.points[item.index].pos;
      out.rows = {{"X", mm(p.x)}, {"Y", mm(p.y)}};
      break;
    }
    case SketchItemKind::Line: {
      if (item.index >= s.lines.size()) return false;
      const sketch::Line& l = s.lines[item.index];
      const DVec2* a = position(s, l.a);
      const DVec2* b = position(s, l.b);
      if (!a || !b) return false;
      word = i18n::ui("Segment", "Line");
      // The fold into half a turn makes the angle independent of which end is the start. From
      // (0,0) to (-1,-1) atan2 gives -135, fmod keeps the sign, and adding 180 gives 45, the same
      // as for the line drawn the other way.
      double angle = std::fmod(std::atan2(b->y - a->y, b->x - a->x) * 180.0 / std::numbers::pi, 180.0);
      if (angle < 0.0) angle += 180.0;
      out.rows = {{std::string(i18n::ui("Longueur", "Length")), mm(std::hypot(b->x - a->x, b->y - a->y))},
                  {"Angle", degrees(angle)},
                  {std::string(i18n::ui("Debut", "Start")), pair_text(*a)},
                  {"Construction", yes_no(l.construction)}};
      break;
    }
    case SketchItemKind::Circle: {
      if (item.index >= s.circles.size()) return false;
      const sketch::Circle& c = s.circles[item.index];
      const DVec2* centre = position(s, c.center);
      if (!centre) return false;
      word = i18n::ui("Cercle", "Circle");
      out.rows = {{std::string(i18n::ui("Rayon", "Radius")), mm(c.radius)},
                  {std::string(i18n::ui("Centre", "Center")), pair_text(*centre)}};
      break;
    }
    case SketchItemKind::Arc: {
      if (item.index >= s.arcs.size()) return false;
      const sketch::Arc& a = s.arcs[item.index];
      const DVec2* centre = position(s, a.center);
      if (!centre) return false;
      word = "Arc";
      out.rows = {{std::string(i18n::ui("Rayon", "Radius")), mm(a.radius)},
                  {std::string(i18n::ui("Centre", "Center")), pair_text(*centre)},
                  {std::string(i18n::ui("Balayage", "Sweep")), degrees((a.end - a.start) * 180.0 / std::numbers::pi)}};
      break;
    }
    case SketchItemKind::Spline:
      if (item.index >= s.splines.size()) return false;
      word = "Spline";
      break;
    case SketchItemKind::Ellipse:
      if (item.index >= s.ellipses.size()) return false;
      word = "Ellipse";
      break;
    case SketchItemKind::Conic:
      if (item.index >= s.conics.size()) return false;
      word = i18n::ui("Conique", "Conic");
      break;
    case SketchItemKind::Text:
      if (item.index >= s.texts.size()) return false;
      word = i18n::ui("Texte", "Text");
      break;
  }
  out.title = fmt::format("{} {}", word, item_label(e, item));
  return true;
}

// The id when the list holds exactly one and it still resolves in the sketch. Two ids, none, or an
// index past the end give nothing, so an editing section never has to choose between items.
template <class T>
std::optional<std::uint64_t> only(const std::vector<std::uint64_t>& ids, const std::vector<T>& list) {
  if (ids.size() == 1 && ids[0] < list.size()) return ids[0];
  return std::nullopt;
}

}  // namespace

std::string point_label(const SketchEditor& e, std::uint64_t point) {
  const sketch::Sketch& s = e.sketch;
  if (point == s.origin.index) return std::string(i18n::ui("Origine", "Origin"));
  // The number is one plus the count of earlier points the user can name. With the origin at index
  // 0 and axis ends at 1 and 2, point 3 is P1 and point 4 is P2. Removing an earlier point
  // therefore renumbers the later ones, so a label must not be stored as a key. The second bound
  // in the loop ends the count at the list's end for a stale index.
  std::uint64_t n = 1;
  for (std::uint64_t i = 0; i < point && i < s.points.size(); ++i)
    n += i != s.origin.index && !sketch::is_axis_end(s, i);
  return fmt::format("P{}", n);
}

// Curves and texts are numbered from their index plus one, so circle 0 reads C1. Points and lines
// go through their own functions because the origin and the axes sit in the same lists and need
// names of their own. The index is not checked here for the numbered kinds.
std::string item_label(const SketchEditor& e, SketchItem item) {
  const std::uint64_t n = item.index + 1;
  switch (item.kind) {
    case SketchItemKind::Point: return point_label(e, item.index);
    case SketchItemKind::Line: return line_label(e.sketch, item.index);
    case SketchItemKind::Circle: return fmt::format("C{}", n);
    case SketchItemKind::Arc: return fmt::format("A{}", n);
    case SketchItemKind::Spline: return fmt::format("S{}", n);
    case SketchItemKind::Ellipse: return fmt::format("E{}", n);
    case SketchItemKind::Conic: return fmt::format("K{}", n);
    case SketchItemKind::Text: return fmt::format("T{}", n);
  }
  return {};
}

std::string constraint_title(const SketchEditor& e, std::uint64_t constraint) {
  // A stale index gives an empty title rather than reading past the list.
  if (constraint >= e.sketch.constraints.size()) return {};
  return constraint_title(e, e.sketch.constraints[constraint]);
}

std::string constraint_title(const SketchEditor& e, const sketch::Constraint& c) {
  // Names are gathered kind by kind, points first, so their order in the title follows the kinds
  // and not the order in which the user picked the items. A constraint that names no entity keeps
  // its bare label, without empty brackets.
  const sketch::ConstraintEntities ent = sketch::constraint_entities(c);
  std::vector<std::string> names;
  const auto add = [&](const std::vector<std::uint64_t>& ids, SketchItemKind kind) {
    for (const std::uint64_t i : ids) names.push_back(item_label(e, {kind, i}));
  };
  add(ent.points, SketchItemKind::Point);
  add(ent.lines, SketchItemKind::Line);
  add(ent.circles, SketchItemKind::Circle);
  add(ent.arcs, SketchItemKind::Arc);
  add(ent.splines, SketchItemKind::Spline);
  add(ent.ellipses, SketchItemKind::Ellipse);
  add(ent.conics, SketchItemKind::Conic);
  const std::string label(sketch::constraint_label(c));
  if (names.empty()) return label;
  return fmt::format("{} ({})", label, fmt::join(names, ", "));
}

SelectionSummary selection_summary(const SketchEditor& e) {
  const sketch::Sketch& s = e.sketch;
  const std::vector<SketchItem>& picks = e.selection.picks;
  SelectionSummary out;
  // The hint looks at the whole selection, so one spline point among several lines is enough to
  // show it.
  for (const SketchItem& it : picks)
    out.spline_hint = out.spline_hint || it.kind == SketchItemKind::Spline ||
                      (it.kind == SketchItemKind::Point && in_spline(s, it.index));
  // Picked items take precedence: a selected constraint is described when there are no picks. If
  // the single pick no longer resolves, title and rows stay empty.
  if (picks.size() == 1) {
    single_item(e, picks[0], out);
  } else if (picks.size() > 1) {
    out.title = fmt::format("{} {}", picks.size(), i18n::ui("entites", "entities"));
    std::vector<std::string> names;
    for (const SketchItem& it : picks) names.push_back(item_label(e, it));
    out.names = fmt::format("{}", fmt::join(names, ", "));
  } else if (e.selected_constraint && *e.selected_constraint < s.constraints.size()) {
    out.title = constraint_title(e, *e.selected_constraint);
    const bool dimension = sketch::is_dimensional(s.constraints[*e.selected_constraint]);
    out.rows = {{"Type", std::string(dimension ? i18n::ui("Cote pilotante", "Driving dimension")
                                               : i18n::ui("Geometrique", "Geometric"))}};
  } else {
    out.nothing = true;
    out.title = i18n::ui("Aucune entite selectionnee", "Nothing selected");
  }
  if (!picks.empty()) {
    out.deletable = true;
    // These read the per-kind lists, not the number of picks: one text selected with two lines
    // still opens the text section, while two texts open none.
    out.text = only(e.selection.items.texts, s.texts);
    out.conic = only(e.selection.items.conics, s.conics);
    out.ellipse = only(e.selection.items.ellipses, s.ellipses);
  }
  return out;
}

std::string conic_type_text(double rho) {
  // The band of 1e-9 on both sides of 0.5 absorbs rounding, so a rho computed as nearly 0.5 still
  // reads as a parabola. For example 0.4 is an ellipse and 0.7 a hyperbola.
  if (rho < 0.499999999) return "ellipse";
  if (rho > 0.500000001) return std::string(i18n::ui("hyperbole", "hyperbola"));
  return std::string(i18n::ui("parabole", "parabola"));
}

std::pair<std::string, std::string> ellipse_radii_texts(const SketchEditor& e, std::uint64_t ellipse) {
  const sketch::Sketch& s = e.sketch;
  if (ellipse >= s.ellipses.size()) return {};
  const sketch::Ellipse& el = s.ellipses[ellipse];
  const DVec2* c = position(s, el.center);
  const DVec2* m = position(s, el.major);
  // The major radius is not stored but measured: centre (0,0) and major point (3,4) give 5. It
  // falls back to 0 when either point is out of range, whereas an unknown ellipse gives two empty
  // texts.
  const double major = c && m ? std::hypot(m->x - c->x, m->y - c->y) : 0.0;
  return {i18n::format_trimmed(major), i18n::format_trimmed(el.minor)};
}

void apply_text_record(SketchEditor& e, std::uint64_t text, const sketch::Text& record, bool field_active) {
  // An unchanged record returns early, so a field that hands over the same text every frame makes
  // no commits.
  if (text >= e.sketch.texts.size() || e.sketch.texts[text] == record) return;
  if (field_active && !e.gesture_open) {
    // The gesture opens before the record is written, because begin_gesture commits the sketch as
    // it stands when there is no current step yet; after the write, that step would already hold
    // the new text. field_gesture is set just when this call opened the gesture, so one begun by a
    // drag is not taken for the field's.
    begin_gesture(e);
    e.field_gesture = true;
  }
  e.sketch.texts[text] = record;
  commit_sketch_step(e);
}

void apply_conic_rho(SketchEditor& e, std::uint64_t conic, double rho, bool field_active) {
  if (conic >= e.sketch.conics.size()) return;
  // Clamping comes before the comparison, so typing 1.5 while rho is already 0.99 counts as no
  // change and commits nothing.
  rho = std::clamp(rho, 0.01, 0.99);
  if (e.sketch.conics[conic].rho == rho) return;
  if (field_active && !e.gesture_open) {
    begin_gesture(e);
    e.field_gesture = true;
  }
  e.sketch.conics[conic].rho = rho;
  commit_sketch_step(e);
}

std::string_view spline_hint_text() {
  return i18n::ui("Spline : double-clic sur la courbe pour ajouter un point de controle, Suppr sur un point pour le retirer.",
                  "Spline: double-click the curve to add a control point, Delete on a point to remove it.");
}

void explode_text(SketchEditor& e, std::uint64_t text) {
  sketch::Sketch& s = e.sketch;
  if (text >= s.texts.size()) return;
  // The outline is taken while the text still exists. The text is deleted last, so its index stays
  // good while points, lines and splines are being added.
  const std::vector<sketch::OutlineContour> outline = sketch::text_curves(s, text);
  // An end reuses the first point within 1e-6 (never an axis end), so glyph joints stay joined.
  const auto end_point = [&s](DVec2 p) {
    // The search covers the whole sketch, so an outline end can also attach to a point that was
    // there before. An end at (1,0) and a next start at (1.0000005,0) are 5e-7 apart and share one
    // point.
    for (std::uint64_t i = 0; i < s.points.size(); ++i)
      if (!sketch::is_axis_end(s, i) && std::hypot(s.points[i].pos.x - p.x, s.points[i].pos.y - p.y) < 1e-6)
        return sketch::PointId{i};
    return sketch::add_point(s, p.x, p.y);
  };
  // The new spline is reached through its returned id after the insertion, since adding to the
  // list may move its elements. Callers pass degree + 1 points: three for degree 2, four for
  // degree 3.
  const auto spline = [&s](std::vector<sketch::PointId> points, std::uint64_t degree) {
    const sketch::SplineId id = sketch::add_spline(s, std::move(points));
    sketch::Spline& sp = s.splines[id.index];
    sp.control = true;
    sp.degree = degree;
    sp.closed = false;
    sp.construction = false;
  };
  for (const sketch::OutlineContour& contour : outline)
    for (const sketch::OutlineSegment& seg : contour) {
      if (const auto* l = std::get_if<sketch::outline::Line>(&seg)) {
        const sketch::PointId a = end_point(l->start);
        sketch::add_line(s, a, end_point(l->end));
      } else if (const auto* q = std::get_if<sketch::outline::Quad>(&seg)) {
        const sketch::PointId a = end_point(q->start);
        // Control points are added without the search for an existing point: sharing one that
        // merely lies at the same place would tie unrelated geometry together.
        const sketch::PointId c = sketch::add_point(s, q->control.x, q->control.y);
        spline({a, c, end_point(q->end)}, 2);
      } else if (const auto* k = std::get_if<sketch::outline::Cubic>(&seg)) {
        const sketch::PointId a = end_point(k->start);
        const sketch::PointId c1 = sketch::add_point(s, k->control1.x, k->control1.y);
        const sketch::PointId c2 = sketch::add_point(s, k->control2.x, k->control2.y);
        spline({a, c1, c2, end_point(k->end)}, 3);
      }
    }
  sketch::SketchSelection only_text;
  only_text.texts = {text};
  // Deleting may drop or renumber constraints, and the map keeps dimension texts and focused
  // constraints on the right ones. The selection is cleared next because it may still name the
  // deleted text.
  remap_dimension_expressions(e, sketch::delete_points(s, only_text), {});
  clear_selection(e.selection);
  commit_sketch_step(e);
}

std::optional<std::uint64_t> spline_panel_target(const SketchEditor& e) {
  const auto& picks = e.selection.picks;
  if (e.tool != SketchTool::Select || picks.size() != 1 || picks[0].kind != SketchItemKind::Spline) return std::nullopt;
  if (picks[0].index >= e.sketch.splines.size()) return std::nullopt;
  return picks[0].index;
}

bool spline_panel_shown(const SketchEditor& e) {
  return spline_panel_target(e) || e.tool == SketchTool::Spline || e.tool == SketchTool::ControlSpline;
}

bool spline_handles_editable(const sketch::Sketch& s, std::uint64_t spline) {
  if (spline >= s.splines.size()) return false;
  const sketch::Spline& sp = s.splines[spline];
  return !sp.control && !sp.closed && sp.points.size() >= 2;
}

// Unlike spline_handles_editable, this accepts closed and control splines too, so handles left
// over from before a change of kind can still be removed.
bool spline_has_handles(const sketch::Sketch& s, std::uint64_t spline) {
  if (spline >= s.splines.size()) return false;
  const sketch::Spline& sp = s.splines[spline];
  return sp.handles.first || sp.handles.second || !sp.inner.empty();
}

void apply_spline_panel_requests(SketchEditor& e, const SplinePanelRequests& r) {
  const std::optional<std::uint64_t> target = spline_panel_target(e);
  // Without a spline to edit, the requests set up the tool: the kind switches between the two
  // spline tools and the degree goes into the options. Nothing in the sketch changes, so there is
  // no commit, and the closed and handle requests are ignored.
  if (!target) {
    if (r.control) {
      const SketchTool tool = *r.control ? SketchTool::ControlSpline : SketchTool::Spline;
      if (tool != e.tool) set_sketch_tool(e, tool);
    }
    if (r.degree) e.options.spline_degree = static_cast<std::uint32_t>(*r.degree);
    return;
  }
  sketch::Sketch& s = e.sketch;
  const sketch::SplineId id{*target};
  bool changed = false;
  // Writes and marks a change just when the value differs, so a request repeating the current
  // value leaves no undo step.
  const auto set = [&changed](auto& field, auto value) {
    if (field != value) {
      field = value;
      changed = true;
    }
  };
  // Kind, degree and closure are applied before the handle requests, whose checks then see the new
  // state: closing the spline in the same frame rules out adding handles.
  if (r.control) set(s.splines[id.index].control, *r.control);
  if (r.degree) set(s.splines[id.index].degree, *r.degree);
  if (r.closed) set(s.splines[id.index].closed, *r.closed);
  if (r.handles_everywhere && spline_handles_editable(s, id.index)) {
    for (std::size_t i = 0; i < s.splines[id.index].points.size(); ++i) {
      const std::size_t before = s.points.size();
      sketch::ensure_handle(s, id, i);
      // Growth of the point list is the sign that a handle was made; if no pass adds a point, the
      // request alone causes no commit.
      changed = changed || s.points.size() != before;
    }
  } else if (r.remove_handles && spline_has_handles(s, id.index)) {
    remap_dimension_expressions(e, sketch::clear_spline_handles(s, id), {});
    changed = true;
  }
  if (changed) commit_sketch_step(e);
}

}  // namespace vx::app
