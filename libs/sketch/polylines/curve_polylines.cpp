/*
 * Samples sketch curves into point lists and finds the points where a curve meets others.
 * curve_polyline checks the index of the chosen curve, then hands it to the sampler for its type
 * and adds a flag telling whether the curve is closed. ellipse_polyline and conic_polyline index
 * their lists directly, so a direct caller must pass a valid id. The connection queries return
 * point ids rather than positions. Text outlines reuse curve_polyline for their path before the
 * layout runs.
 */
#include "sketch/polylines/curve_polylines.hpp"

#include <algorithm>
#include <cmath>

#include "sketch/geometry/ellipse.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/geometry/spline_math.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/text/layout.hpp"

namespace vx::sketch {
namespace {

using plane::pos;

constexpr double kTwoPi = 6.283185307179586;

// Gives n + 1 points, both ends included, at equal angle steps in radians. With start 0, end pi
// and n = 2 the angles are 0, pi / 2 and pi. An end below start runs clockwise. n must not be 0,
// since the angle is divided by it.
std::vector<DVec2> round_points(DVec2 c, double r, double start, double end, std::size_t n) {
  std::vector<DVec2> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double a = start + (end - start) * double(i) / double(n);
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

}  // namespace

// Requests below 8 segments are raised to 8, so the result has at least 9 points.
std::vector<DVec2> ellipse_polyline(const Sketch& s, EllipseId ellipse, std::size_t count) {
  const std::size_t n = std::max<std::size_t>(count, 8);
  std::vector<DVec2> out;
  out.reserve(n + 1);
  // An elliptical arc is stepped evenly between the two values of its range and returns here; the
  // code below handles the full turn.
  if (const auto range = ellipse_arc_range(s, ellipse)) {
    const EllipseFrame f = ellipse_frame(s, ellipse);
    for (std::size_t i = 0; i <= n; ++i)
      out.push_back(ellipse_point(f, range->first + (range->second - range->first) * double(i) / double(n)));
    return out;
  }
  const Ellipse& e = s.ellipses[ellipse.index];
  const DVec2 c = pos(s, e.center), m = pos(s, e.major);
  // The half length of the major axis is not stored: it is the distance from the center to the
  // `major` point, while `minor` is stored as a length.
  const double a = std::hypot(m.x - c.x, m.y - c.y);
  // When the major point sits on the center there is no direction to normalise, so the x axis
  // stands in and the division by nearly zero is avoided. Center (0, 0) and major (0, 3) give a =
  // 3, u = (0, 1) and v = (-1, 0).
  const DVec2 u = a <= 0x1p-52 ? DVec2{1, 0} : DVec2{(m.x - c.x) / a, (m.y - c.y) / a};
  const DVec2 v{-u.y, u.x};
  for (std::size_t i = 0; i <= n; ++i) {
    // The last step reaches the full turn, so the final point falls back on the first, up to
    // rounding.
    const double t = kTwoPi * double(i) / double(n), ca = a * std::cos(t), sb = e.minor * std::sin(t);
    out.push_back({c.x + ca * u.x + sb * v.x, c.y + ca * u.y + sb * v.y});
  }
  return out;
}

// The sampler takes the apex between the two ends, unlike the start, end, apex order used for the
// record elsewhere.
std::vector<DVec2> conic_polyline(const Sketch& s, ConicId conic, std::size_t count) {
  const Conic& k = s.conics[conic.index];
  return sample_conic(pos(s, k.start), pos(s, k.apex), pos(s, k.end), k.rho, count);
}

// The second member of the result is the closed flag. Each branch tests its index before reading
// the list, so a stale curve reference gives none instead of an invalid access.
std::optional<CurvePolyline> curve_polyline(const Sketch& s, const PathCurve& curve) {
  return std::visit(
      [&](const auto& c) -> std::optional<CurvePolyline> {
        using C = std::decay_t<decltype(c)>;
        const std::size_t i = c.value.index;
        if constexpr (std::is_same_v<C, path_curve::Line>) {
          if (i >= s.lines.size()) return std::nullopt;
          return CurvePolyline{{pos(s, s.lines[i].a), pos(s, s.lines[i].b)}, false};
        } else if constexpr (std::is_same_v<C, path_curve::Circle>) {
          if (i >= s.circles.size()) return std::nullopt;
          // The closing point is repeated at the end even though the flag already says closed.
          return CurvePolyline{round_points(pos(s, s.circles[i].center), s.circles[i].radius, 0, kTwoPi, 256), true};
        } else if constexpr (std::is_same_v<C, path_curve::Arc>) {
          if (i >= s.arcs.size()) return std::nullopt;
          const Arc& a = s.arcs[i];
          // Sets the density at 256 segments per full turn, so a quarter turn gets 64. The
          // absolute value lets a negative sweep count the same. Short arcs are raised to 8
          // segments, and an infinite or NaN sweep also falls back to 8, because converting such a
          // value to an integer is undefined.
          const double steps = std::ceil(std::abs(a.end - a.start) / kTwoPi * 256.0);
          // Bounded so that a corrupt angle cannot ask for billions of points.
          const std::size_t n = std::isfinite(steps) ? std::size_t(std::clamp(steps, 8.0, 1e7)) : 8;
          return CurvePolyline{round_points(pos(s, a.center), a.radius, a.start, a.end, n), false};
        } else if constexpr (std::is_same_v<C, path_curve::Spline>) {
          if (i >= s.splines.size()) return std::nullopt;
          return CurvePolyline{spline_curve(s, SplineId(i), 32), s.splines[i].closed};
        } else if constexpr (std::is_same_v<C, path_curve::Ellipse>) {
          if (i >= s.ellipses.size()) return std::nullopt;
          // An ellipse counts as closed exactly when it has no end points.
          return CurvePolyline{ellipse_polyline(s, EllipseId(i), 256), !s.ellipses[i].ends.has_value()};
        } else {
          if (i >= s.conics.size()) return std::nullopt;
          return CurvePolyline{conic_polyline(s, ConicId(i), 128), false};
        }
      },
      curve);
}

std::vector<PointId> curve_end_ids(const Sketch& s, const PathCurve& curve) {
  return std::visit(
      [&](const auto& c) -> std::vector<PointId> {
        using C = std::decay_t<decltype(c)>;
        const std::size_t i = c.value.index;
        if constexpr (std::is_same_v<C, path_curve::Line>) {
          if (i >= s.lines.size()) return {};
          return {s.lines[i].a, s.lines[i].b};
        } else if constexpr (std::is_same_v<C, path_curve::Arc>) {
          std::vector<PointId> out;
          // An arc stores no ids for its ends, so each is looked up separately. The result can
          // hold zero, one or two ids, and a lone id does not say which end it belongs to.
          for (ArcEnd end : {ArcEnd::Start, ArcEnd::End})
            if (auto p = arc_end_point(s, ArcId(i), end)) out.push_back(*p);
          return out;
        } else if constexpr (std::is_same_v<C, path_curve::Spline>) {
          // The empty test must come before front() and back(), which are undefined on an empty
          // list. An open spline with a single point returns that id twice.
          if (i >= s.splines.size() || s.splines[i].closed || s.splines[i].points.empty()) return {};
          return {s.splines[i].points.front(), s.splines[i].points.back()};
        } else if constexpr (std::is_same_v<C, path_curve::Ellipse>) {
          if (i >= s.ellipses.size() || !s.ellipses[i].ends) return {};
          return {s.ellipses[i].ends->first, s.ellipses[i].ends->second};
        } else if constexpr (std::is_same_v<C, path_curve::Conic>) {
          if (i >= s.conics.size()) return {};
          return {s.conics[i].start, s.conics[i].end};
        } else {
          return {};
        }
      },
      curve);
}

std::vector<PointId> curve_connection_points(const Sketch& s, const PathCurve& curve) {
  // Gives the constrained point when the constraint puts one on this very curve, and none for
  // another curve or another kind of constraint.
  const auto on_it = [&](const Constraint& c) -> std::optional<PointId> {
    if (const auto* k = std::get_if<path_curve::Circle>(&curve))
      if (const auto* on = std::get_if<kind::PointOnCircle>(&c); on && on->c == k->value) return on->p;
    if (const auto* k = std::get_if<path_curve::Spline>(&curve))
      if (const auto* on = std::get_if<kind::PointOnSpline>(&c); on && on->s == k->value) return on->p;
    if (const auto* k = std::get_if<path_curve::Ellipse>(&curve))
      if (const auto* on = std::get_if<kind::PointOnEllipse>(&c); on && on->e == k->value) return on->p;
    return std::nullopt;
  };
  // An index out of range counts as not closed, so it falls through to curve_end_ids.
  const bool closed = std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        const std::size_t i = c.value.index;
        if constexpr (std::is_same_v<C, path_curve::Circle>) return i < s.circles.size();
        else if constexpr (std::is_same_v<C, path_curve::Spline>) return i < s.splines.size() && s.splines[i].closed;
        else if constexpr (std::is_same_v<C, path_curve::Ellipse>) return i < s.ellipses.size() && !s.ellipses[i].ends;
        else return false;
      },
      curve);
  if (!closed) return curve_end_ids(s, curve);
  std::vector<PointId> out;
  // Several constraints may name the same point; it is kept once, at its first place in constraint
  // order. The driven list is not searched.
  for (const Constraint& c : s.constraints)
    if (const auto p = on_it(c); p && std::find(out.begin(), out.end(), *p) == out.end()) out.push_back(*p);
  return out;
}

