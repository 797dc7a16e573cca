/*
 * Turns the current selection of a sketch into constraints and dimensions, and takes the values
 * typed for those dimensions. Geometric commands try basic_constraint first and fall back on
 * extended_constraint_rules; Fix changes flags on points instead. Dimensions are built with a zero
 * value, measured and added by add_dimension, which turns one that over-constrains the sketch into
 * a reference. Typed text is either a plain number or an expression, kept in dimension_texts and
 * evaluated again on refresh. Constraints are known by their place in the list, so removing one
 * shifts the indices that texts and selection hold. Changes end with commit_sketch_step.
 */
#include "app/sketch/constraints.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "expr/error.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;
namespace k = sketch::kind;

// One command's wording in both languages: its label, and the selection it needs, which is shown
// when the command is refused.
struct Texts {
  std::string_view label_fr, label_en, need_fr, need_en;
};

// Looked up by the numeric value of ConstrainKind, so the rows must stay in the order of its
// enumerators, with one row for each.
constexpr Texts constrain_texts[] = {
    {"Horizontale / verticale", "Horizontal / vertical", "Une ligne ou deux points (selon l'orientation)",
     "A line or two points (by orientation)"},
    {"Coincidence", "Coincident", "Deux points, ou un point et une courbe", "Two points, or a point and a curve"},
    {"Tangente", "Tangent", "Un cercle et une ligne, ou deux cercles", "A circle and a line, or two circles"},
    {"Egale", "Equal", "Deux lignes ou deux cercles", "Two lines or two circles"},
    {"Parallele", "Parallel", "Deux lignes", "Two lines"},
    {"Perpendiculaire", "Perpendicular", "Deux lignes", "Two lines"},
    {"Fixe / libre", "Fix / unfix", "Des points ou des lignes", "Points or lines"},
    {"Milieu", "Midpoint", "Un point et une ligne", "A point and a line"},
    {"Concentrique", "Concentric", "Deux cercles, ou un point et un cercle", "Two circles, or a point and a circle"},
    {"Colineaire", "Collinear", "Deux lignes", "Two lines"},
    {"Symetrie", "Symmetry", "Deux points et une ligne (axe)", "Two points and a line (axis)"},
};

// Looked up by the numeric value of DimensionKind, under the same rule: a new kind needs its row
// at the matching place.
constexpr Texts dimension_texts_table[] = {
    {"Longueur", "Length", "Un segment", "A line"},
    {"Distance", "Distance", "Deux points", "Two points"},
    {"Distance point-droite", "Point-line distance", "Un point et un segment", "A point and a line"},
    {"Distance entre droites", "Line-line distance", "Deux segments paralleles", "Two parallel lines"},
    {"Angle", "Angle", "Deux segments, ou un segment (angle avec l'axe X)", "Two lines, or one line (angle to the X axis)"},
    {"Rayon", "Radius", "Un arc ou un cercle", "An arc or a circle"},
    {"Diametre", "Diameter", "Un cercle", "A circle"},
    {"Cote de reference", "Reference dimension", "Une cote selectionnee : bascule pilotante / reference",
     "A selected dimension: toggles driving / reference"},
};

using sketch::plane::distance;

// An index past the end gives a default position instead of a read outside the list, so callers
// may pass ids straight from the selection.
DVec2 at(const sketch::Sketch& s, sketch::PointId p) { return p.index < s.points.size() ? s.points[p.index].pos : DVec2{}; }

// The selection holds bare indices; these three wrap them in the typed ids that constraints take,
// without checking that the item exists.
sketch::PointId pt(std::uint64_t i) { return sketch::PointId{i}; }
sketch::LineId ln(std::uint64_t i) { return sketch::LineId{i}; }
sketch::CircleId ci(std::uint64_t i) { return sketch::CircleId{i}; }

struct Counts {
  std::size_t points, lines, circles, arcs, splines, ellipses, conics;
};

