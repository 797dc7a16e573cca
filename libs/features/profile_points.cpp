/*
 * Samples 2D profile curves into polylines and lifts the joined chains of a sketch into 3D.
 * profile_curve_points picks a sampler by curve kind and leaves out the curve's end, because the
 * next curve of a chain supplies that point as its start. place_chain appends these runs in chain
 * order, asks only the last curve for a closing point, then maps the polyline through the sketch
 * frame. sketch_chain_items repeats this for the chains of a sketch, with one normal shared by
 * them all.
 */
#include "features/profile_points.hpp"

#include <cmath>
#include <numbers>

#include "features/profile_chains.hpp"
#include "tessellate/sketch_fine.hpp"

namespace vx::features {

namespace profile = kernel::traits::profile;

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

std::vector<Point2> profile_curve_points(const ProfileCurve& curve, const FixedTolerance& policy) {
  struct Fine {
    const FixedTolerance& policy;
    std::vector<Point2> operator()(const profile::Line& l) const { return {l.start}; }
    std::vector<Point2> operator()(const profile::Polyline& p) const {
      if (p.points.size() < 2) return {};
      return {p.points.begin(), p.points.end() - 1};
    }
    std::vector<Point2> operator()(const profile::Arc& a) const {
      const Point2 s = a.start, m = a.mid, e = a.end;
      // D is four times the signed area of the triangle s, m, e. For (1,0), (0,1), (-1,0) it is 4
      // and the centre comes out at (0,0).
      const double D = 2.0 * (s.x * (m.y - e.y) + m.x * (e.y - s.y) + e.x * (s.y - m.y));
      // Nearly collinear points have no usable centre, so the arc degrades to its chords through
      // m; the end stays out as for other curves.
      if (std::abs(D) < 1e-12) return {s, m};
      const double s2 = dot(s, s), m2 = dot(m, m), e2 = dot(e, e);
      const Point2 c{(s2 * (m.y - e.y) + m2 * (e.y - s.y) + e2 * (s.y - m.y)) / D,
                     (s2 * (e.x - m.x) + m2 * (s.x - e.x) + e2 * (m.x - s.x)) / D};
      const double r = distance(s, c);
      const double a0 = std::atan2(s.y - c.y, s.x - c.x);
      const auto from_start = [&](Point2 p) {
        double t = std::fmod(std::atan2(p.y - c.y, p.x - c.x) - a0, kTwoPi);
        return t < 0 ? t + kTwoPi : t;
      };
      const double am = from_start(m), ae = from_start(e);
      // The sweep must pass through m. With s at angle 0 and e at pi, m at pi/2 gives a1 = pi,
      // while m at 3pi/2 lies beyond e and gives a1 = -pi, the clockwise way round.
      const double a1 = am <= ae ? a0 + ae : a0 + ae - kTwoPi;
      return drop_last(kernel::traits::sample_arc_fine(c, r, a0, a1, policy));
    }
    std::vector<Point2> operator()(const profile::Circle& c) const {
      return drop_last(kernel::traits::sample_arc_fine(c.centre, c.radius, 0.0, c.clockwise ? -kTwoPi : kTwoPi, policy));
    }
    std::vector<Point2> operator()(const profile::Bezier& b) const {
      return drop_last(kernel::traits::sample_rational_bezier_fine(b.points, b.weights, 0.0, 1.0, 8, policy));
    }
    std::vector<Point2> operator()(const profile::Spline& b) const {
      // Needed before points.back() below, which is undefined on an empty vector.
      if (b.points.empty()) return {};
      if (!b.knots.empty())
        return drop_last(kernel::traits::sample_bspline_fine(b.points, b.knots, b.degree, b.points.back(), policy));
      return drop_last(tessellate::sample_spline_fine(b.points, true, b.degree, b.periodic, {}, policy));
    }
    std::vector<Point2> operator()(const profile::Ellipse& e) const {
      const double a = length(e.major);
      // The floor on the divisor turns a zero major axis into a zero direction instead of a
      // division by zero.
      const Point2 u = e.major * (1.0 / std::max(a, 0x1p-52));
      const Point2 v{-u.y, u.x};
      return drop_last(kernel::traits::sample_ellipse_range_fine(e.centre, u, a, v, e.minor, 0.0,
                                                                e.clockwise ? -kTwoPi : kTwoPi, 16, policy));
    }
    static std::vector<Point2> drop_last(std::vector<Point2> points) {
      if (!points.empty()) points.pop_back();
      return points;
    }
  };
  return std::visit(Fine{policy}, curve);
}

std::optional<PlacedCurve> place_chain(const std::vector<NamedCurve>& chain, const SketchFrame& frame,
                                       Point3 normal, const FixedTolerance& policy) {
  if (chain.empty()) return std::nullopt;
  std::vector<Point2> polyline;
  for (const NamedCurve& c : chain) {
    const std::vector<Point2> points = profile_curve_points(c.curve, policy);
    auto from = points.begin();
    // Skips a start that repeats the last kept point, which would add a zero-length segment.
    if (!polyline.empty() && !points.empty() && distance(polyline.back(), points.front()) < 1e-6) ++from;
    polyline.insert(polyline.end(), from, points.end());
  }
  if (const auto close = closing_point(chain.back().curve)) {
    polyline.push_back(*close);
  } else if (!polyline.empty()) {
    polyline.push_back(polyline.front());
  }
  if (polyline.size() < 2) return std::nullopt;
  PlacedCurve placed;
  placed.normal = normal;
  placed.name = chain.front().name;
  placed.points.reserve(polyline.size());
  for (std::size_t i = 0; i < polyline.size(); ++i) {
    // Length is summed in sketch coordinates, so it equals the placed length only while the frame
    // axes are orthonormal.
    if (i > 0) placed.length += distance(polyline[i - 1], polyline[i]);
    placed.points.push_back(place_on_frame(frame, polyline[i]));
  }
  // The middle is a sample chosen by index, not the point at half the length; with two points it
  // is the second.
  placed.middle = placed.points[placed.points.size() / 2];
  return placed;
}

std::vector<PlacedCurve> sketch_chain_items(const sketch::Sketch& s, const SketchFrame& frame,
                                            const FixedTolerance& policy) {
  const Point3 normal = cross(frame.x_axis, frame.y_axis);
  std::vector<PlacedCurve> items;
  for (const auto& chain : chain_profile_curves(s, true)) {
    if (auto item = place_chain(chain, frame, normal, policy)) items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace vx::features
