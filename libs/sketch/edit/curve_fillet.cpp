/*
 * Places an arc of a given radius tangent to two curves, near two picked points. fillet_curves
 * gathers candidate centres with a tangent point on each curve: exactly when both are lines,
 * circles or arcs, by sampling otherwise. The exact search treats lines as endless and arcs as
 * full circles, so off_curve_penalty in the score steers the choice towards tangent points on the
 * real curves. The sketch is changed once the best candidate is known: the arc is added first,
 * then tie_side attaches each end to its curve.
 */
#include "sketch/edit/curve_fillet.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>
#include <vector>

#include "sketch/geometry/ellipse.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {

namespace {

using plane::pos;
using plane::dot;
using plane::cross;
using plane::turn;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;

DVec2 add(DVec2 a, DVec2 b) { return {a.x + b.x, a.y + b.y}; }
DVec2 sub(DVec2 a, DVec2 b) { return {a.x - b.x, a.y - b.y}; }
DVec2 mul(DVec2 a, double k) { return {a.x * k, a.y * k}; }
double len(DVec2 a) { return std::hypot(a.x, a.y); }
DVec2 left(DVec2 a) { return {-a.y, a.x}; }
// A zero vector stays zero instead of becoming NaN, so callers may pass coinciding points.
DVec2 unit(DVec2 a) {
  const double l = len(a);
  return l > 0 ? mul(a, 1 / l) : DVec2{0, 0};
}

PathCurve path_of(const FilletCurve& c) {
  switch (c.kind) {
    case FilletKind::Line: return path_curve::Line{LineId{c.index}};
    case FilletKind::Circle: return path_curve::Circle{CircleId{c.index}};
    case FilletKind::Arc: return path_curve::Arc{ArcId{c.index}};
    case FilletKind::Ellipse: return path_curve::Ellipse{EllipseId{c.index}};
    case FilletKind::Spline: return path_curve::Spline{SplineId{c.index}};
  }
  return path_curve::Line{LineId{c.index}};
}

// Checks each point index the curve refers to, including the optional ends of an ellipse and the
// handles of a spline. The functions below index the sketch without testing again.
bool valid(const Sketch& s, const FilletCurve& c) {
  auto ok = [&](PointId p) { return p.index < s.points.size(); };
  switch (c.kind) {
    case FilletKind::Line: return c.index < s.lines.size() && ok(s.lines[c.index].a) && ok(s.lines[c.index].b);
    case FilletKind::Circle: return c.index < s.circles.size() && ok(s.circles[c.index].center);
    case FilletKind::Arc: return c.index < s.arcs.size() && ok(s.arcs[c.index].center);
    case FilletKind::Ellipse:
      return c.index < s.ellipses.size() && ok(s.ellipses[c.index].center) && ok(s.ellipses[c.index].major) &&
             (!s.ellipses[c.index].ends || (ok(s.ellipses[c.index].ends->first) && ok(s.ellipses[c.index].ends->second)));
    case FilletKind::Spline: {
      if (c.index >= s.splines.size()) return false;
      const Spline& sp = s.splines[c.index];
      for (PointId p : sp.points)
        if (!ok(p)) return false;
      for (const auto& h : {sp.handles.first, sp.handles.second})
        if (h && !ok(*h)) return false;
      for (const auto& [p, h] : sp.inner)
        if (!ok(p) || !ok(h)) return false;
      return true;
    }
  }
  return false;
}

// c is the centre of a possible fillet; f1 and f2 are its tangent points on the first and the
// second curve.
struct Candidate {
  DVec2 c, f1, f2;
};

std::vector<DVec2> line_round(const curve_frame::Line& l, const curve_frame::Round& k) {
  const double t = dot(sub(k.center, l.origin), l.direction);
  const DVec2 foot = add(l.origin, mul(l.direction, t));
  const double g = len(sub(k.center, foot));
  if (g > k.radius + 1e-12) return {};
  const double h = std::sqrt(std::max(k.radius * k.radius - g * g, 0.0));
  return {add(foot, mul(l.direction, h)), sub(foot, mul(l.direction, h))};
}

std::vector<DVec2> offset_crossings(const CurveFrame& a, const CurveFrame& b) {
  const auto* la = std::get_if<curve_frame::Line>(&a);
  const auto* lb = std::get_if<curve_frame::Line>(&b);
  if (la && lb) {
    const double den = cross(la->direction, lb->direction);
    // Parallel offsets never cross, or coincide and give no single centre.
    if (std::abs(den) < 1e-12) return {};
    const double t = cross(sub(lb->origin, la->origin), lb->direction) / den;
    return {add(la->origin, mul(la->direction, t))};
  }
  if (la) return line_round(*la, std::get<curve_frame::Round>(b));
  if (lb) return line_round(*lb, std::get<curve_frame::Round>(a));
  const auto& r1 = std::get<curve_frame::Round>(a);
  const auto& r2 = std::get<curve_frame::Round>(b);
  const DVec2 v = sub(r2.center, r1.center);
  const double c = len(v);
  // Refuses circles with a common centre, circles too far apart and circles lying one inside the
  // other. The slack of 1e-12 keeps circles that just touch.
  if (c < 1e-12 || c > r1.radius + r2.radius + 1e-12 || c < std::abs(r1.radius - r2.radius) - 1e-12) return {};
  // Distance from the first centre to the chord the circles share, along the line of centres. Two
  // circles of radius 5 with centres 6 apart give d = 3 and h = 4.
  const double d = (c * c + r1.radius * r1.radius - r2.radius * r2.radius) / (2 * c);
  const DVec2 e = mul(v, 1 / c);
  const DVec2 foot = add(r1.center, mul(e, d));
  const double h = std::sqrt(std::max(r1.radius * r1.radius - d * d, 0.0));
  return {add(foot, mul(left(e), h)), sub(foot, mul(left(e), h))};
}

// Finds where the fillet circle around c touches the curve. On a circle this can be the side away
// from c, when the fillet wraps around it: with a circle of radius 2, r = 5 and c 3 from its
// centre, the near side is 1 from c and the far side 5, so the far side is taken.
DVec2 frame_foot(const CurveFrame& f, DVec2 c, double r) {
  if (const auto* l = std::get_if<curve_frame::Line>(&f))
    return add(l->origin, mul(l->direction, dot(sub(c, l->origin), l->direction)));
  const auto& k = std::get<curve_frame::Round>(f);
  const DVec2 d = sub(c, k.center);
  // At the very centre there is no direction to follow, so the x axis stands in.
  const DVec2 w = dot(d, d) < 1e-18 ? DVec2{1, 0} : unit(d);
  const DVec2 near = add(k.center, mul(w, k.radius)), far = sub(k.center, mul(w, k.radius));
  return std::abs(len(sub(far, c)) - r) < std::abs(len(sub(near, c)) - r) ? far : near;
}

// A fillet centre is r away from both curves, so it lies where an offset of one crosses an offset
// of the other. Each pairing of offsets is tried, and score chooses among the results.
std::vector<Candidate> exact_candidates(const CurveFrame& a, const CurveFrame& b, double r) {
  std::vector<Candidate> out;
  for (const CurveFrame& oa : offset_frames(a, r))
    for (const CurveFrame& ob : offset_frames(b, r))
      for (DVec2 c : offset_crossings(oa, ob)) out.push_back({c, frame_foot(a, c, r), frame_foot(b, c, r)});
  return out;
}

double polyline_length(const join::Polyline& p) {
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < p.points.size(); ++i) total += len(sub(p.points[i + 1], p.points[i]));
  return total;
}

