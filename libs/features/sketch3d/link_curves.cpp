/*
 * Keeps sketch curves in step with the curves that link operations yield. reapply_links evaluates
 * the links in order, and refit_link gives each curve of a link the best-scoring result not yet
 * taken. update_curve_from_link records the old positions and place_curve_from_link uses them to
 * orient the result before it writes. A refit changes point positions but neither ids nor curve
 * kinds, whereas add_link_curves appends new points and curves and places them by the same route.
 */
#include "features/sketch3d/link_curves.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "features/construction/face_point.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

using doc::Curve3dKind;

// Outweighs mean distances below 1e9, so a result of the wrong kind or closedness is picked only
// when no matching one is left.
constexpr double kPenalty = 1e9;

Point3 point_of(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }
doc::Vec3 vec_of(Point3 p) { return {p.x, p.y, p.z}; }

// Must hold before write_positions, which indexes the sketch's points without a check.
bool valid_ids(const doc::Sketch3dFeature& sketch, const doc::Curve3d& curve) {
  return std::all_of(curve.points.begin(), curve.points.end(), [&](doc::Index i) { return i < sketch.points.size(); });
}

std::vector<Point3> old_positions(const doc::Sketch3dFeature& sketch, const doc::Curve3d& curve) {
  std::vector<Point3> old;
  for (const doc::Index i : curve.points) {
    if (i < sketch.points.size()) old.push_back(point_of(sketch.points[i].position));
  }
  return old;
}

// Nearest distance to the segments, not just to the vertices. An empty line is infinitely far. The
// 1e-300 floor keeps a zero-length segment from dividing 0 by 0; t is then 0 and the distance is
// to its start.
double distance_to_polyline(Point3 p, std::span<const Point3> line) {
  if (line.empty()) return std::numeric_limits<double>::infinity();
  if (line.size() == 1) return distance(p, line[0]);
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Point3 a = line[i], d = line[i + 1] - a;
    const double t = std::clamp(dot(p - a, d) / std::max(dot(d, d), 1e-300), 0.0, 1.0);
    best = std::min(best, distance(p, a + d * t));
  }
  return best;
}

// The result's points, reversed when that brings its ends nearer the old ends.
std::vector<Point3> open_orientation(std::vector<Point3> points, std::span<const Point3> old) {
  // Without old positions the result keeps its own direction.
  if (old.empty() || points.empty()) return points;
  const Point3 of = old.front(), ol = old.back(), f = points.front(), l = points.back();
  // With old ends 0 and 10 and a result running 10 to 0, the crossed pairing sums to 0 against 20,
  // so the points are reversed. A tie keeps the given direction.
  if (distance(of, l) + distance(ol, f) < distance(of, f) + distance(ol, l)) std::reverse(points.begin(), points.end());
  return points;
}

// Without its closing point, started nearest the old start, run the old way round, closed again.
std::vector<Point3> closed_orientation(std::vector<Point3> points, std::span<const Point3> old) {
  // The duplicate end goes first, or the rotation would leave it in the middle of the line.
  if (points.size() >= 3 && polyline_is_closed(points)) points.pop_back();
  if (points.empty()) return points;
  if (!old.empty()) {
    std::size_t start = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (distance(points[i], old[0]) < distance(points[start], old[0])) start = i;
    }
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(start), points.end());
    // After the rotation, points[1] and points.back() are the two neighbours of the start. If the
    // last one is nearer the old second point, the travel is backwards; reversing all but the
    // first point corrects it and keeps the start.
    if (old.size() >= 2 && points.size() >= 2 && distance(points[1], old[1]) > distance(points.back(), old[1]))
      std::reverse(points.begin() + 1, points.end());
  }
  points.push_back(points.front());
  return points;
}

Point3 turned(Point3 p, Point3 centre, Point3 axis, double angle) {
  return centre + rotate_about_axis(p - centre, axis, angle);
}

// A closed spline lists its first id again at the end, so that point is written twice; the closed
// line handed in ends where it starts, so both writes agree up to rounding.
void write_positions(doc::Sketch3dFeature& sketch, const doc::Curve3d& curve, std::span<const Point3> positions) {
  const std::size_t n = std::min(curve.points.size(), positions.size());
  for (std::size_t i = 0; i < n; ++i) sketch.points[curve.points[i]].position = vec_of(positions[i]);
}