// The values are matched to the fields of Counts by position alone, so both lists must change
// together.
Counts counts(const SketchSelection& sel) {
  const auto& s = sel.items;
  return {s.points.size(), s.lines.size(), s.circles.size(), s.arcs.size(), s.splines.size(), s.ellipses.size(), s.conics.size()};
}

// The first basic row that fits, if any.
std::optional<sketch::Constraint> basic_constraint(const SketchEditor& e, ConstrainKind kind) {
  const auto& sel = e.selection.items;
  const sketch::Sketch& s = e.sketch;
  const Counts n = counts(e.selection);
  // Most tests here ask for at least the items needed and use the first ones of each kind,
  // ignoring extras. Because this function is asked first, whatever it accepts never reaches the
  // stricter extended rules.
  switch (kind) {
    case ConstrainKind::HorizontalVertical:
      // Points win over lines when both are selected. The larger extent decides: from (0, 0) to
      // (5, 2) the 5 across beats the 2 up, giving horizontal, and a tie is horizontal too.
      if (n.points >= 2) {
        const DVec2 a = at(s, pt(sel.points[0])), b = at(s, pt(sel.points[1]));
        if (std::abs(b.x - a.x) >= std::abs(b.y - a.y)) return k::HorizontalPoints{pt(sel.points[0]), pt(sel.points[1])};
        return k::VerticalPoints{pt(sel.points[0]), pt(sel.points[1])};
      }
      if (n.lines >= 1 && sel.lines[0] < s.lines.size()) {
        const sketch::Line& l = s.lines[sel.lines[0]];
        const DVec2 a = at(s, l.a), b = at(s, l.b);
        if (std::abs(b.x - a.x) >= std::abs(b.y - a.y)) return k::Horizontal{ln(sel.lines[0])};
        return k::Vertical{ln(sel.lines[0])};
      }
      return std::nullopt;
    case ConstrainKind::Coincident:
      if (n.points >= 2) return k::Coincident{pt(sel.points[0]), pt(sel.points[1])};
      // With a single point the first kind present is taken, in the order line, circle, arc,
      // spline; a point with a line and a circle goes on the line.
      if (n.points == 1) {
        if (n.lines) return k::PointOnLine{pt(sel.points[0]), ln(sel.lines[0])};
        if (n.circles) return k::PointOnCircle{pt(sel.points[0]), ci(sel.circles[0])};
        if (n.arcs) return k::PointOnArc{pt(sel.points[0]), sketch::ArcId{sel.arcs[0]}};
        if (n.splines) return k::PointOnSpline{pt(sel.points[0]), sketch::SplineId{sel.splines[0]}};
      }
      return std::nullopt;
    case ConstrainKind::Tangent:
      if (n.circles >= 2) return k::TangentCircles{ci(sel.circles[0]), ci(sel.circles[1])};
      if (n.circles == 1 && n.lines) return k::Tangent{ci(sel.circles[0]), ln(sel.lines[0])};
      return std::nullopt;
    case ConstrainKind::Equal:
      if (n.lines >= 2) return k::EqualLength{ln(sel.lines[0]), ln(sel.lines[1])};
      if (n.circles >= 2) return k::EqualRadius{ci(sel.circles[0]), ci(sel.circles[1])};
      return std::nullopt;
    case ConstrainKind::Parallel:
      if (n.lines >= 2) return k::Parallel{ln(sel.lines[0]), ln(sel.lines[1])};
      return std::nullopt;
    case ConstrainKind::Perpendicular:
      if (n.lines >= 2) return k::Perpendicular{ln(sel.lines[0]), ln(sel.lines[1])};
      return std::nullopt;
    case ConstrainKind::Collinear:
      if (n.lines >= 2) return k::Collinear{ln(sel.lines[0]), ln(sel.lines[1])};
      return std::nullopt;
    case ConstrainKind::Midpoint:
      if (n.points && n.lines) return k::Midpoint{pt(sel.points[0]), ln(sel.lines[0])};
      return std::nullopt;
    case ConstrainKind::Concentric:
      if (n.circles >= 2) return k::ConcentricCircles{ci(sel.circles[0]), ci(sel.circles[1])};
      if (n.circles == 1 && n.points) return k::ConcentricPointCircle{pt(sel.points[0]), ci(sel.circles[0])};
      return std::nullopt;
    case ConstrainKind::Symmetric:
      if (n.points >= 2 && n.lines) return k::Symmetric{pt(sel.points[0]), pt(sel.points[1]), ln(sel.lines[0])};
      return std::nullopt;
    // Fixing adds no constraint; apply_constraint_command handles it through flags on the points.
    case ConstrainKind::Fix: return std::nullopt;
  }
  return std::nullopt;
}

