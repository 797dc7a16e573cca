/*
 * Looks up sketch records by id and turns them into self-contained geometry that the curve model
 * can evaluate. It also answers the reverse question of which curves start or end at a given
 * point. The direction at a point builds on both: it takes the first curve found there, resolves
 * it and evaluates its derivatives at the matching end of the range. The sketch is only read, and
 * the geometry holds copies of positions, so it does not follow later edits.
 */
#include "sketch/geometry/curve_resolve.hpp"

#include <cmath>

#include "record/overloaded.hpp"
#include "sketch/geometry/conic.hpp"
#include "sketch/geometry/ellipse.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/geometry/spline_math.hpp"
#include "sketch/model/splines.hpp"

namespace vx::sketch {
namespace {

using plane::pos;
using plane::is_axis;

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

std::optional<CurveGeometry> curve_geometry(const Sketch& s, const PathCurve& curve) {
  return std::visit(record::overloaded{
                        [&](const path_curve::Line& c) -> std::optional<CurveGeometry> {
                          if (c.value.index >= s.lines.size()) return std::nullopt;
                          const Line& l = s.lines[c.value.index];
                          const DVec2 a = pos(s, l.a), b = pos(s, l.b), d{b.x - a.x, b.y - a.y};
                          if (d.x * d.x + d.y * d.y <= 1e-24) return std::nullopt;
                          return LineCurve{a, d};
                        },
                        [&](const path_curve::Circle& c) -> std::optional<CurveGeometry> {
                          if (c.value.index >= s.circles.size()) return std::nullopt;
                          const Circle& k = s.circles[c.value.index];
                          return ArcCurve{k.radius, 0.0, kTwoPi, pos(s, k.center)};
                        },
                        [&](const path_curve::Arc& c) -> std::optional<CurveGeometry> {
                          if (c.value.index >= s.arcs.size()) return std::nullopt;
                          const Arc& a = s.arcs[c.value.index];
                          // Arcs run counterclockwise, so the sweep is brought into the range
                          // above 0 and up to 2 pi. Start 3 and end 1 give -2, then about 4.283,
                          // and the arc ends at about 7.283. Equal angles mean a full turn, not an
                          // empty arc. The end may thus exceed 2 pi, but it is always greater than
                          // the start.
                          double span = std::fmod(a.end - a.start, kTwoPi);
                          if (span < 0) span += kTwoPi;
                          if (span < 1e-12) span = kTwoPi;
                          return ArcCurve{a.radius, a.start, a.start + span, pos(s, a.center)};
                        },
                        [&](const path_curve::Spline& c) -> std::optional<CurveGeometry> {
                          if (c.value.index >= s.splines.size()) return std::nullopt;
                          const Spline& sp = s.splines[c.value.index];
                          const auto data = spline_from_points(spline_control_points(s, c.value), sp.control, sp.degree,
                                                               sp.closed, spline_handles(s, c.value));
                          // Requires the standard B-spline relation, for example 5 control points
                          // and degree 3 with 9 knots. The range lookup and the evaluation index
                          // the knots on that basis.
                          if (!data || data->knots.size() != data->control_points.size() + data->degree + 1)
                            return std::nullopt;
                          return SplineCurve{sp.closed, data->degree, data->control_points, data->knots};
                        },
                        [&](const path_curve::Ellipse& c) -> std::optional<CurveGeometry> {
                          if (c.value.index >= s.ellipses.size()) return std::nullopt;
                          const EllipseFrame f = ellipse_frame(s, c.value);
                          const auto range = ellipse_arc_range(s, c.value);
                          // An ellipse without an arc range is taken as a whole turn, which
                          // is_periodic then recognises.
                          const double lo = range ? range->first : 0.0, hi = range ? range->second : kTwoPi;
                          return EllipseCurve{f.a, f.b, lo, hi, f.c, f.u};
                        },
                        [&](const path_curve::Conic& c) -> std::optional<CurveGeometry> {
                          if (c.value.index >= s.conics.size()) return std::nullopt;
                          return conic_geometry(s, c.value);
                        },
                    },
                    curve);
}

// The ids are plain positions in the sketch's lists, so the result is valid only until records are
// added or removed. Curves that cannot be resolved are listed too; callers have to check what
// curve_geometry returns.
std::vector<PathCurve> sketch_curves(const Sketch& s) {
  std::vector<PathCurve> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (!is_axis(s, i)) out.emplace_back(path_curve::Line{LineId{i}});
  for (std::size_t i = 0; i < s.circles.size(); ++i) out.emplace_back(path_curve::Circle{CircleId{i}});
  for (std::size_t i = 0; i < s.arcs.size(); ++i) out.emplace_back(path_curve::Arc{ArcId{i}});
  for (std::size_t i = 0; i < s.splines.size(); ++i) out.emplace_back(path_curve::Spline{SplineId{i}});
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) out.emplace_back(path_curve::Ellipse{EllipseId{i}});
  for (std::size_t i = 0; i < s.conics.size(); ++i) out.emplace_back(path_curve::Conic{ConicId{i}});
  return out;
}

// An index out of range gives an empty list, the same answer as for a line, circle or arc, so the
// two cases cannot be told apart here.
std::vector<PointId> curve_own_points(const Sketch& s, const PathCurve& curve) {
  std::vector<PointId> out;
  if (const auto* c = std::get_if<path_curve::Spline>(&curve)) {
    if (c->value.index >= s.splines.size()) return out;
    const Spline& sp = s.splines[c->value.index];
    out = sp.points;
    const auto aux = spline_aux_points(sp);
    out.insert(out.end(), aux.begin(), aux.end());
  } else if (const auto* e = std::get_if<path_curve::Ellipse>(&curve)) {
    if (e->value.index >= s.ellipses.size()) return out;
    const Ellipse& el = s.ellipses[e->value.index];
    out = {el.center, el.major};
    // Only an ellipse cut down to an arc has end points; a whole one contributes just its centre
    // and major point.
    if (el.ends) {
      out.push_back(el.ends->first);
      out.push_back(el.ends->second);
    }
  } else if (const auto* k = std::get_if<path_curve::Conic>(&curve)) {
    if (k->value.index >= s.conics.size()) return out;
    const Conic& c = s.conics[k->value.index];
    out = {c.start, c.end, c.apex};
  }
  return out;
}

// Each curve is reported at most once: one that both starts and ends at p counts as starting
// there. The order of the loops matters, because curve_end_direction uses the first entry, so a
// line wins over an arc, and an arc over a spline. Circles have no ends and are not searched.
std::vector<CurveEnd> curve_ends_at_point(const Sketch& s, PointId p) {
  std::vector<CurveEnd> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (is_axis(s, i)) continue;
    if (s.lines[i].a == p)
      out.push_back({path_curve::Line{LineId{i}}, false});
    else if (s.lines[i].b == p)
      out.push_back({path_curve::Line{LineId{i}}, true});
  }
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    // An arc keeps its end points outside its own record, so they are looked up; an end with no
    // point bound to it matches nothing.
    if (arc_end_point(s, ArcId{i}, ArcEnd::Start) == p)
      out.push_back({path_curve::Arc{ArcId{i}}, false});
    else if (arc_end_point(s, ArcId{i}, ArcEnd::End) == p)
      out.push_back({path_curve::Arc{ArcId{i}}, true});
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    const auto& ends = s.ellipses[i].ends;
    if (!ends) continue;
    if (ends->first == p)
      out.push_back({path_curve::Ellipse{EllipseId{i}}, false});
    else if (ends->second == p)
      out.push_back({path_curve::Ellipse{EllipseId{i}}, true});
  }
  for (std::size_t i = 0; i < s.conics.size(); ++i) {
    if (s.conics[i].start == p)
      out.push_back({path_curve::Conic{ConicId{i}}, false});
    else if (s.conics[i].end == p)
      out.push_back({path_curve::Conic{ConicId{i}}, true});
  }
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const Spline& sp = s.splines[i];
    // A closed spline has no ends, and front and back need a list that is not empty.
    if (sp.closed || sp.points.empty()) continue;
    if (sp.points.front() == p)
      out.push_back({path_curve::Spline{SplineId{i}}, false});
    else if (sp.points.back() == p)
      out.push_back({path_curve::Spline{SplineId{i}}, true});
  }
  return out;
}

