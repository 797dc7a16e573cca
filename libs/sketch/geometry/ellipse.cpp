/*
 * Reduces a sketch ellipse to a frame of centre, axes and semi-axes, and works out points, angles,
 * sides and arcs from that frame. The overloads that take a sketch build the frame on each call,
 * so loops over many points do better to hold one. The arc range also drives the split into conic
 * segments.
 */
#include "sketch/geometry/ellipse.hpp"

#include <algorithm>
#include <cmath>

namespace vx::sketch {
namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kTwoPi = 6.283185307179586;

double reduce_turn(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r;
}

}  // namespace

EllipseFrame ellipse_frame(const Sketch& s, EllipseId ellipse) {
  const Ellipse& e = s.ellipses[ellipse.index];
  EllipseFrame f;
  f.c = s.points[e.center.index].pos;
  const DVec2 m = s.points[e.major.index].pos;
  const DVec2 h{m.x - f.c.x, m.y - f.c.y};
  // A major point on the centre leaves a at the floor and u and v at zero, so the divisions stay
  // finite and each angle maps to the centre.
  f.a = std::max(std::hypot(h.x, h.y), kEps);
  f.u = {h.x / f.a, h.y / f.a};
  f.v = {-f.u.y, f.u.x};
  f.b = std::max(std::abs(e.minor), kEps);
  return f;
}

DVec2 ellipse_point(const EllipseFrame& f, double theta) {
  const double ca = f.a * std::cos(theta), sb = f.b * std::sin(theta);
  return {f.c.x + ca * f.u.x + sb * f.v.x, f.c.y + ca * f.u.y + sb * f.v.y};
}

double ellipse_param(const EllipseFrame& f, double x, double y) {
  const DVec2 g{x - f.c.x, y - f.c.y};
  // Dividing by the semi-axes gives the eccentric angle, not the polar one: with a = 2 and b = 1
  // the offset (1.414, 0.707) gives pi/4.
  return std::atan2((g.x * f.v.x + g.y * f.v.y) / f.b, (g.x * f.u.x + g.y * f.u.y) / f.a);
}

double ellipse_implicit(const EllipseFrame& f, double x, double y) {
  const DVec2 g{x - f.c.x, y - f.c.y};
  // Negative inside, zero on the ellipse, positive outside; -1 at the centre.
  return std::hypot((g.x * f.u.x + g.y * f.u.y) / f.a, (g.x * f.v.x + g.y * f.v.y) / f.b) - 1.0;
}

DVec2 ellipse_point(const Sketch& s, EllipseId e, double theta) { return ellipse_point(ellipse_frame(s, e), theta); }
double ellipse_param(const Sketch& s, EllipseId e, double x, double y) {
  return ellipse_param(ellipse_frame(s, e), x, y);
}
double ellipse_implicit(const Sketch& s, EllipseId e, double x, double y) {
  return ellipse_implicit(ellipse_frame(s, e), x, y);
}

std::optional<std::pair<double, double>> ellipse_arc_range(const Sketch& s, EllipseId ellipse) {
  const Ellipse& e = s.ellipses[ellipse.index];
  if (!e.ends) return std::nullopt;
  const EllipseFrame f = ellipse_frame(s, ellipse);
  const DVec2 p = s.points[e.ends->first.index].pos, q = s.points[e.ends->second.index].pos;
  const double start = ellipse_param(f, p.x, p.y);
  double span = reduce_turn(ellipse_param(f, q.x, q.y) - start);
  // Ends at the same angle mean a whole turn, not an empty arc.
  if (span < 1e-9) span = kTwoPi;
  return std::pair{start, start + span};
}

bool angle_in_range(double theta, double start, double end) {
  return start + reduce_turn(theta - start) <= end + 1e-9;
}

std::optional<std::vector<ConicSegment>> ellipse_arc_segments(const Sketch& s, EllipseId ellipse) {
  const auto range = ellipse_arc_range(s, ellipse);
  if (!range) return std::nullopt;
  const EllipseFrame f = ellipse_frame(s, ellipse);
  const double span = range->second - range->first;
  // A span of 3.5 gives ceil(2.23) = 3 pieces of 1.167 each.
  const std::size_t n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(span / 1.5707963267948966)), 1);
  const double step = span / static_cast<double>(n);
  std::vector<ConicSegment> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a0 = range->first + static_cast<double>(i) * step;
    const double a1 = range->first + static_cast<double>(i + 1) * step;
    // The middle control point is where the end tangents meet, 1/k times as far from the centre as
    // the arc's middle; pieces of at most a quarter turn keep k near 0.707 or above.
    const double m = (a0 + a1) / 2, k = std::cos((a1 - a0) / 2);
    const double ca = f.a * std::cos(m) / k, sb = f.b * std::sin(m) / k;
    out.push_back({ellipse_point(f, a0), {f.c.x + ca * f.u.x + sb * f.v.x, f.c.y + ca * f.u.y + sb * f.v.y},
                   ellipse_point(f, a1), k});
  }
  return out;
}

}  // namespace vx::sketch
