/*
 * Converts points between a sketch plane and space and derives small results from geometry:
 * offsets, extreme points, work planes, samples, section directions and colour bands. The
 * functions keep no state and do not change their inputs; each returns a fresh value, so they can
 * be called in any order. Missing geometry shows up in the result as an empty list, a zero vector,
 * the caller's own start point or no value.
 */
#include "features/made/mappings.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace vx::features {

// Moves each point by r along the left normal of the chord between its neighbours; a negative r
// moves it right. Points (0,0), (1,0) with r = 2 give (0,2), (1,2). At a corner the point itself
// moves by r, so the adjoining segments end up closer than r to the originals.
std::vector<Point2> offset_polyline_2d(std::span<const Point2> points, double r) {
  std::vector<Point2> out;
  out.reserve(points.size());
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The ends have one neighbour, so the point itself stands in for the missing one and the chord
    // becomes the end segment.
    const Point2 t = points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1];
    const double len = length(t);
    // Written as a negation so that a NaN length is caught too. A lone point, or one whose
    // neighbours coincide, has no normal and stays put, which keeps the output parallel to the
    // input.
    if (!(len > 0) || !std::isfinite(len)) {
      out.push_back(points[i]);
      continue;
    }
    out.push_back(points[i] + Point2{-t.y, t.x} * (r / len));
  }
  return out;
}

// On a tie the later point wins, because equality also replaces the best. The result is empty only
// if no edge has a point.
std::optional<Point3> farthest_point_along(std::span<const TopologyEdge> edges, Point3 d) {
  std::optional<Point3> best;
  for (const TopologyEdge& e : edges)
    for (const Point3 p : e.points)
      if (!best || std::strong_order(dot(p, d), dot(*best, d)) >= 0) best = p;
  return best;
}

// Unlike farthest_point_along, a tie keeps the earlier point, so start survives unless some placed
// point is strictly lower along w.
Point3 lowest_point_along(Point3 start, std::span<const Point2> points, const SketchFrame& frame, Point3 w) {
  Point3 best = start;
  double best_value = dot(start, w);
  for (const Point2 p : points) {
    const Point3 q = place_on_frame(frame, p);
    const double v = dot(q, w);
    if (std::strong_order(v, best_value) < 0) {
      best = q;
      best_value = v;
    }
  }
  return best;
}

std::vector<Point3> plane_to_space(std::span<const Point2> points, const SketchFrame& frame) {
  std::vector<Point3> out;
  out.reserve(points.size());
  for (const Point2 p : points) out.push_back(place_on_frame(frame, p));
  return out;
}

// Any offset from the plane is dropped. The dot products are true coordinates only when the
// frame's axes are perpendicular unit vectors.
std::vector<Point2> space_to_plane(std::span<const Point3> points, const SketchFrame& frame) {
  std::vector<Point2> out;
  out.reserve(points.size());
  for (const Point3 p : points)
    out.push_back({dot(p - frame.origin, frame.x_axis), dot(p - frame.origin, frame.y_axis)});
  return out;
}

// Non-planar faces are skipped, so a result's position differs from its face index; the stored i
// is the link back to topology.faces.
std::vector<FaceWorkPlane> face_work_planes(const BodyTopology& topology) {
  std::vector<FaceWorkPlane> out;
  for (std::size_t i = 0; i < topology.faces.size(); ++i) {
    const TopologyFace& f = topology.faces[i];
    if (surface_kind(f) != SurfaceKind::Plane) continue;
    const Point3 n = f.normal * (1.0 / std::max(length(f.normal), 1e-12));
    // World X flattened into the plane gives a repeatable x axis. For a normal of (1,0,0) nothing
    // is left of it, so world Y takes over.
    Point3 x = Point3{1, 0, 0} - n * n.x;
    if (length(x) < 1e-6) x = Point3{0, 1, 0} - n * n.y;
    x = normalize_or_zero(x);
    out.push_back(
        {i, i < topology.names.size() ? topology.names[i] : std::string(), SketchFrame{f.mid_point, x, cross(n, x)}});
  }
  return out;
}

// Picks existing points by rounded index, without interpolating. With 5 points and m = 3 the
// indices are 0, 2, 4; when m exceeds the point count, points repeat.
std::vector<EvenSample> sample_evenly(std::span<const Point3> points, std::span<const double> values, std::size_t m,
                                      double scale) {
  std::vector<EvenSample> out;
  const std::size_t b = std::min(points.size(), values.size());
  if (b == 0) return out;
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t k =
        m == 1 ? 0
               : static_cast<std::size_t>(
                     std::lround(static_cast<double>(b - 1) * static_cast<double>(i) / static_cast<double>(m - 1)));
    out.push_back({points[k], values[k] / scale});
  }
  return out;
}