// Estimates the direction by a central difference. The step is in the curve's own parameter, which
// for a polyline is length: 100 points over a length of 10 give a step of 0.05. The result is a
// zero vector if both samples coincide.
DVec2 shape_tangent(const JoinCurve& c, double t) {
  double h = 1e-4;
  if (std::holds_alternative<join::Ellipse>(c)) h = 1e-6;
  if (const auto* p = std::get_if<join::Polyline>(&c))
    h = polyline_length(*p) / (2.0 * static_cast<double>(std::max<std::size_t>(p->points.size(), 2)));
  return unit(sub(join_curve_point(c, t + h), join_curve_point(c, t - h)));
}

// NaN gets a class of its own, so entering or leaving a stretch without a valid value also counts
// as a change. The checks after the bisection reject a NaN result.
int sign_class(double v) {
  if (std::isnan(v)) return 2;
  return v >= 0 ? 1 : -1;
}

// Walks along the first curve with a trial centre held r to one side of it and looks for places
// where that centre is also r from the second curve. A sign change between samples is narrowed by
// bisection and then verified.
std::vector<Candidate> sampled_candidates(const JoinCurve& a, const JoinCurve& b, DVec2 pick1, DVec2 pick2, double r) {
  double start = 0.0, end = kTwoPi;
  // A line has no end to the search, so a window around the first pick is used. Picks 20 apart
  // with r = 5 give 251 to each side. Other curves that are not polylines use one full turn.
  if (const auto* l = std::get_if<join::Line>(&a)) {
    const double t0 = dot(sub(pick1, l->origin), l->direction);
    const double c = (len(sub(pick1, pick2)) + r) * 10 + 1;
    start = t0 - c;
    end = t0 + c;
  } else if (const auto* p = std::get_if<join::Polyline>(&a)) {
    start = 0.0;
    end = polyline_length(*p);
  }
  const auto* second_poly = std::get_if<join::Polyline>(&b);
  const double second_length = second_poly ? polyline_length(*second_poly) : 0.0;
  std::vector<Candidate> out;
  // The fillet may lie on either side of each curve, which makes four searches.
  for (double side1 : {1.0, -1.0})
    for (double side2 : {1.0, -1.0}) {
      struct Eval {
        DVec2 q, f;
        double w, g;
      };
      // g is the signed distance from the trial centre q to the second curve, less r. It is zero
      // when q is r away on the side chosen by side2, and negative throughout on the other side.
      auto eval = [&](double s) {
        const DVec2 q = add(join_curve_point(a, s), mul(left(shape_tangent(a, s)), side1 * r));
        const JoinClosest foot = closest_on_join_curve(b, q.x, q.y);
        const DVec2 d = sub(q, foot.point);
        const double sigma = side2 * dot(left(shape_tangent(b, foot.t)), d) >= 0 ? 1.0 : -1.0;
        return Eval{q, foot.point, foot.t, sigma * len(d) - r};
      };
      double prev_s = start;
      int prev = sign_class(eval(start).g);
      // On a full turn this is one sample each quarter of a degree.
      for (int k = 1; k <= 1440; ++k) {
        const double s = start + k * (end - start) / 1440;
        const int here = sign_class(eval(s).g);
        if (here != prev) {
          double lo = prev_s, hi = s;
          int lo_sign = prev;
          // Eighty halvings bring the interval down to the resolution of a double. lo always
          // carries the class lo_sign, so the change stays between lo and hi.
          for (int i = 0; i < 80; ++i) {
            const double mid = (lo + hi) / 2;
            const int ms = sign_class(eval(mid).g);
            if (ms != lo_sign) {
              hi = mid;
            } else {
              lo = mid;
              lo_sign = ms;
            }
          }
          const double star = (lo + hi) / 2;
          const Eval e = eval(star);
          // The sign can also flip where the nearest point jumps from one part of the curve to
          // another. There the distance is not r, and the candidate is dropped.
          bool ok = std::abs(len(sub(e.q, e.f)) - r) <= std::max(r, 1.0) * 1e-6;
          if (ok) {
            // On a polyline the nearest point may be an end, where there is no tangency, so the
            // foot must lie strictly inside. On other curves the tangent has to be square to the
            // line from the foot to the centre.
            if (second_poly)
              ok = 1e-9 < e.w && e.w < second_length - 1e-9;
            else
              ok = std::abs(dot(shape_tangent(b, e.w), unit(sub(e.q, e.f)))) < 0.001;
          }
          // q was offset from the first curve at `star`, so that point is its tangent point; the
          // second comes from the closest-point search.
          if (ok) out.push_back({e.q, join_curve_point(a, star), e.f});
        }
        prev = here;
        prev_s = s;
      }
    }
  return out;
}

