/*
 * Turns the curves of a 3D sketch into space curves, samples these into polylines and joins them
 * end to end into a path. A curve is built from point indices and solved positions, and a helix
 * leaves that step as a spline through its samples. Sampling works on the built curves, with fixed
 * step counts for lengths and paths or a view tolerance for display. Chaining orders and flips the
 * chosen curves, and the joined polyline relies on that order. The functions share no mutable
 * state, and degenerate input comes back as an empty optional, a failure or a reduced polyline.
 */
#include "features/space_curves.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "kernel/traits/spline_fit.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;
namespace space = kernel::traits::space;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

Point3 p3(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }

// The text is picked at run time, so fmt cannot check it while compiling: both languages must keep
// one placeholder that accepts an unsigned number.
std::string numbered(std::string_view fr, std::string_view en, std::size_t n) {
  return fmt::format(fmt::runtime(model(fr, en)), n);
}

// Line and helix both fall in the two-point default. A spline has no fixed count and is tested
// separately by the caller.
std::size_t wanted_points(doc::Curve3dKind kind) {
  switch (kind) {
    case doc::Curve3dKind::Arc:
    case doc::Curve3dKind::Circle:
      return 3;
    default:
      return 2;
  }
}

// The fitted cubic of a spline's points, closed when more than three points end where they began.
kernel::traits::SplineFit3 fit_points(std::vector<Point3> points) {
  // The repeated last point is dropped because the closed flag already joins the end to the start.
  // P, Q, R, P becomes a closed fit of three points, while P, Q, P stays open. The copy taken by
  // value leaves the caller's points whole.
  bool closed = false;
  if (points.size() > 3) {
    const Point3 d = points.front() - points.back();
    if (std::abs(d.x) + std::abs(d.y) + std::abs(d.z) < 1e-9) {
      closed = true;
      points.pop_back();
    }
  }
  return kernel::traits::fit_spline_3d(points, closed, {});
}

// Polar form of an arc: the point at angle t is centre + (u cos t + v sin t) * radius, with t
// running from 0 at the start point to sweep at the end point.
struct ArcFrame {
  Point3 centre, u, v;
  double radius = 0, sweep = 0;
};

std::optional<ArcFrame> arc_frame(const space::Arc& arc) {
  const auto circle = circle_through_points(arc.start, arc.mid, arc.end);
  if (!circle) return std::nullopt;
  ArcFrame f;
  f.centre = circle->centre;
  f.radius = circle->radius;
  f.u = normalize_or_zero(arc.start - circle->centre);
  // The circle's axis follows the turn start, mid, end, so a growing angle from u towards v passes
  // through mid before it reaches the end.
  f.v = cross(circle->axis, f.u);
  const Point3 e = arc.end - circle->centre;
  // atan2 gives at most half a turn either way, so negative angles gain a full turn. On the unit
  // circle, start (1,0), mid (-1,0) and end (0,-1) give -90 degrees, which becomes a sweep of 270.
  // The result stays above zero, so the divisions of the sweep never collapse.
  double sweep = std::fmod(std::atan2(dot(e, f.v), dot(e, f.u)), kTwoPi);
  if (sweep < 0) sweep += kTwoPi;
  if (sweep < 1e-12) sweep = kTwoPi;
  f.sweep = sweep;
  return f;
}

Point3 circle_start(const space::Circle& circle) {
  return kernel::traits::path_curve_start(PathCurve3d{circle}).value_or(circle.centre);
}

std::pair<Point3, Point3> ends_of(const PathCurve3d& curve) {
  struct Ends {
    std::pair<Point3, Point3> operator()(const space::Line& l) const { return {l.start, l.end}; }
    std::pair<Point3, Point3> operator()(const space::Arc& a) const { return {a.start, a.end}; }
    std::pair<Point3, Point3> operator()(const space::Spline& s) const {
      if (s.points.empty()) return {};
      return {s.points.front(), s.points.back()};
    }
    // A circle starts and ends at one point, so it adds two to the degree of a single node when
    // chained. It can stand alone as a path, but a further curve touching that point makes a
    // branch.
    std::pair<Point3, Point3> operator()(const space::Circle& c) const {
      const Point3 s = circle_start(c);
      return {s, s};
    }
  };
  return std::visit(Ends{}, curve);
}