// The normal is the direction turned a quarter turn left and scaled: direction (1, 0) at distance
// 2 gives an offset of (0, 2), so the first parallel lies above and the second below. The spacing
// equals the distance only for a unit direction.
std::vector<CurveFrame> offset_frames(const CurveFrame& frame, double distance) {
  if (const auto* l = std::get_if<curve_frame::Line>(&frame)) {
    const DVec2 n{-l->direction.y * distance, l->direction.x * distance};
    return {curve_frame::Line{{l->origin.x + n.x, l->origin.y + n.y}, l->direction},
            curve_frame::Line{{l->origin.x - n.x, l->origin.y - n.y}, l->direction}};
  }
  const auto& r = std::get<curve_frame::Round>(frame);
  std::vector<CurveFrame> out{curve_frame::Round{r.radius + distance, r.center}};
  // Radius 5 at distance 2 gives 7 and 3, and radius 2 at distance 5 gives the same pair through
  // the absolute value. Equal radius and distance would give a circle of no size, so only the
  // larger one remains.
  if (std::abs(r.radius - distance) > 1e-9) out.push_back(curve_frame::Round{std::abs(r.radius - distance), r.center});
  return out;
}

std::optional<CurvePolyline> text_path_points(const Sketch& s, const PathCurve& curve) {
  return curve_polyline(s, curve);
}

// The path stays empty both for a text without one and for a path whose curve is out of range, so
// the layout treats the two cases alike.
std::vector<OutlineContour> text_curves(const Sketch& s, std::size_t text) {
  const Text& t = s.texts[text];
  const DVec2 anchor = pos(s, t.anchor);
  std::optional<CurvePolyline> path;
  if (t.path) path = text_path_points(s, t.path->curve);
  return layout_text_outline(t, anchor.x, anchor.y, path);
}

// Lays the text out again on each call; a caller that already has the contours can measure those
// instead.
std::optional<OutlineBox> text_bounds(const Sketch& s, std::size_t text) {
  return outline_bounds(text_curves(s, text));
}

}  // namespace vx::sketch