// Lower is better. Distances are divided by the spread of the picks or by r, whichever is larger,
// so the result does not depend on the sketch's scale: picks 10 apart with r = 5 and feet 1 and 2
// away add 0.3. The angle term is at most 0.1 and mainly separates candidates that are otherwise
// close.
double score(const Sketch& s, const FilletCurve& a, const FilletCurve& b, const Candidate& k, DVec2 p1, DVec2 p2,
             double r) {
  const double g = std::max({len(sub(p1, p2)), r, 1e-9});
  const DVec2 qm = mul(add(p1, p2), 0.5);
  const DVec2 u1 = sub(k.f1, k.c), u2 = sub(k.f2, k.c);
  const double phi = std::atan2(cross(u1, u2), dot(u1, u2));
  // The middle of the shorter arc between the feet, compared with the midpoint of the picks. If
  // the feet are exactly opposite, the sum is zero and the centre is used.
  const DVec2 mid = add(k.c, mul(unit(add(unit(u1), unit(u2))), r));
  return 0.1 * std::abs(phi) / kPi + fillet::off_curve_penalty(s, a, k.f1) + fillet::off_curve_penalty(s, b, k.f2) +
         (len(sub(k.f1, p1)) + len(sub(k.f2, p2))) / g + 0.5 * len(sub(mid, qm)) / g;
}