PathCurve3d reversed(PathCurve3d curve) {
  struct Reverse {
    PathCurve3d operator()(space::Line l) const { return space::Line{l.end, l.start}; }
    PathCurve3d operator()(space::Arc a) const { return space::Arc{a.end, a.mid, a.start}; }
    PathCurve3d operator()(space::Spline s) const {
      std::reverse(s.points.begin(), s.points.end());
      return s;
    }
    // Flipping the axis reverses the sense of travel, since the sampling derives its second
    // direction from axis and start direction.
    PathCurve3d operator()(space::Circle c) const {
      c.axis = -c.axis;
      return c;
    }
  };
  return std::visit(Reverse{}, std::move(curve));
}

}  // namespace

// Circumcentre from two edge vectors and their normal. The axis is oriented so that a, b, c run
// counterclockwise around it, which the arc sweep depends on. For (1,0,0), (0,1,0), (-1,0,0) the
// normal is (0,0,2), the offset (-1,0,0), the centre the origin and the radius 1.
std::optional<space::Circle> circle_through_points(Point3 a, Point3 b, Point3 c) {
  const Point3 ab = b - a, ac = c - a;
  const Point3 n = cross(ab, ac);
  const double n2 = dot(n, n);
  // Written as a negated comparison so that NaN coordinates are rejected along with collinear or
  // coincident points.
  if (!(n2 >= 1e-18)) return std::nullopt;
  const Point3 offset = (cross(n, ab) * dot(ac, ac) + cross(ac, n) * dot(ab, ab)) * (1.0 / (2.0 * n2));
  const Point3 centre = a + offset;
  return space::Circle{centre, n * (1.0 / std::sqrt(n2)), length(offset)};
}

// Two ways to place a helix: along a line of the sketch, which sets axis, base and pitch, or
// around the stored axis through the first point. In both, the second point gives the radius and
// the starting angle.
std::optional<HelixFrame> helix_frame(std::span<const Point3> positions, std::span<const doc::Curve3d> curves,
                                      std::size_t curve) {
  if (curve >= curves.size() || curves[curve].points.size() < 2) return std::nullopt;
  const doc::Curve3d& c = curves[curve];
  if (c.points[0] >= positions.size() || c.points[1] >= positions.size()) return std::nullopt;
  const Point3 A = positions[c.points[0]], B = positions[c.points[1]];
  const doc::Helix3d h = c.helix.value_or(doc::Helix3d{{0, 0, 1}, 5.0, 4.0, 0.0, false, std::nullopt, false});
  HelixFrame f;
  f.turns = h.turns;
  f.taper = h.taper;
  f.clockwise = h.clockwise;
  // An index that is out of range or names something other than a two-point line falls through to
  // the stored axis. Once a line is accepted, missing positions or a length below 1e-9 give none
  // instead.
  if (h.along && *h.along < curves.size() && curves[*h.along].kind == doc::Curve3dKind::Line &&
      curves[*h.along].points.size() == 2) {
    const auto& line = curves[*h.along].points;
    if (line[0] >= positions.size() || line[1] >= positions.size()) return std::nullopt;
    Point3 l0 = positions[line[0]], l1 = positions[line[1]];
    if (h.reversed) std::swap(l0, l1);
    const Point3 d = l1 - l0;
    if (length(d) < 1e-9) return std::nullopt;
    const Point3 axis = d * (1.0 / length(d));
    f.axis = axis;
    f.base = l0;
    // The second point is slid along the axis into the plane of the line's first end, so the helix
    // starts level with it. The pitch then spreads the turns over the whole line: length 20 with 4
    // turns gives 5.
    f.start = B - axis * dot(B - l0, axis);
    f.pitch = length(d) / std::max(h.turns, 1e-9);
    return f;
  }
  const Point3 axis = normalize_or_zero(p3(h.axis));
  f.axis = p3(h.axis);
  // Foot of the second point on the axis through the first, so the helix begins exactly at the
  // second point. A zero axis is not caught here but by the sampling, which returns none.
  f.base = A + axis * dot(B - A, axis);
  f.start = B;
  f.pitch = h.pitch;
  return f;
}

