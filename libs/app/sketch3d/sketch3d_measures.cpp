/*
 * Turns the current selection into rows of label and text, and gives circles and helices a new
 * diameter by moving their defining points. Curve shapes are rebuilt from the sketch's point
 * positions at each call and nothing is cached, so a reading matches the state it is given. A
 * measurement that cannot be made comes back as an empty optional, and the row builder then leaves
 * its row out. The two resizing functions start from the same circle readings and keep one order:
 * check, snapshot for undo, move, solve.
 */
#include "app/sketch3d/sketch3d_measures.hpp"

#include <algorithm>
#include <cmath>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_view.hpp"
#include "doc-model/records/vec3_ops.hpp"
#include "features/space_curves.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using doc::Vec3;
using doc::vec3::cross;
using doc::vec3::dot;
using doc::vec3::length;
using doc::vec3::scale;
using doc::vec3::sub;

std::string text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }
std::string mm(double v) { return i18n::format_number(v, 3) + " mm"; }
std::string point_text(const Vec3& p) {
  return i18n::format_number(p[0], 3) + "  " + i18n::format_number(p[1], 3) + "  " + i18n::format_number(p[2], 3);
}

// Builds the shape of one curve. The positions of all the sketch's points are passed, not just the
// curve's own, because a curve refers to its points by index into the whole list. None for an
// index past the end or a curve that cannot be built.
std::optional<features::PathCurve3d> built(const Sketch3dEditState& s, std::size_t curve) {
  if (curve >= s.sketch.curves.size()) return std::nullopt;
  std::vector<features::Point3> positions;
  for (const doc::Point3d& p : s.sketch.points) positions.push_back({p.position[0], p.position[1], p.position[2]});
  auto shape = features::build_curve3d(s.sketch, positions, curve);
  if (!shape) return std::nullopt;
  return std::move(*shape);
}

// A line's two ends, when the curve is a line of two points.
std::optional<std::pair<Vec3, Vec3>> line_ends(const Sketch3dEditState& s, std::size_t curve) {
  if (curve >= s.sketch.curves.size()) return std::nullopt;
  const doc::Curve3d& c = s.sketch.curves[curve];
  if (c.kind != doc::Curve3dKind::Line || c.points.size() != 2) return std::nullopt;
  if (c.points[0] >= s.sketch.points.size() || c.points[1] >= s.sketch.points.size()) return std::nullopt;
  return std::pair{s.sketch.points[c.points[0]].position, s.sketch.points[c.points[1]].position};
}

// A zero vector stays zero instead of being divided by its length, so callers can test the result
// for exactly zero length.
Vec3 unit_or_zero(const Vec3& v) {
  const double l = length(v);
  return l > 0.0 ? scale(v, 1.0 / l) : Vec3{};
}

std::optional<Vec3> point_at(const Sketch3dEditState& s, const SketchSel& item) {
  if (item.kind != SketchSelKind::Point || item.index >= s.sketch.points.size()) return std::nullopt;
  return s.sketch.points[item.index].position;
}

void circle_rows(const Sketch3dEditState& s, std::size_t curve, std::vector<MeasureRow>& out) {
  if (const auto circle = curve_circle(s, curve)) {
    out.push_back({text("Rayon", "Radius"), mm(circle->radius)});
    out.push_back({text("Diametre", "Diameter"), mm(2.0 * circle->radius)});
    out.push_back({text("Centre", "Center"), point_text(circle->centre)});
  }
}

// Points in the selection and curves without a shape add nothing; a curve selected twice counts
// twice.
double total_length(const Sketch3dEditState& s) {
  double total = 0.0;
  for (const SketchSel& item : s.selection)
    if (item.kind == SketchSelKind::Curve)
      if (const auto l = curve_length(s, item.index)) total += *l;
  return total;
}

}  // namespace

bool circle_resizable(const Sketch3dEditState& s, std::size_t curve) {
  if (curve >= s.sketch.curves.size() || s.sketch.curves[curve].kind != doc::Curve3dKind::Circle) return false;
  return std::ranges::all_of(s.sketch.curves[curve].points,
                             [&](doc::Index p) { return p < s.sketch.points.size() && !s.sketch.points[p].anchor; });
}