// Attaches one end of the new arc to its curve. A line may have its end moved to the foot; the
// other curves keep their shape and get a new point held on them, with tangency required there.
// The arc must already be in the sketch, since the constraints refer to it.
void tie_side(Sketch& s, const FilletCurve& op, DVec2 foot, ArcId arc, ArcEnd end) {
  using namespace kind;
  auto fresh = [&] { return add_point(s, foot.x, foot.y); };
  const Round round = round_ref::Arc{arc};
  switch (op.kind) {
    case FilletKind::Line: {
      const LineId l{op.index};
      const Line line = s.lines[op.index];
      // The end nearer to the foot is the one to move; on a tie it is the first.
      const bool take_a = len(sub(pos(s, line.a), foot)) <= len(sub(pos(s, line.b), foot));
      const PointId e = take_a ? line.a : line.b;
      PointId p = e;
      // Moving an end point that is in use elsewhere would drag other geometry along. The line
      // then keeps its length and the arc ends at a new point on it.
      if (point_is_used(s, e, l)) {
        p = fresh();
        s.constraints.push_back(PointOnLine{p, l});
      } else {
        s.points[e.index].pos = foot;
      }
      s.constraints.push_back(ArcEndpoint{p, arc, end});
      s.constraints.push_back(ArcTangent{arc, end, l});
      return;
    }
    case FilletKind::Circle: {
      const PointId p = fresh();
      s.constraints.push_back(ArcEndpoint{p, arc, end});
      s.constraints.push_back(PointOnCircle{p, CircleId{op.index}});
      s.constraints.push_back(TangentAt{p, round, round_ref::Circle{CircleId{op.index}}});
      return;
    }
    case FilletKind::Arc: {
      const PointId p = fresh();
      s.constraints.push_back(ArcEndpoint{p, arc, end});
      s.constraints.push_back(PointOnArc{p, ArcId{op.index}});
      s.constraints.push_back(TangentAt{p, round, round_ref::Arc{ArcId{op.index}}});
      return;
    }
    case FilletKind::Ellipse: {
      const PointId p = fresh();
      s.constraints.push_back(ArcEndpoint{p, arc, end});
      s.constraints.push_back(PointOnEllipse{p, EllipseId{op.index}});
      s.constraints.push_back(TangentEllipseAt{p, round, EllipseId{op.index}});
      return;
    }
    case FilletKind::Spline: {
      const PointId p = fresh();
      s.constraints.push_back(ArcEndpoint{p, arc, end});
      s.constraints.push_back(PointOnSpline{p, SplineId{op.index}});
      s.constraints.push_back(TangentSplineAt{p, round, SplineId{op.index}});
      return;
    }
  }
}

}  // namespace

