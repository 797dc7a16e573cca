/*
 * Computes the points where one line, circle or arc meets the other curves of the sketch, each
 * with the kind and index of the curve it meets. The entry point validates the examined curve and
 * passes it to a line or a round routine. Lines are solved in the parameter t of a + t d, with 0
 * and 1 at the ends; arcs are solved as full circles and filtered by angle afterwards.
 * line_meets_curves reports parameters through a callback and leaves the limits on t to its
 * caller.
 */
#include "sketch/edit/crossings.hpp"

#include <algorithm>
#include <cmath>

#include "sketch/geometry/circle_line.hpp"
#include "sketch/geometry/conic_ellipse_intersect.hpp"
#include "sketch/geometry/curve_model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {

namespace {

using plane::pos;
using plane::cross;
using plane::turn;
using plane::is_axis;
using plane::kTwoPi;

// The slack is in the parameter and so grows with the line: one 100 long accepts hits up to 1e-7
// past its ends.
bool in_segment(double t) { return t >= -1e-9 && t <= 1.000000001; }

// A circle or arc in one common form. `arc` points into the sketch, so a RoundRef must not outlive
// a change to s.arcs.
struct RoundRef {
  DVec2 c;
  double r;
  const Arc* arc;  // null for a circle
  CutKind kind;
  std::uint64_t index;
};

// The skipped curve is matched by kind and index together, because circle 2 and arc 2 are
// different curves.
std::vector<RoundRef> rounds(const Sketch& s, CutKind skip_kind, std::uint64_t skip_index) {
  std::vector<RoundRef> out;
  for (std::size_t i = 0; i < s.circles.size(); ++i)
    if (!(skip_kind == CutKind::Circle && skip_index == i))
      out.push_back({pos(s, s.circles[i].center), s.circles[i].radius, nullptr, CutKind::Circle, i});
  for (std::size_t i = 0; i < s.arcs.size(); ++i)
    if (!(skip_kind == CutKind::Arc && skip_index == i))
      out.push_back({pos(s, s.arcs[i].center), s.arcs[i].radius, &s.arcs[i], CutKind::Arc, i});
  return out;
}

bool on_round(const RoundRef& r, DVec2 q) { return !r.arc || on_arc_angle(r.c, r.arc->start, r.arc->end, q); }

std::vector<Crossing> line_crossings(const Sketch& s, std::uint64_t index) {
  std::vector<Crossing> out;
  const Line& me = s.lines[index];
  // n is not normalised, so t = 1 falls exactly on the second end point.
  const DVec2 a = pos(s, me.a), n{pos(s, me.b).x - a.x, pos(s, me.b).y - a.y};
  // The pair limits the parameter on the other lines; the callback limits the parameter on this
  // one.
  line_meets_curves(s, index, a, n, {-1e-9, 1.000000001}, segment_circle_roots,
                    [&](double t, CutKind kind, std::uint64_t i) {
                      if (in_segment(t)) out.push_back({{a.x + t * n.x, a.y + t * n.y}, kind, i});
                    });
  for (const TrimCut& c : spline_cuts(s, LineCurve{a, n}))
    out.push_back({{a.x + c.param * n.x, a.y + c.param * n.y}, CutKind::Spline, c.index});
  return out;
}

std::vector<Crossing> round_crossings(const Sketch& s, CutKind kind, std::uint64_t index) {
  std::vector<Crossing> out;
  const bool arc = kind == CutKind::Arc;
  const PointId centre = arc ? s.arcs[index].center : s.circles[index].center;
  const double r = arc ? s.arcs[index].radius : s.circles[index].radius;
  const DVec2 c = pos(s, centre);
  // A circle accepts any point; an arc accepts those within its sweep.
  auto own = [&](DVec2 q) { return !arc || on_arc_angle(c, s.arcs[index].start, s.arcs[index].end, q); };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (is_axis(s, i)) continue;
    const DVec2 a = pos(s, s.lines[i].a), b = pos(s, s.lines[i].b);
    const DVec2 d{b.x - a.x, b.y - a.y};
    for (double t : segment_circle_roots(a, d, c, r)) {
      if (!in_segment(t)) continue;
      const DVec2 p{a.x + t * d.x, a.y + t * d.y};
      if (own(p)) out.push_back({p, CutKind::Line, i});
    }
  }
  // Both curves are intersected as full circles, so a point has to pass the sweep test of each.
  for (const RoundRef& o : rounds(s, kind, index))
    for (DVec2 p : circle_circle_points(c, r, o.c, o.r))
      if (own(p) && on_round(o, p)) out.push_back({p, o.kind, o.index});
  for (std::size_t i = 0; i < s.ellipses.size(); ++i)
    for (DVec2 p : ellipse_circle_intersections(s, EllipseId{i}, c, r))
      if (own(p)) out.push_back({p, CutKind::Ellipse, i});
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    for (DVec2 p : conic_circle_intersections(s, ConicId{i}, c, r))
      if (own(p)) out.push_back({p, CutKind::Conic, i});
  // Splines are cut against the whole circle, even for an arc, and the sweep is then tested by
  // own() as for the other kinds.
  const CurveGeometry full = ArcCurve{r, 0.0, kTwoPi, c};
  for (const TrimCut& k : spline_cuts(s, full)) {
    const DVec2 p = curve_point(full, k.param);
    if (own(p)) out.push_back({p, CutKind::Spline, k.index});
  }
  return out;
}

}  // namespace