std::optional<std::vector<Point3>> sample_helix(const HelixFrame& frame) {
  const double alen = length(frame.axis);
  if (!(alen > 0)) return std::nullopt;
  const Point3 a = frame.axis * (1.0 / alen);
  const Point3 v = frame.start - frame.base;
  // Splits the start into a height along the axis and a radial part. Moving the base up by that
  // height makes the first sample equal the start even when the frame's base is not level with it.
  const double h0 = dot(v, a);
  const Point3 radial = v - a * h0;
  const double r0 = length(radial);
  if (r0 < 1e-9 || frame.turns <= 1e-9 || std::abs(frame.pitch) < 1e-9) return std::nullopt;
  const Point3 u = radial * (1.0 / r0);
  const Point3 w = cross(a, u);
  const Point3 base = frame.base + a * h0;
  // At least 24 steps per turn and never fewer than 8 in all: 4 turns give 96 steps and 97 points.
  const auto n = static_cast<std::uint64_t>(std::max(std::ceil(24.0 * frame.turns), 8.0));
  const double s = frame.clockwise ? -1.0 : 1.0;
  const double k = std::tan(frame.taper * std::numbers::pi / 180.0);
  std::vector<Point3> points;
  points.reserve(n + 1);
  for (std::uint64_t i = 0; i <= n; ++i) {
    const double tau = static_cast<double>(i) * frame.turns / static_cast<double>(n);
    const double theta = s * kTwoPi * tau;
    const double z = tau * frame.pitch;
    // The taper angle widens or narrows the radius with height: radius 5 at 45 degrees is 15 at
    // height 10. A narrowing helix stops at radius zero, as a negative one would reappear on the
    // opposite side of the axis.
    const double rho = std::max(k * z + r0, 0.0);
    points.push_back(base + a * z + (u * std::cos(theta) + w * std::sin(theta)) * rho);
  }
  return points;
}

std::optional<std::vector<Point3>> helix_polyline(std::span<const Point3> positions,
                                                  std::span<const doc::Curve3d> curves, std::size_t curve) {
  const auto frame = helix_frame(positions, curves, curve);
  if (!frame) return std::nullopt;
  return sample_helix(*frame);
}

// Checks the point count before the indices, and both before any geometry, so the cases below can
// index p freely. Messages number curves from 1 but show a point's index as stored. Three
// collinear points fail for a circle, yet are accepted for an arc, which is later drawn through
// its three points.
Outcome<PathCurve3d> build_curve3d(const doc::Sketch3dFeature& sketch, std::span<const Point3> positions,
                                   std::size_t curve) {
  const auto incomplete = [&] {
    return failure(numbered("esquisse 3D : courbe {} incomplete", "3D sketch: curve {} is incomplete", curve + 1));
  };
  if (curve >= sketch.curves.size()) return incomplete();
  const doc::Curve3d& c = sketch.curves[curve];
  const bool fits = c.kind == doc::Curve3dKind::Spline ? c.points.size() >= 2
                                                       : c.points.size() == wanted_points(c.kind);
  if (!fits) return incomplete();
  std::vector<Point3> p;
  p.reserve(c.points.size());
  for (const doc::Index index : c.points) {
    if (index >= positions.size())
      return failure(numbered("esquisse 3D : point {} introuvable", "3D sketch: point {} not found", index));
    p.push_back(positions[index]);
  }
  switch (c.kind) {
    case doc::Curve3dKind::Line:
      return PathCurve3d{space::Line{p[0], p[1]}};
    case doc::Curve3dKind::Arc:
      return PathCurve3d{space::Arc{p[0], p[1], p[2]}};
    case doc::Curve3dKind::Spline:
      return PathCurve3d{space::Spline{std::move(p)}};
    case doc::Curve3dKind::Circle: {
      const auto circle = circle_through_points(p[0], p[1], p[2]);
      if (!circle)
        return failure(numbered("esquisse 3D : cercle {} degenere", "3D sketch: circle {} is degenerate", curve + 1));
      return PathCurve3d{*circle};
    }
    case doc::Curve3dKind::Helix: {
      auto points = helix_polyline(positions, sketch.curves, curve);
      if (!points)
        return failure(numbered("esquisse 3D : helice {} degeneree", "3D sketch: helix {} is degenerate", curve + 1));
      return PathCurve3d{space::Spline{std::move(*points)}};
    }
  }
  return incomplete();
}