bool resize_circle(Sketch3dEditState& s, std::size_t curve, double diameter, bool undo) {
  // The negated comparison and the finite test together turn away NaN, infinity, zero and negative
  // diameters before anything is touched.
  if (!circle_resizable(s, curve) || !std::isfinite(diameter) || !(diameter > 0.0)) return false;
  const auto circle = curve_circle(s, curve);
  if (!circle || !(circle->radius > 1e-9)) return false;
  // The points are scaled about the centre by the ratio of new to old radius: with radius 10 and a
  // diameter of 30 the factor is 0.5 * 30 / 10 = 1.5, so a point 10 from the centre ends 15 from
  // it.
  const double factor = 0.5 * diameter / circle->radius;
  // The snapshot comes after the last check and before the first move, so a refused call leaves no
  // undo step and an accepted one keeps the old positions.
  if (undo) push_undo_snapshot(s);
  // The centre is a copy read before the loop. Reading it again between moves would take it from a
  // half-resized set of points.
  for (const doc::Index p : s.sketch.curves[curve].points) {
    Vec3& at = s.sketch.points[p].position;
    at = doc::vec3::add(circle->centre, scale(sub(at, circle->centre), factor));
  }
  solve_and_report(s);
  return true;
}

std::optional<CurveCircle> curve_circle(const Sketch3dEditState& s, std::size_t curve) {
  if (curve >= s.sketch.curves.size()) return std::nullopt;
  const doc::Curve3dKind kind = s.sketch.curves[curve].kind;
  if (kind != doc::Curve3dKind::Arc && kind != doc::Curve3dKind::Circle) return std::nullopt;
  const auto shape = built(s, curve);
  if (!shape) return std::nullopt;
  namespace sp = kernel::traits::space;
  // A circle shape carries its centre and radius directly; an arc has its circle worked out from
  // its start, middle and end points, and gives none if that fails.
  std::optional<sp::Circle> circle;
  if (const auto* c = std::get_if<sp::Circle>(&*shape)) circle = *c;
  else if (const auto* a = std::get_if<sp::Arc>(&*shape)) circle = features::circle_through_points(a->start, a->mid, a->end);
  if (!circle) return std::nullopt;
  return CurveCircle{{circle->centre.x, circle->centre.y, circle->centre.z}, circle->radius};
}

std::optional<CurveCircle> helix_circle(const Sketch3dEditState& s, std::size_t curve) {
  if (curve >= s.sketch.curves.size()) return std::nullopt;
  const doc::Curve3d& c = s.sketch.curves[curve];
  if (c.kind != doc::Curve3dKind::Helix || c.points.size() != 2) return std::nullopt;
  std::vector<features::Point3> positions;
  for (const doc::Point3d& p : s.sketch.points) positions.push_back({p.position[0], p.position[1], p.position[2]});
  const auto frame = features::helix_frame(positions, s.sketch.curves, curve);
  if (!frame) return std::nullopt;
  const Vec3 axis = unit_or_zero({frame->axis.x, frame->axis.y, frame->axis.z});
  if (length(axis) == 0.0) return std::nullopt;
  if (c.points[1] >= s.sketch.points.size()) return std::nullopt;
  const Vec3 start = s.sketch.points[c.points[1]].position, base{frame->base.x, frame->base.y, frame->base.z};
  // Projects the start point onto the axis. With the base at the origin, the axis along Z and the
  // start at (3, 4, 7), the centre is (0, 0, 7) and the radius is 5.
  const Vec3 centre = doc::vec3::add(base, scale(axis, dot(sub(start, base), axis)));
  return CurveCircle{centre, length(sub(start, centre))};
}

bool resize_helix(Sketch3dEditState& s, std::size_t curve, double diameter, bool undo) {
  if (!std::isfinite(diameter) || !(diameter > 0.0)) return false;
  const auto circle = helix_circle(s, curve);
  if (!circle || !(circle->radius > 1e-9)) return false;
  // Indexing is in range here because helix_circle has already accepted the curve as a helix of
  // exactly two points.
  const doc::Index start = s.sketch.curves[curve].points[1];
  if (start >= s.sketch.points.size() || s.sketch.points[start].anchor) return false;
  if (undo) push_undo_snapshot(s);
  Vec3& at = s.sketch.points[start].position;
  // The centre is level with the start point, so this offset is perpendicular to the axis: scaling
  // it changes the radius but not the start's height along the axis.
  at = doc::vec3::add(circle->centre, scale(sub(at, circle->centre), 0.5 * diameter / circle->radius));
  solve_and_report(s);
  return true;
}