std::string curve_not_found_text(std::size_t curve) {
  return fmt::format(
      fmt::runtime(i18n::model("esquisse 3D : courbe {} introuvable (l'intersection ou la projection a change)",
                               "3D sketch: curve {} not found (the intersection or projection changed)")),
      curve + 1);
}

}  // namespace

bool polyline_is_closed(std::span<const Point3> points) {
  if (points.size() <= 2) return false;
  const Point3 f = points.front(), l = points.back();
  // The tolerance grows with the distance from the origin, as rounding does: ends 99 away may
  // differ by (99 + 1) × 1e-7 = 1e-5.
  return distance(f, l) <= (std::max(length(f), length(l)) + 1.0) * 1e-7;
}

LinkCurveClass classify_link_curve(const LinkCurve& curve) {
  const std::size_t n = curve.points.size();
  // A known circle settles the kind at once: closed points make a Circle, open ones an Arc.
  if (curve.circle) {
    if (n >= 3 && polyline_is_closed(curve.points)) return {Curve3dKind::Circle, true};
    return {Curve3dKind::Arc, false};
  }
  if (n <= 1) return {Curve3dKind::Spline, false};
  const Point3 f = curve.points.front(), l = curve.points.back();
  const double chord = distance(f, l);
  if (n == 2) return {chord > 1e-9 ? Curve3dKind::Line : Curve3dKind::Spline, false};
  // Tested before straightness, since a closed line has next to no chord to measure against.
  if (polyline_is_closed(curve.points)) return {Curve3dKind::Spline, true};
  if (chord > 1e-9) {
    const Point3 d = (l - f) * (1.0 / chord);
    // d is a unit vector, so the cross product's length is a point's distance from the chord line.
    // A chord of 50 allows 5e-5, and chords under 1 allow 1e-6.
    const double tol = std::max(chord, 1.0) * 1e-6;
    const bool straight =
        std::all_of(curve.points.begin(), curve.points.end(), [&](Point3 p) { return length(cross(p - f, d)) <= tol; });
    if (straight) return {Curve3dKind::Line, false};
  }
  return {Curve3dKind::Spline, false};
}

// A spline counts as closed when its first and last point ids are equal; two separate points at
// the same place do not close it.
LinkCurveClass classify_sketch_curve(const doc::Curve3d& curve) {
  if (curve.kind == Curve3dKind::Circle) return {curve.kind, true};
  if (curve.kind == Curve3dKind::Spline)
    return {curve.kind, curve.points.size() >= 3 && curve.points.front() == curve.points.back()};
  return {curve.kind, false};
}

// Lower is better. With no old positions only the kind counts, and refit_link then takes the
// earliest matching result.
double link_curve_score(const LinkCurve& result, const doc::Curve3d& curve, std::span<const Point3> old) {
  const double penalty = classify_link_curve(result) == classify_sketch_curve(curve) ? 0.0 : kPenalty;
  if (old.empty()) return penalty;
  double sum = 0;
  for (const Point3 p : old) sum += distance_to_polyline(p, result.points);
  return penalty + sum / static_cast<double>(old.size());
}

// Spaces count points evenly along the length, both ends included. Points at 0, 1 and 4 on a line
// with count 3 give targets 0, 2 and 4; the target 2 falls in the second segment at f = (2 - 1) /
// 3 and lands on 2. Input with fewer than two points, or a count below 2, comes back unchanged.
std::vector<Point3> resample_by_length(std::span<const Point3> points, std::size_t count) {
  if (points.size() < 2 || count < 2) return {points.begin(), points.end()};
  std::vector<double> at(points.size(), 0.0);
  for (std::size_t i = 1; i < points.size(); ++i) at[i] = at[i - 1] + distance(points[i - 1], points[i]);
  const double total = at.back();
  // Coincident points still yield count entries, so each sketch point gets a position.
  if (total == 0) return std::vector<Point3>(count, points.front());
  std::vector<Point3> out;
  out.reserve(count);
  std::size_t seg = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const double s = static_cast<double>(j) * total / static_cast<double>(count - 1);
    while (seg + 2 < points.size() && at[seg + 1] < s) ++seg;
    const double len = std::max(at[seg + 1] - at[seg], 1e-300);
    const double f = std::clamp((s - at[seg]) / len, 0.0, 1.0);
    out.push_back(points[seg] + (points[seg + 1] - points[seg]) * f);
  }
  return out;
}