// Fixed-density sampling, ends included: 2 points for a line, 33 for an arc and 65 for a circle,
// whose last point closes onto the first.
std::vector<Point3> sample_curve3d(const PathCurve3d& curve) {
  struct Sample {
    std::vector<Point3> operator()(const space::Line& l) const { return {l.start, l.end}; }
    std::vector<Point3> operator()(const space::Arc& a) const {
      const auto f = arc_frame(a);
      if (!f) return {a.start, a.mid, a.end};
      std::vector<Point3> out;
      out.reserve(33);
      for (int i = 0; i <= 32; ++i) {
        const double t = i * f->sweep / 32.0;
        out.push_back(f->centre + (f->u * std::cos(t) + f->v * std::sin(t)) * f->radius);
      }
      return out;
    }
    std::vector<Point3> operator()(const space::Circle& c) const {
      const Point3 u = normalize_or_zero(circle_start(c) - c.centre);
      const Point3 v = cross(normalize_or_zero(c.axis), u);
      std::vector<Point3> out;
      out.reserve(65);
      for (int i = 0; i <= 64; ++i) {
        const double t = i * kTwoPi / 64.0;
        out.push_back(c.centre + (u * std::cos(t) + v * std::sin(t)) * c.radius);
      }
      return out;
    }
    std::vector<Point3> operator()(const space::Spline& s) const {
      if (s.points.empty()) return {};
      const kernel::traits::SplineFit3 fit = fit_points(s.points);
      std::vector<Point3> out;
      const auto& k = fit.knots;
      if (k.size() >= 8) {
        // A cubic's usable range runs from the fourth knot to the fourth from the end. Repeated
        // knots make empty spans, which are skipped. Each remaining span gives 12 samples without
        // its end, and the last given point closes the list: 8 knots with one span give 13 points.
        const double domain_end = k[k.size() - 4];
        for (std::size_t j = 3; j + 4 < k.size(); ++j) {
          if (!(k[j + 1] > k[j])) continue;
          for (int c = 0; c < 12; ++c) {
            const double t = k[j] + c * (k[j + 1] - k[j]) / 12.0;
            out.push_back(kernel::traits::bspline3d_point(fit.control_points, k, domain_end, s.points.back(), t));
          }
        }
      }
      out.push_back(s.points.back());
      return out;
    }
  };
  return std::visit(Sample{}, curve);
}

std::vector<Point3> sketch3d_curve_geometry(const PathCurve3d& curve, const kernel::traits::ViewTolerance3d& view) {
  if (const auto* l = std::get_if<space::Line>(&curve)) return {l->start, l->end};
  if (const auto* a = std::get_if<space::Arc>(&curve)) {
    const Point3 c = cross(a->mid - a->start, a->end - a->start);
    const auto f = dot(c, c) < 1e-18 ? std::nullopt : arc_frame(*a);
    if (!f) return {a->start, a->mid, a->end};
    // Starting divisions in proportion to the sweep, 16 for a full turn and 8 for a half, before
    // the refinement to the view tolerance.
    const auto n = static_cast<std::uint64_t>(std::max(std::ceil(f->sweep / kTwoPi * 16.0), 2.0));
    return kernel::traits::sample_curve3d_fine(
        [f](double t) { return kernel::traits::circle3d_point(f->centre, f->u, f->v, f->radius, t); }, 0.0,
        f->sweep, n, view);
  }
  if (const auto* c = std::get_if<space::Circle>(&curve)) {
    const Point3 u = normalize_or_zero(circle_start(*c) - c->centre);
    const Point3 v = cross(normalize_or_zero(c->axis), u);
    const Point3 centre = c->centre;
    const double r = c->radius;
    return kernel::traits::sample_curve3d_fine(
        [=](double t) { return kernel::traits::circle3d_point(centre, u, v, r, t); }, 0.0, kTwoPi, 16, view);
  }
  const auto& s = std::get<space::Spline>(curve);
  if (s.points.empty()) return {};
  const kernel::traits::SplineFit3 fit = fit_points(s.points);
  const auto& k = fit.knots;
  if (k.size() < 8) return {s.points.back()};
  std::uint64_t increases = 0;
  for (std::size_t i = 1; i < k.size(); ++i) {
    if (k[i] > k[i - 1]) ++increases;
  }
  const double t0 = k[3], t1 = k[k.size() - 4];
  const Point3 end = s.points.back();
  return kernel::traits::sample_curve3d_fine(
      [&fit, t1, end](double t) { return kernel::traits::bspline3d_point(fit.control_points, fit.knots, t1, end, t); },
      t0, t1, increases ? 2 * increases : 2, view);
}