// Gives one direction per point, in order. Candidates are indices into outline and must be below
// its size; the nearest one, the first on a tie, supplies the index and tangent handed to
// face_direction.
std::vector<Point3> loft_section_directions(std::span<const Point3> points, std::span<const std::size_t> candidates,
                                            std::span<const Point3> outline, bool closed,
                                            const FaceDirection& face_direction) {
  std::vector<Point3> out;
  out.reserve(points.size());
  const std::size_t n = outline.size();
  for (const Point3 q : points) {
    if (candidates.empty() || n == 0) {
      out.push_back({0, 0, 0});
      continue;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
      if (distance(outline[candidates[i]], q) < distance(outline[candidates[best]], q)) best = i;
    }
    const std::size_t at = candidates[best];
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: in a closed
    // outline of 4, index 0 has neighbours 3 and 1. An open outline clamps at its ends instead.
    const std::size_t prev = closed ? (at + n - 1) % n : (at == 0 ? 0 : at - 1);
    const std::size_t next = closed ? (at + 1) % n : std::min(at + 1, n - 1);
    out.push_back(face_direction(at, q, normalize_or_zero(outline[next] - outline[prev])));
  }
  return out;
}

// True when q has a component below about -0.001 along a world axis other than the given one. For
// q = (-1,0,0), axis X gives false and axis Y gives true. The axis is compared exactly, so a
// nearly aligned vector does not match.
bool axis_flag(Point3 axis, Point3 q) {
  const auto fx = static_cast<float>(-q.x), fy = static_cast<float>(-q.y), fz = static_cast<float>(-q.z);
  return (fx > 0.001f && !(axis == Point3{1, 0, 0})) || (fy > 0.001f && !(axis == Point3{0, 1, 0})) ||
         (fz > 0.001f && !(axis == Point3{0, 0, 1}));
}

std::array<std::array<std::uint8_t, 3>, 12> result_colour_bands(bool reversed) {
  // The ramp is mixed in single precision, as the viewport's legend is: band 10's red lands on 229.5 and
  // rounds to 230 there, where doubles give 229.
  static constexpr float stops[5][3] = {
      {0.10f, 0.25f, 0.85f}, {0.05f, 0.70f, 0.90f}, {0.20f, 0.75f, 0.25f}, {0.95f, 0.80f, 0.10f}, {0.85f, 0.15f, 0.10f}};
  std::array<std::array<std::uint8_t, 3>, 12> out{};
  for (int i = 0; i < 12; ++i) {
    double v = (i + 0.5) / 12;
    // Mirrors the band's middle, so band i takes the colour of band 11 - i.
    if (reversed) v = 1 - v;
    v = std::clamp(v, 0.0, 1.0);
    const int k = std::min(static_cast<int>(std::floor(12 * v)), 11);
    // Maps the band's middle onto the four intervals between the five stops: k = 10 gives e = 3.5,
    // halfway between the last two.
    const float e = (static_cast<float>(k) + 0.5f) / 12.0f * 4.0f;
    const int j = std::min(static_cast<int>(std::floor(e)), 3);
    const float f = e - static_cast<float>(j);
    for (int ch = 0; ch < 3; ++ch) {
      const float value = stops[j][ch] + (stops[j + 1][ch] - stops[j][ch]) * f;
      out[static_cast<std::size_t>(i)][static_cast<std::size_t>(ch)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(value * 255.0f, 0.0f, 255.0f)));
    }
  }
  return out;
}

// Returns the first match in index order from start, not the closest one; a point exactly at
// radius does not match. To look for further matches, call again with start one past the last
// result.
std::optional<std::size_t> nearest_sketch_point(const sketch::Sketch& s, std::size_t start, Point2 q, double radius) {
  std::vector<std::size_t> skipped;
  // The b ends of the two axis lines are never matched. An axis index outside the line list is
  // ignored.
  for (const sketch::LineId axis : {s.axes.first, s.axes.second}) {
    if (axis.index < s.lines.size()) skipped.push_back(s.lines[axis.index].b.index);
  }
  for (std::size_t i = start; i < s.points.size(); ++i) {
    if (std::find(skipped.begin(), skipped.end(), i) != skipped.end()) continue;
    const Point2 p{s.points[i].pos.x, s.points[i].pos.y};
    if (distance(p, q) < radius) return i;
  }
  return std::nullopt;
}

}  // namespace vx::features