// Each vector is first flattened onto the plane across the axis. Summing the steps keeps full
// turns: a closed circle of four quarter steps gives 2π, though its ends coincide. A single step
// must stay under half a turn, or its sign is lost.
double swept_angle(std::span<const Point3> points, Point3 centre, Point3 axis) {
  const Point3 a = normalize_or_zero(axis);
  double sum = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    Point3 u = points[i] - centre, v = points[i + 1] - centre;
    u = u - a * dot(u, a);
    v = v - a * dot(v, a);
    sum += std::atan2(dot(a, cross(u, v)), dot(u, v));
  }
  return sum;
}

void place_curve_from_link(doc::Sketch3dFeature& sketch, std::size_t index, const LinkCurve& result,
                           std::span<const Point3> old) {
  if (index >= sketch.curves.size()) return;
  const doc::Curve3d& curve = sketch.curves[index];
  // These cases leave the sketch untouched and report nothing.
  if (!valid_ids(sketch, curve) || result.points.size() < 2 || curve.kind == Curve3dKind::Helix) return;
  std::vector<Point3> positions;
  switch (curve.kind) {
    case Curve3dKind::Line: {
      const auto pts = open_orientation(result.points, old);
      positions = {pts.front(), pts.back()};
      break;
    }
    case Curve3dKind::Arc: {
      const auto pts = open_orientation(result.points, old);
      Point3 middle;
      if (result.circle) {
        const Point3 axis = normalize_or_zero(result.circle->axis);
        // The signed sweep of the oriented points decides which way round the middle lies. An arc
        // from 0° to 270° gets its middle at 135°, while the chord's midpoint would point to 315°.
        // A reversed arc has a negative sweep and turns back the same way.
        const double sweep = swept_angle(pts, result.circle->centre, axis);
        middle = turned(pts.front(), result.circle->centre, axis, sweep * 0.5);
      } else {
        middle = resample_by_length(pts, 3)[1];
      }
      positions = {pts.front(), middle, pts.back()};
      break;
    }
    case Curve3dKind::Spline: {
      const bool closed = classify_sketch_curve(curve).closed;
      const auto pts = closed ? closed_orientation(result.points, old) : open_orientation(result.points, old);
      // The curve keeps its number of points, however many the result has.
      positions = resample_by_length(pts, curve.points.size());
      break;
    }
    case Curve3dKind::Circle: {
      if (result.circle) {
        const Point3 c = result.circle->centre;
        Point3 axis = normalize_or_zero(result.circle->axis);
        // Makes a positive turn about the axis follow the result's own travel, which then stands
        // when there are no old positions.
        if (swept_angle(result.points, c, axis) < 0) axis = -axis;
        Point3 dir = (old.empty() ? result.points.front() : old.front()) - c;
        // The old start is flattened into the circle's plane, so the new start keeps its angle
        // even if the circle has moved or grown. An old start on the axis has no angle, and the
        // result's first point replaces it.
        dir = dir - axis * dot(dir, axis);
        if (length(dir) < 1e-12) dir = result.points.front() - c;
        const Point3 start = c + normalize_or_zero(dir) * result.circle->radius;
        constexpr double third = 2.0943951023931953;  // 120°
        // The old second point tells the old sense: if it is nearer the -120° position than the
        // +120° one, the axis is flipped.
        if (old.size() >= 2 &&
            distance(turned(start, c, axis, third), old[1]) > distance(turned(start, c, axis, -third), old[1]))
          axis = -axis;
        positions = {start, turned(start, c, axis, third), turned(start, c, axis, 2 * third)};
      } else {
        // The fourth sample of a closed line repeats the first, so three are kept: on a length of
        // 12 the samples sit at 0, 4, 8 and 12.
        auto four = resample_by_length(closed_orientation(result.points, old), 4);
        four.resize(std::min<std::size_t>(four.size(), 3));
        positions = std::move(four);
      }
      break;
    }
    case Curve3dKind::Helix: return;
  }
  write_positions(sketch, curve, positions);
}