std::optional<CurveEndDirection> curve_end_direction(const Sketch& s, PointId p) {
  const auto ends = curve_ends_at_point(s, p);
  if (ends.empty()) return std::nullopt;
  const CurveEnd& e = ends.front();
  const auto g = curve_geometry(s, e.curve);
  if (!g) return std::nullopt;
  const auto [lo, hi] = curve_param_range(*g);
  const double t = e.at_end ? hi : lo;
  const DVec2 d1 = curve_tangent(*g, t), d2 = curve_second_derivative(*g, t);
  const double len = std::hypot(d1.x, d1.y), inv = 1.0 / len;
  DVec2 u{0, 0};
  // A zero tangent makes inv infinite; the check then leaves u at (0, 0) instead of filling it
  // with NaN.
  if (std::isfinite(inv) && inv > 0) u = {d1.x * inv, d1.y * inv};
  const double k = len < 1e-12 ? 0.0 : (d1.x * d2.y - d1.y * d2.x) / (len * len * len);
  // The tangent points along increasing t, which leaves the curve at its end but enters it at its
  // start, so the start needs the reverse. Reversing travel also flips the sign of the curvature.
  // A counterclockwise arc of radius 2 starting at angle 0 has tangent (0, 1) there and yields
  // direction (0, -1) with curvature -0.5; at its end the curvature is +0.5.
  CurveEndDirection out{e.curve, e.at_end ? u : DVec2{-u.x, -u.y}, e.at_end ? k : -k};
  return out;
}

}  // namespace vx::sketch