// Expects curves already ordered and oriented, as chaining leaves them. The joint shared by two
// curves is kept once; a wider gap is bridged by a straight segment.
std::vector<Point3> path_polyline_3d(std::span<const PathCurve3d> path) {
  std::vector<Point3> points;
  for (const PathCurve3d& curve : path) {
    const std::vector<Point3> samples = sample_curve3d(curve);
    auto from = samples.begin();
    if (!points.empty() && !samples.empty() && distance(points.back(), samples.front()) <= 1e-6) ++from;
    points.insert(points.end(), from, samples.end());
  }
  return points;
}

CurveMeasure curve3d_length(const PathCurve3d& curve) {
  CurveMeasure m;
  m.polyline = sample_curve3d(curve);
  // The length is a sum of chords, so curved shapes measure slightly short: a unit circle gives
  // about 6.2807 instead of 6.2832.
  for (std::size_t i = 1; i < m.polyline.size(); ++i) m.length += distance(m.polyline[i - 1], m.polyline[i]);
  if (!m.polyline.empty()) m.middle = m.polyline[m.polyline.size() / 2];
  if (const auto* c = std::get_if<space::Circle>(&curve)) {
    m.circle = *c;
  } else if (const auto* a = std::get_if<space::Arc>(&curve)) {
    m.circle = circle_through_points(a->start, a->mid, a->end);
  }
  return m;
}

// Treats curve ends as nodes of a graph and walks it from one end. Ends closer than 1e-6 share a
// node, numbered by first appearance. The curves are consumed: each is moved into the path,
// reversed when it is met at its far end.
Outcome<std::vector<PathCurve3d>> chain_path_curves(std::vector<PathCurve3d> curves) {
  if (curves.empty()) return failure(std::string(model("trajectoire vide", "empty path")));
  const auto broken = [] {
    return failure(std::string(model("trajectoire ramifiee ou discontinue", "branching or disconnected path")));
  };
  std::vector<Point3> nodes;
  const auto node = [&](Point3 p) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (distance(nodes[i], p) < 1e-6) return i;
    }
    nodes.push_back(p);
    return nodes.size() - 1;
  };
  std::vector<std::pair<std::size_t, std::size_t>> ends;
  for (const PathCurve3d& c : curves) {
    const auto [s, e] = ends_of(c);
    const std::size_t a = node(s);
    const std::size_t b = node(e);
    ends.emplace_back(a, b);
  }
  std::vector<std::size_t> degree(nodes.size(), 0);
  for (const auto& [a, b] : ends) {
    ++degree[a];
    ++degree[b];
  }
  if (std::any_of(degree.begin(), degree.end(), [](std::size_t d) { return d >= 3; })) return broken();
  // An open chain must start at a free end or the walk would strand part of it; a closed loop has
  // none and keeps the first curve's start. The lowest-numbered free end wins, so lines B-C then
  // A-B start at C and come out as C-B, B-A, both reversed.
  std::size_t current = ends.front().first;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (degree[i] == 1) {
      current = i;
      break;
    }
  }
  std::vector<bool> taken(curves.size(), false);
  std::vector<PathCurve3d> path;
  for (;;) {
    std::size_t found = curves.size();
    for (std::size_t i = 0; i < curves.size(); ++i) {
      if (!taken[i] && (ends[i].first == current || ends[i].second == current)) {
        found = i;
        break;
      }
    }
    if (found == curves.size()) break;
    taken[found] = true;
    if (ends[found].first == current) {
      path.push_back(std::move(curves[found]));
      current = ends[found].second;
    } else {
      path.push_back(reversed(std::move(curves[found])));
      current = ends[found].first;
    }
  }
  // With branches already refused, a curve left over belongs to a separate piece.
  if (std::find(taken.begin(), taken.end(), false) != taken.end()) return broken();
  return path;
}

Outcome<std::vector<PathCurve3d>> sketch3d_paths(const SolvedSketch3d& sketch, const std::vector<std::string>& names) {
  std::vector<PathCurve3d> chosen;
  for (const NamedCurve3d& c : sketch.curves) {
    // Without names, construction curves are left out; naming one includes it. Curves are gathered
    // in sketch order, not in the order of the names, and a name without a match is ignored. If
    // nothing is chosen, the chaining reports an empty path.
    const bool take = names.empty() ? !c.construction : std::find(names.begin(), names.end(), c.name) != names.end();
    if (take) chosen.push_back(c.geometry);
  }
  return chain_path_curves(std::move(chosen));
}

}  // namespace vx::features