// A circle or an arc in one common form, so that the extended rules can mix the two. It carries
// the centre both as a position, for measuring, and as a point id, for constraints on the centre
// itself.
struct RoundPick {
  sketch::Round round;
  DVec2 center;
  double radius = 0.0;
  sketch::PointId center_id;
};

// Reads the picks rather than the lists per kind, because those lose the order in which circles
// and arcs were chosen among each other. Picks that point past the sketch's lists are left out, so
// the result can be shorter than the selection.
std::vector<RoundPick> rounds_in_pick_order(const SketchEditor& e) {
  std::vector<RoundPick> out;
  const sketch::Sketch& s = e.sketch;
  for (const SketchItem& p : e.selection.picks) {
    if (p.kind == SketchItemKind::Circle && p.index < s.circles.size())
      out.push_back({sketch::round_ref::Circle{ci(p.index)}, at(s, s.circles[p.index].center), s.circles[p.index].radius,
                     s.circles[p.index].center});
    if (p.kind == SketchItemKind::Arc && p.index < s.arcs.size())
      out.push_back({sketch::round_ref::Arc{sketch::ArcId{p.index}}, at(s, s.arcs[p.index].center), s.arcs[p.index].radius,
                     s.arcs[p.index].center});
  }
  return out;
}

// Compares point ids, not positions: a point merely lying on the spline's end does not count. If
// both ends are the same point, Start is returned.
std::optional<sketch::ArcEnd> spline_end_of(const sketch::Spline& sp, sketch::PointId p) {
  if (sp.points.empty()) return std::nullopt;
  if (sp.points.front() == p) return sketch::ArcEnd::Start;
  if (sp.points.back() == p) return sketch::ArcEnd::End;
  return std::nullopt;
}

}  // namespace

std::string_view constrain_requirement(ConstrainKind kind) {
  const Texts& t = constrain_texts[static_cast<std::size_t>(kind)];
  return i18n::ui(t.need_fr, t.need_en);
}
std::string_view dimension_label(DimensionKind kind) {
  const Texts& t = dimension_texts_table[static_cast<std::size_t>(kind)];
  return i18n::ui(t.label_fr, t.label_en);
}
std::string_view dimension_requirement(DimensionKind kind) {
  const Texts& t = dimension_texts_table[static_cast<std::size_t>(kind)];
  return i18n::ui(t.need_fr, t.need_en);
}