std::optional<double> curve_length(const Sketch3dEditState& s, std::size_t curve) {
  const auto shape = built(s, curve);
  if (!shape) return std::nullopt;
  if (const auto* c = std::get_if<kernel::traits::space::Circle>(&*shape)) return 6.283185307179586 * c->radius;
  // Other shapes are measured as the sum of straight steps between samples, so the precision on a
  // bent curve depends on the sampling. Fewer than two samples give 0.
  const std::vector<features::Point3> line = features::sample_curve3d(*shape);
  double total = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i)
    total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y, line[i].z - line[i - 1].z);
  return total;
}

std::vector<MeasureRow> sketch3d_measure_rows(const Sketch3dEditState& s) {
  std::vector<MeasureRow> out;
  const std::vector<SketchSel>& sel = s.selection;
  if (sel.size() == 1) {
    if (const auto p = point_at(s, sel[0])) out.push_back({"X Y Z", point_text(*p)});
    if (sel[0].kind == SketchSelKind::Curve) {
      circle_rows(s, sel[0].index, out);
      if (const auto l = curve_length(s, sel[0].index)) out.push_back({text("Longueur", "Length"), mm(*l)});
    }
    return out;
  }
  if (sel.size() == 2) {
    const auto p1 = point_at(s, sel[0]), p2 = point_at(s, sel[1]);
    if (p1 && p2) {
      out.push_back({"Distance", mm(length(sub(*p2, *p1)))});
      out.push_back({"ΔX ΔY ΔZ", point_text(sub(*p2, *p1))});
      return out;
    }
    const bool curves = sel[0].kind == SketchSelKind::Curve && sel[1].kind == SketchSelKind::Curve;
    // Two measurable points have already returned above, so here one item is the point and the
    // other the curve, in either order of selection. A curve that is neither a two-point line nor
    // an arc or circle gives no row.
    if ((p1 || p2) && (sel[0].kind == SketchSelKind::Curve || sel[1].kind == SketchSelKind::Curve)) {
      const Vec3 p = p1 ? *p1 : *p2;
      const std::size_t curve = p1 ? sel[1].index : sel[0].index;
      if (const auto ends = line_ends(s, curve))
        out.push_back({text("Distance point-ligne", "Point-line distance"),
                       mm(doc::vec3::distance_to_line(p, ends->first, ends->second))});
      if (const auto circle = curve_circle(s, curve))
        out.push_back({text("Distance au centre", "Distance to center"), mm(length(sub(p, circle->centre)))});
      return out;
    }
    if (curves) {
      const auto l1 = line_ends(s, sel[0].index), l2 = line_ends(s, sel[1].index);
      if (l1 && l2) {
        const Vec3 u1 = unit_or_zero(sub(l1->second, l1->first)), u2 = unit_or_zero(sub(l2->second, l2->first));
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN, hence the clamp. The result runs from 0 to 180 degrees and depends on the point
        // order of each line: parallel lines running opposite ways read 180.
        const double angle = std::acos(std::clamp(dot(u1, u2), -1.0, 1.0)) * 57.29577951308232;
        out.push_back({"Angle", i18n::format_number(angle, 2) + "°"});
        const Vec3 n = cross(u1, u2), d = sub(l2->first, l1->first);
        // The gap is between the endless lines, not the segments. For lines along X through the
        // origin and along Y through (0, 0, 5), n is (0, 0, 1) and the gap 5. Near-parallel lines
        // have no usable normal, so the part of d across the first line is taken: u1 = (1, 0, 0)
        // and d = (3, 4, 0) give 4.
        const double gap = length(n) < 1e-9 ? length(cross(u1, d)) : std::abs(dot(d, n) / length(n));
        out.push_back({text("Ecart des droites", "Line gap"), mm(gap)});
      }
      out.push_back({text("Longueur totale", "Total length"), mm(total_length(s))});
      return out;
    }
  }
  // Reached by selections of three or more items and by pairs that none of the cases above
  // returned for.
  if (sel.size() >= 2) out.push_back({text("Longueur totale", "Total length"), mm(total_length(s))});
  return out;
}

}  // namespace vx::app