namespace fillet {

// No frame for an ellipse or a spline, which makes fillet_curves fall back to sampling. A line of
// zero length has no direction and gives none either.
std::optional<CurveFrame> curve_frame(const Sketch& s, const FilletCurve& c) {
  if (!valid(s, c)) return std::nullopt;
  switch (c.kind) {
    case FilletKind::Line: {
      const DVec2 a = pos(s, s.lines[c.index].a), b = pos(s, s.lines[c.index].b);
      const double l = len(sub(b, a));
      if (!(l > 0)) return std::nullopt;
      return curve_frame::Line{a, mul(sub(b, a), 1 / l)};
    }
    case FilletKind::Circle: return curve_frame::Round{s.circles[c.index].radius, pos(s, s.circles[c.index].center)};
    case FilletKind::Arc: return curve_frame::Round{s.arcs[c.index].radius, pos(s, s.arcs[c.index].center)};
    default: return std::nullopt;
  }
}

std::optional<JoinCurve> curve_shape(const Sketch& s, const FilletCurve& c) {
  if (!valid(s, c)) return std::nullopt;
  return join_curve(s, path_of(c));
}

// A foot beyond the end of a line costs 0.2, against 1.0 for one off an arc or a partial ellipse;
// tie_side can still carry a free line end out to the foot. Full circles and splines cost nothing
// here.
double off_curve_penalty(const Sketch& s, const FilletCurve& c, DVec2 p) {
  if (!valid(s, c)) return 0.0;
  switch (c.kind) {
    case FilletKind::Line: {
      const DVec2 a = pos(s, s.lines[c.index].a), b = pos(s, s.lines[c.index].b), d = sub(b, a);
      // The floor avoids dividing by zero on a line whose ends coincide.
      const double u = dot(sub(p, a), d) / std::max(dot(d, d), 1e-300);
      return u < -1e-6 || u > 1.000001 ? 0.2 : 0.0;
    }
    case FilletKind::Arc: {
      const Arc& a = s.arcs[c.index];
      const DVec2 m = pos(s, a.center);
      // Both angles are measured forward from the arc's start: on an arc from 0 to 90 degrees a
      // foot at 120 is penalised and one at 60 is not.
      return turn(std::atan2(p.y - m.y, p.x - m.x) - a.start) > turn(a.end - a.start) + 1e-9 ? 1.0 : 0.0;
    }
    case FilletKind::Ellipse: {
      const auto range = ellipse_arc_range(s, EllipseId{c.index});
      if (!range) return 0.0;
      const double theta = ellipse_param(s, EllipseId{c.index}, p.x, p.y);
      // The parameter is first shifted to lie at or after the start of the range, so that a range
      // running past a full turn compares correctly. An ellipse without a range is complete.
      return range->first + turn(theta - range->first) > range->second + 1e-6 ? 1.0 : 0.0;
    }
    default: return 0.0;
  }
}

}  // namespace fillet

std::expected<ArcId, FilletCurvesError> fillet_curves(Sketch& s, const FilletCurve& first, const FilletCurve& second,
                                                      DVec2 pick1, DVec2 pick2, double r) {
  using fillet::curve_frame;
  using fillet::curve_shape;
  // The negated test refuses a NaN radius as well as zero and negative ones.
  if (!(r > 0) || first == second || !valid(s, first) || !valid(s, second))
    return std::unexpected(FilletCurvesError::InvalidInput);
  std::vector<Candidate> candidates;
  const auto fa = curve_frame(s, first), fb = curve_frame(s, second);
  if (fa && fb) {
    candidates = exact_candidates(*fa, *fb, r);
  } else {
    const auto sa = curve_shape(s, first), sb = curve_shape(s, second);
    if (!sa || !sb) return std::unexpected(FilletCurvesError::InvalidInput);
    candidates = sampled_candidates(*sa, *sb, pick1, pick2, r);
  }
  const Candidate* best = nullptr;
  double best_score = 0.0;
  for (const Candidate& k : candidates) {
    // Feet at the same place would give an arc of no length.
    if (len(sub(k.f1, k.f2)) <= 1e-9) continue;
    const double sc = score(s, first, second, k, pick1, pick2, r);
    // A tie keeps the earlier candidate, so the result is repeatable. strong_order still gives a
    // definite order if a score is NaN.
    if (!best || std::strong_order(sc, best_score) < 0) {
      best = &k;
      best_score = sc;
    }
  }
  if (!best) return std::unexpected(FilletCurvesError::NoSolution);
  const Candidate k = *best;
  const double a1 = std::atan2(k.f1.y - k.c.y, k.f1.x - k.c.x), a2 = std::atan2(k.f2.y - k.c.y, k.f2.x - k.c.x);
  const double sweep = turn(a2 - a1);
  double start = a1, end = a1 + sweep;
  bool first_starts = true;
  // The fillet takes the shorter way round. Feet at 0 and 270 degrees sweep 270, so the arc runs
  // from 270 to 360 and starts at the second foot.
  if (sweep > kPi) {
    start = a2;
    end = a2 + turn(a1 - a2);
    first_starts = false;
  }
  const PointId centre = add_point(s, k.c.x, k.c.y);
  s.arcs.push_back(Arc{centre, r, start, end, false});
  const ArcId arc{s.arcs.size() - 1};
  // The ends must follow the choice above, or each curve would be tied to the opposite end of the
  // arc.
  if (first_starts) {
    tie_side(s, first, k.f1, arc, ArcEnd::Start);
    tie_side(s, second, k.f2, arc, ArcEnd::End);
  } else {
    tie_side(s, second, k.f2, arc, ArcEnd::Start);
    tie_side(s, first, k.f1, arc, ArcEnd::End);
  }
  s.constraints.push_back(kind::ArcRadius{arc, r});
  return arc;
}

}  // namespace vx::sketch