// Covers selections that the basic rules refuse, such as arcs, splines, ellipses and conics, or
// pairs of lines about an axis. One command may give two constraints here, and an empty result
// means that no rule fits.
std::vector<sketch::Constraint> extended_constraint_rules(const SketchEditor& e, ConstrainKind kind) {
  const auto& sel = e.selection.items;
  const sketch::Sketch& s = e.sketch;
  const Counts n = counts(e.selection);
  const std::vector<RoundPick> rounds = rounds_in_pick_order(e);
  // Exactly two circles or arcs, in any mix, with no point, line or spline beside them.
  const bool two_rounds = rounds.size() == 2 && n.points == 0 && n.lines == 0 && n.splines == 0;
  const bool round_and_line = rounds.size() == 1 && n.lines == 1 && n.points == 0;
  const bool point_and_arc = n.points == 1 && n.arcs == 1 && n.lines == 0 && n.circles == 0;
  std::vector<sketch::Constraint> out;
  switch (kind) {
    case ConstrainKind::Coincident:
      if (n.points == 1 && n.ellipses == 1) out.push_back(k::PointOnEllipse{pt(sel.points[0]), sketch::EllipseId{sel.ellipses[0]}});
      else if (n.points == 1 && n.conics == 1) out.push_back(k::PointOnConic{pt(sel.points[0]), sketch::ConicId{sel.conics[0]}});
      break;
    case ConstrainKind::Tangent: {
      // A spline can be made tangent only at an end it shares with the other item, so the code
      // looks for that common point. If there is none, the rules for circles and arcs below still
      // get their turn.
      if (n.splines == 1 && sel.splines[0] < s.splines.size() && !s.splines[sel.splines[0]].points.empty()) {
        const sketch::Spline& sp = s.splines[sel.splines[0]];
        const sketch::SplineId sid{sel.splines[0]};
        if (n.lines == 1 && sel.lines[0] < s.lines.size()) {
          const sketch::Line& l = s.lines[sel.lines[0]];
          // The line's ends are tried in turn and the first match returns at once, so a line
          // joined to the spline at both ends gets one constraint, at its first point.
          for (sketch::PointId end : {l.a, l.b})
            if (auto which = spline_end_of(sp, end)) {
              out.push_back(k::SplineTangent{sid, *which, ln(sel.lines[0])});
              return out;
            }
        } else if (n.arcs == 1) {
          for (auto arc_end : {sketch::ArcEnd::Start, sketch::ArcEnd::End})
            if (auto p = sketch::arc_end_point(s, sketch::ArcId{sel.arcs[0]}, arc_end))
              if (auto which = spline_end_of(sp, *p)) {
                out.push_back(k::SplineTangentRound{sid, *which, sketch::round_ref::Arc{sketch::ArcId{sel.arcs[0]}}});
                return out;
              }
        }
      }
      if (two_rounds) {
        const double d = distance(rounds[0].center, rounds[1].center);
        const double r1 = rounds[0].radius, r2 = rounds[1].radius;
        // Chooses the kind of tangency the sketch is nearer to now. With radii 5 and 2, centres
        // 3.2 apart miss the inner distance 3 by 0.2 and the outer distance 7 by 3.8, so it is
        // internal; at 6.5 apart it is external.
        const bool internal = std::abs(d - std::abs(r1 - r2)) < std::abs(d - (r1 + r2));
        out.push_back(k::TangentRounds{rounds[0].round, rounds[1].round, internal});
      } else if (round_and_line) {
        out.push_back(k::TangentRoundLine{rounds[0].round, ln(sel.lines[0])});
      }
      break;
    }
    case ConstrainKind::Equal:
      if (two_rounds) out.push_back(k::EqualRounds{rounds[0].round, rounds[1].round});
      else if (n.ellipses == 2)
        out.push_back(k::EqualEllipses{sketch::EllipseId{sel.ellipses[0]}, sketch::EllipseId{sel.ellipses[1]}});
      break;
    case ConstrainKind::Midpoint:
      if (point_and_arc) out.push_back(k::MidpointArc{pt(sel.points[0]), sketch::ArcId{sel.arcs[0]}});
      break;
    case ConstrainKind::Concentric:
      if (two_rounds) out.push_back(k::ConcentricRounds{rounds[0].round, rounds[1].round});
      else if (point_and_arc && sel.arcs[0] < s.arcs.size())
        out.push_back(k::Coincident{pt(sel.points[0]), s.arcs[sel.arcs[0]].center});
      break;
    case ConstrainKind::Symmetric: {
      // The axis is the last line picked.
      std::optional<std::uint64_t> axis;
      // Each line overwrites the one before, so the last remains. The order of picks is needed
      // here, as sel.lines alone is not used to tell which line is the axis.
      for (const SketchItem& p : e.selection.picks)
        if (p.kind == SketchItemKind::Line) axis = p.index;
      if (!axis || *axis >= s.lines.size()) break;
      std::vector<std::uint64_t> others;
      for (std::uint64_t l : sel.lines)
        if (l != *axis) others.push_back(l);
      if (others.size() == 2 && n.points == 0 && n.circles == 0 && n.arcs == 0 && others[0] < s.lines.size() &&
          others[1] < s.lines.size()) {
        const sketch::Line& a = s.lines[others[0]];
        const sketch::Line& b = s.lines[others[1]];
        // Pairs the ends so that their summed distance is the smaller. For a from (0, 0) to (0, 4)
        // and b from (10, 4) to (10, 0), crossing gives 20 against about 21.5, so a's first end is
        // paired with b's last. Equal sums keep the straight pairing.
        const bool crossed = point_distance(s, a.a, b.b) + point_distance(s, a.b, b.a) <
                             point_distance(s, a.a, b.a) + point_distance(s, a.b, b.b);
        out.push_back(k::Symmetric{a.a, crossed ? b.b : b.a, ln(*axis)});
        out.push_back(k::Symmetric{a.b, crossed ? b.a : b.b, ln(*axis)});
      } else if (others.empty() && n.points == 0 && rounds.size() == 2) {
        // Circles first, then arcs, each in selection order.
        std::vector<RoundPick> ordered;
        for (const RoundPick& r : rounds)
          if (std::holds_alternative<sketch::round_ref::Circle>(r.round)) ordered.push_back(r);
        for (const RoundPick& r : rounds)
          if (std::holds_alternative<sketch::round_ref::Arc>(r.round)) ordered.push_back(r);
        // Mirrored centres alone would leave the sizes free, so equal radii are asked for as well.
        out.push_back(k::Symmetric{ordered[0].center_id, ordered[1].center_id, ln(*axis)});
        out.push_back(k::EqualRounds{ordered[0].round, ordered[1].round});
      }
      break;
    }
    default: break;
  }
  return out;
}