// Checking the centre or end points here is what lets the crossing routines index the sketch
// without further tests.
bool is_line_circle_arc(const Sketch& s, CutKind kind, std::uint64_t index) {
  auto point_ok = [&](PointId p) { return p.index < s.points.size(); };
  switch (kind) {
    case CutKind::Line:
      return index < s.lines.size() && point_ok(s.lines[index].a) && point_ok(s.lines[index].b);
    case CutKind::Circle:
      return index < s.circles.size() && point_ok(s.circles[index].center);
    case CutKind::Arc:
      return index < s.arcs.size() && point_ok(s.arcs[index].center);
    default:
      return false;
  }
}

// Both angles are measured forward from the start, so an arc across zero needs no special case.
// From 350 to 20 degrees the sweep is 30; a point at 10 degrees is 20 along and on the arc, one at
// 40 is 50 along and off it.
bool on_arc_angle(DVec2 centre, double start, double end, DVec2 q) {
  return turn(end - start) + 1e-9 >= turn(std::atan2(q.y - centre.y, q.x - centre.x) - start);
}

// Solves l t² + b t + k = 0 for the distance to the centre being r. With a = (-2, 0), d = (4, 0)
// and a unit circle at the origin, l = 16, b = -16 and k = 3, giving t = 0.25 and 0.75. The roots
// are not limited to 0 to 1.
std::vector<double> segment_circle_roots(DVec2 a, DVec2 d, DVec2 c, double r) {
  const double l = d.x * d.x + d.y * d.y;
  if (l < 1e-18) return {};
  const DVec2 w{a.x - c.x, a.y - c.y};
  const double b = 2 * (d.x * w.x + d.y * w.y), k = w.x * w.x + w.y * w.y - r * r;
  const double disc = b * b - 4 * l * k;
  // The limit scales with the terms of the discriminant, so a tangent line that rounding puts
  // slightly outside still counts. The negative remainder is then clamped to zero, which gives two
  // equal roots.
  if (disc < -1e-9 * std::max(b * b + std::abs(4 * l * k), 1e-30)) return {};
  const double q = std::sqrt(std::max(disc, 0.0));
  return {(-b - q) / (2 * l), (-b + q) / (2 * l)};
}

std::vector<Crossing> line_circle_arc_crossings(const Sketch& s, CutKind kind, std::uint64_t index) {
  if (!is_line_circle_arc(s, kind, index)) return {};
  return kind == CutKind::Line ? line_crossings(s, index) : round_crossings(s, kind, index);
}

void line_meets_curves(const Sketch& s, std::size_t self, DVec2 a, DVec2 d, std::pair<double, double> along,
                       std::vector<double> (*circle_roots)(DVec2, DVec2, DVec2, double),
                       const std::function<void(double, CutKind, std::uint64_t)>& offer) {
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == self || is_axis(s, i)) continue;
    const DVec2 p = pos(s, s.lines[i].a), q = pos(s, s.lines[i].b);
    const DVec2 g{q.x - p.x, q.y - p.y};
    const double den = cross(d, g);
    // Parallel lines, including ones that overlap, have no single crossing and are skipped.
    if (std::abs(den) < 1e-12) continue;
    const DVec2 pa{p.x - a.x, p.y - a.y};
    // t is the position on a + t d and u the position on the other line. For d = (10, 0) from the
    // origin and a line from (4, -1) to (4, 1), den is 20, t is 0.4 and u is 0.5. Just u is tested
    // here.
    const double t = cross(pa, g) / den, u = cross(pa, d) / den;
    if (u >= along.first && u <= along.second) offer(t, CutKind::Line, i);
  }
  for (std::size_t i = 0; i < s.circles.size(); ++i)
    for (double t : circle_roots(a, d, pos(s, s.circles[i].center), s.circles[i].radius)) offer(t, CutKind::Circle, i);
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    const Arc& arc = s.arcs[i];
    const DVec2 c = pos(s, arc.center);
    // The roots belong to the full circle, so those outside the arc's sweep are dropped.
    for (double t : circle_roots(a, d, c, arc.radius))
      if (on_arc_angle(c, arc.start, arc.end, {a.x + t * d.x, a.y + t * d.y})) offer(t, CutKind::Arc, i);
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i)
    for (double t : ellipse_line_intersections(s, EllipseId{i}, a, d)) offer(t, CutKind::Ellipse, i);
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    for (const auto& [t, u] : conic_line_intersections(s, ConicId{i}, a, d)) offer(t, CutKind::Conic, i);
}

}  // namespace vx::sketch