void update_curve_from_link(doc::Sketch3dFeature& sketch, std::size_t curve, const LinkCurve& result) {
  if (curve >= sketch.curves.size()) return;
  // Copied before the placement overwrites these same points.
  const std::vector<Point3> old = old_positions(sketch, sketch.curves[curve]);
  place_curve_from_link(sketch, curve, result, old);
}

Outcome<void> refit_link(doc::Sketch3dFeature& sketch, std::size_t link, const std::vector<LinkCurve>& results) {
  if (link >= sketch.links.size()) return {};
  const std::vector<doc::Index> curves = sketch.links[link].curves;
  // A result serves one curve at most, and earlier curves of the link choose first. Surplus
  // results are ignored.
  std::vector<bool> taken(results.size(), false);
  for (const doc::Index index : curves) {
    if (index >= sketch.curves.size()) continue;
    const std::vector<Point3> old = old_positions(sketch, sketch.curves[index]);
    std::optional<std::size_t> best;
    double best_score = 0;
    for (std::size_t r = 0; r < results.size(); ++r) {
      if (taken[r]) continue;
      const double score = link_curve_score(results[r], sketch.curves[index], old);
      if (!best || score < best_score) {
        best = r;
        best_score = score;
      }
    }
    // Fewer results than curves ends here, with the curves before this one already moved.
    if (!best) return failure(curve_not_found_text(index));
    taken[*best] = true;
    update_curve_from_link(sketch, index, results[*best]);
  }
  return {};
}

Outcome<void> reapply_links(doc::Sketch3dFeature& sketch, const LinkEvaluator& evaluator) {
  for (std::size_t i = 0; i < sketch.links.size(); ++i) {
    // The operation read in place: a copy of it, g++ 12 at -O3 takes for read before set.
    auto results = evaluator(sketch, sketch.links[i].op);
    // The first failure stops the run; links already handled keep their new positions.
    if (!results) return std::unexpected(std::move(results.error()));
    if (auto fitted = refit_link(sketch, i, *results); !fitted) return fitted;
  }
  return {};
}

std::vector<std::size_t> add_link_curves(doc::Sketch3dFeature& sketch, const std::vector<LinkCurve>& results) {
  std::vector<std::size_t> made;
  for (const LinkCurve& result : results) {
    const std::size_t n = result.points.size();
    if (n < 2) continue;
    const LinkCurveClass c = classify_link_curve(result);
    std::size_t fresh = 0;
    bool close = false;
    switch (c.kind) {
      case Curve3dKind::Line: fresh = 2; break;
      case Curve3dKind::Arc:
      case Curve3dKind::Circle: fresh = 3; break;
      default:
        if (c.closed) {
          // The closing point gets no point of its own: a closed result of 5 points makes 4 new
          // ones, and one of 100 stops at 24.
          fresh = std::min<std::size_t>(std::max<std::size_t>(n - 1, 3), 24);
          close = true;
        } else {
          fresh = std::min<std::size_t>(n, 24);
        }
    }
    doc::Curve3d curve;
    curve.kind = c.kind;
    for (std::size_t k = 0; k < fresh; ++k) {
      curve.points.push_back(sketch.points.size());
      // A placeholder position; place_curve_from_link overwrites it below.
      sketch.points.push_back(doc::Point3d{vec_of(result.points.front()), std::nullopt});
    }
    // Repeating the first id is what classify_sketch_curve reads as closed, so it must precede the
    // placement.
    if (close) curve.points.push_back(curve.points.front());
    sketch.curves.push_back(std::move(curve));
    made.push_back(sketch.curves.size() - 1);
    // Empty old positions keep the result's own start and direction.
    place_curve_from_link(sketch, made.back(), result, {});
  }
  return made;
}

}  // namespace vx::features