// Gathers the selected points and the ends of the selected lines, each point once even when two
// lines share it. Indices past the sketch's lists are dropped, which lets the caller index the
// points directly.
std::vector<sketch::PointId> fix_toggle_points(const SketchEditor& e) {
  std::vector<sketch::PointId> out;
  const auto add = [&](sketch::PointId p) {
    if (p.index < e.sketch.points.size() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  };
  for (std::uint64_t p : e.selection.items.points) add(pt(p));
  for (std::uint64_t l : e.selection.items.lines)
    if (l < e.sketch.lines.size()) {
      add(e.sketch.lines[l].a);
      add(e.sketch.lines[l].b);
    }
  return out;
}

// Asks the same functions that apply_constraint_command uses, so a command reported as available
// is one that will find something to do. It changes nothing.
bool constraint_command_applies(const SketchEditor& e, ConstrainKind kind) {
  if (kind == ConstrainKind::Fix) return !fix_toggle_points(e).empty();
  return basic_constraint(e, kind).has_value() || !extended_constraint_rules(e, kind).empty();
}

bool apply_constraint_command(SketchEditor& e, ConstrainKind kind) {
  if (!constraint_command_applies(e, kind)) {
    set_tool_warning(e, constrain_requirement(kind));
    return false;
  }
  if (kind == ConstrainKind::Fix) {
    const auto points = fix_toggle_points(e);
    // Worked out before the loop changes any flag. A mixed selection is fixed as a whole: with two
    // of three points fixed, the first run fixes the third and the next run frees all three.
    const bool all = std::all_of(points.begin(), points.end(), [&](sketch::PointId p) { return e.sketch.points[p.index].fixed; });
    for (sketch::PointId p : points) {
      sketch::Point& point = e.sketch.points[p.index];
      point.fixed = !all;
      // Freeing a point also drops its link; fixing leaves the link as it is.
      if (all) point.link.reset();
    }
  } else if (auto c = basic_constraint(e, kind)) {
    e.sketch.constraints.push_back(std::move(*c));
  } else {
    // Reached only when no basic rule fits. All constraints of the rule go in before the single
    // commit below, so they form one step.
    for (sketch::Constraint& c : extended_constraint_rules(e, kind)) e.sketch.constraints.push_back(std::move(c));
  }
  clear_selection(e.selection);
  commit_sketch_step(e);
  return true;
}

// Builds the dimension with the value 0.0, which add_dimension then replaces by the measured one.
// Unlike the basic constraints, the counts must match exactly, so an extra line or point refuses
// the command.
std::optional<sketch::Constraint> dimension_from_selection(const SketchEditor& e, DimensionKind kind) {
  const auto& sel = e.selection.items;
  const sketch::Sketch& s = e.sketch;
  const Counts n = counts(e.selection);
  const bool only_lines = n.points == 0 && n.circles == 0 && n.arcs == 0 && n.splines == 0;
  switch (kind) {
    case DimensionKind::Length:
      if (n.lines == 1 && only_lines) return k::Length{ln(sel.lines[0]), 0.0};
      return std::nullopt;
    case DimensionKind::Distance:
      if (n.points == 2 && n.lines == 0) return k::Distance{pt(sel.points[0]), pt(sel.points[1]), 0.0};
      return std::nullopt;
    case DimensionKind::PointLine:
      if (n.points == 1 && n.lines == 1) return k::PointLineDistance{pt(sel.points[0]), ln(sel.lines[0]), 0.0};
      return std::nullopt;
    case DimensionKind::LineLine: {
      if (n.lines != 2 || !only_lines || sel.lines[0] >= s.lines.size() || sel.lines[1] >= s.lines.size()) return std::nullopt;
      // The unit direction of a line; one without length gives a default vector instead of a
      // division by zero.
      const auto unit = [&](std::uint64_t i) {
        const DVec2 a = at(s, s.lines[i].a), b = at(s, s.lines[i].b);
        const double len = distance(a, b);
        return len > 0.0 ? DVec2{(b.x - a.x) / len, (b.y - a.y) / len} : DVec2{};
      };
      const DVec2 u1 = unit(sel.lines[0]), u2 = unit(sel.lines[1]);
      // The cross product of two unit vectors is the sine of the angle between them, so lines up
      // to about 0.06 degrees apart count as parallel. The absolute value lets them run in
      // opposite directions.
      if (std::abs(u1.x * u2.y - u1.y * u2.x) > 0.001) return std::nullopt;
      return k::LineLineDistance{ln(sel.lines[0]), ln(sel.lines[1]), 0.0};
    }
    case DimensionKind::Angle:
      // A single line is measured against the sketch's first axis; two lines are measured from the
      // first selected to the second.
      if (n.lines == 1 && only_lines) return k::Angle{s.axes.first, ln(sel.lines[0]), 0.0};
      if (n.lines == 2 && only_lines) return k::Angle{ln(sel.lines[0]), ln(sel.lines[1]), 0.0};
      return std::nullopt;
    case DimensionKind::Radius:
      if (n.points || n.lines) return std::nullopt;
      if (n.circles == 1 && n.arcs == 0) return k::Radius{ci(sel.circles[0]), 0.0};
      if (n.arcs == 1 && n.circles == 0) return k::ArcRadius{sketch::ArcId{sel.arcs[0]}, 0.0};
      return std::nullopt;
    case DimensionKind::Diameter:
      if (n.circles == 1 && n.arcs == 0 && n.points == 0 && n.lines == 0) return k::Diameter{ci(sel.circles[0]), 0.0};
      return std::nullopt;
    case DimensionKind::Reference: return std::nullopt;
  }
  return std::nullopt;
}

void drop_dimension_text(SketchEditor& e, std::size_t index) {
  // Called once the constraint has left: the list held one more then.
  sketch::ConstraintMap map;
  // Maps each old index to its new one. After index 1 of four has left, the map reads 0, none, 1,
  // 2: the removed one has no successor and the later ones move down by one.
  for (std::uint64_t i = 0; i <= e.sketch.constraints.size(); ++i)
    map.push_back(i < index ? std::optional(i) : i > index ? std::optional(i - 1) : std::nullopt);
  remap_dimension_expressions(e, map, {});
}

// Returns whether the dimension stayed a driving one, and the index at which it was added. When
// the flag is false, that index no longer stands for the new dimension.
std::pair<bool, std::size_t> add_dimension(SketchEditor& e, sketch::Constraint c) {
  // Starts from the value the sketch has now, so that adding a dimension does not ask the geometry
  // to move.
  if (auto v = sketch::measure_dimension(e.sketch, c)) sketch::set_dimension_value(c, *v);
  const std::size_t index = e.sketch.constraints.size();
  e.sketch.constraints.push_back(std::move(c));
  commit_sketch_step(e);
  // Read after the commit, so that the lists are searched with the new constraint in place.
  // Without a report there is no verdict, and the dimension is kept as driving.
  if (!e.report) return {true, index};
  const auto& r = *e.report;
  const bool over = std::find(r.redundant.begin(), r.redundant.end(), index) != r.redundant.end() ||
                    std::find(r.conflicting.begin(), r.conflicting.end(), index) != r.conflicting.end();
  if (!over) return {true, index};
  // The texts are shifted only if the conversion succeeded; otherwise the constraint list is
  // unchanged and the indices still hold.
  if (sketch::make_driven(e.sketch, index)) drop_dimension_text(e, index);
  // One undo step brings the dimension in, as the reference it ends as: the driving, redundant one in
  // between is no state to go back to.
  const std::size_t steps = e.undo.size();
  commit_sketch_step(e);
  // Popped only if the second commit really added a step; otherwise an earlier step of the user's
  // would be lost.
  if (e.undo.size() == steps + 1) e.undo.pop_back();
  set_tool_warning(e, i18n::ui("Cote surcontraignante : creee en cote de reference (pilotee)",
                               "Over-constraining dimension: created as a reference (driven) dimension"));
  return {false, index};
}

// The stored index may be older than the list, so it is checked against the size before the
// constraint is read.
bool reference_dimension_applies(const SketchEditor& e) {
  const auto sel = e.selected_constraint;
  return sel && *sel < e.sketch.constraints.size() && sketch::is_dimensional(e.sketch.constraints[*sel]);
}

bool apply_dimension_command(SketchEditor& e, DimensionKind kind) {
  const auto refuse = [&] {
    set_tool_warning(e, fmt::format("{} : {}", dimension_label(kind), dimension_requirement(kind)));
    return false;
  };
  if (kind == DimensionKind::Reference) {
    if (!reference_dimension_applies(e)) return refuse();
    const std::size_t sel = *e.selected_constraint;
    if (sketch::make_driven(e.sketch, sel)) drop_dimension_text(e, sel);
    // The constraint has left the list, so the old index would now name its successor or nothing.
    e.selected_constraint.reset();
    commit_sketch_step(e);
    return true;
  }
  auto c = dimension_from_selection(e, kind);
  if (!c) return refuse();
  // The constraint already holds the ids it needs, so the selection can go before the commit.
  clear_selection(e.selection);
  const auto [kept, index] = add_dimension(e, std::move(*c));
  // A dimension that ended as a reference still counts as a command carried out, but it has no
  // value to type, so the entry steps are skipped.
  if (!kept) return true;
  // The list is checked again because the commit has run since the index was taken.
  if (index < e.sketch.constraints.size()) {
    e.selected_constraint = index;
    clear_selection(e.selection);
    e.scroll_constraints = true;
  } else {
    e.selected_constraint.reset();
  }
  e.entry_request = index;
  return true;
}

namespace {

// The result is a view into the argument and lasts only as long as that text does. Blank text
// gives an empty view.
std::string_view trimmed(std::string_view t) {
  const auto first = t.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = t.find_last_not_of(" \t\r\n");
  return t.substr(first, last - first + 1);
}

// Accepts a number only if it fills the whole text, with a comma or a point for decimals: "+2,5"
// gives 2.5, while "2,5*2" gives nothing and is left to the expression evaluator.
std::optional<double> plain_number(std::string_view text) {
  std::string t(trimmed(text));
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.empty()) return std::nullopt;
  double x = 0.0;
  // std::from_chars does not accept a leading plus sign, so it is stepped over.
  const char* begin = t.data() + (t.front() == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), x);
  // The finite test is needed because std::from_chars also reads words such as "inf" and "nan" as
  // numbers.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(x)) return std::nullopt;
  return x;
}

// Stores a typed number after passing it through the angle and side adjustments, which look at the
// constraint as it stands before the change. It does not commit; the callers do so once their
// values are in.
bool set_typed_value(SketchEditor& e, std::size_t index, double typed) {
  if (index >= e.sketch.constraints.size() || !sketch::is_dimensional(e.sketch.constraints[index])) return false;
  sketch::Constraint& c = e.sketch.constraints[index];
  sketch::set_dimension_value(c, dimension_value_on_its_side(c, sketch::angle_constraint_value(e.sketch, c, typed)));
  return true;
}

}  // namespace

bool commit_dimension_entry(SketchEditor& e, std::size_t index, std::string_view text) {
  if (index >= e.sketch.constraints.size() || !sketch::is_dimensional(e.sketch.constraints[index])) return false;
  if (auto x = plain_number(text)) {
    set_typed_value(e, index, *x);
    // The number replaces any expression kept for this dimension, which would otherwise overwrite
    // it at the next refresh.
    std::erase_if(e.dimension_texts, [&](const auto& t) { return t.first == index; });
    commit_sketch_step(e);
    return true;
  }
  // Evaluated here only to find out whether the text is valid. On failure the earlier value and
  // expression both stay in place.
  auto value = expr::evaluate_expression_text(expr::Lookup(e.parameter_values), text);
  if (!value) {
    set_tool_warning(e, fmt::format("{} : {}", text, expr::expression_error_text(value.error())));
    return false;
  }
  // Erasing first keeps a single text per dimension, so that two expressions cannot compete for
  // one value.
  std::erase_if(e.dimension_texts, [&](const auto& t) { return t.first == index; });
  e.dimension_texts.emplace_back(index, std::string(trimmed(text)));
  // Sets the value from the stored text and commits, so no commit is needed here.
  refresh_dimension_expressions(e);
  return true;
}

// Evaluates the kept expressions against the current parameter values and applies them before one
// shared commit. A dimension whose expression fails keeps its last value, and its text stays for a
// later refresh.
void refresh_dimension_expressions(SketchEditor& e) {
  // Every expression that still evaluates is applied; the first that does not is the one shown.
  std::optional<std::string> first_error;
  for (const auto& [index, text] : e.dimension_texts) {
    if (index >= e.sketch.constraints.size()) continue;
    auto value = expr::evaluate_expression_text(expr::Lookup(e.parameter_values), text);
    if (value) set_typed_value(e, index, *value);
    else if (!first_error) first_error = fmt::format("{} : {}", text, expr::expression_error_text(value.error()));
  }
  commit_sketch_step(e);
  // Reported after the commit, so the values that could be applied are already in the sketch.
  if (first_error) set_editor_status(e, *first_error, StatusKind::Critical);
}

}  // namespace vx::app
