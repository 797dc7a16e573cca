/*
 * Computes frames, intersections and sketch placements by direct vector arithmetic, without
 * calling the geometry kernel. Frames come from removing the part of one direction that lies along
 * another and completing the rest with a cross product; intersections come from small linear
 * systems solved by determinant. The functions share no state and do not call one another.
 * Degenerate input is caught by a tolerance before the division it would spoil, and is reported as
 * a bilingual message or, for curve_end_ray, as an empty result.
 */
#include "features/planes.hpp"

#include <cmath>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "sketch/model/validate.hpp"

namespace vx::features {

using i18n::model;
namespace profile = kernel::traits::profile;

Outcome<PlaneFrame> plane_from_normal(Point3 origin, Point3 normal, std::optional<Point3> x_hint) {
  const Point3 n = normalize_or_zero(normal);
  if (is_zero(n)) return failure(std::string(model("normale indeterminee", "undefined normal")));
  Point3 x{0, 0, 0};
  bool have = false;
  if (x_hint) {
    // Only the part of the hint lying in the plane counts: for normal (0,0,1) the hint (3,0,5)
    // leaves (3,0,0), so x becomes (1,0,0). A hint along the normal leaves nothing and the world
    // axis below is used.
    x = *x_hint - n * dot(n, *x_hint);
    have = length(x) > 1e-9;
  }
  if (!have) {
    // The 0.9 limit keeps the chosen axis well away from the normal. With |n.x| below 0.9 at least
    // 0.43 of X remains in the plane; otherwise |n.y| is at most 0.44 and at least 0.9 of Y
    // remains, so the division by length(x) is well conditioned.
    const Point3 c = std::abs(n.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
    x = c - n * dot(n, c);
  }
  const Point3 x_dir = x * (1.0 / length(x));
  return PlaneFrame{origin, x_dir, cross(n, x_dir)};
}

// The first direction given, in x, y, z order, is kept exactly and the second is only straightened
// against it. A third is checked for zero but otherwise unused, since the cross product fixes that
// axis. The result is right-handed.
Outcome<Axes> frame_from_axes(const std::array<std::optional<Point3>, 3>& directions) {
  std::vector<std::pair<std::size_t, Point3>> given;
  for (std::size_t i = 0; i < 3; ++i) {
    if (directions[i]) given.emplace_back(i, normalize_or_zero(*directions[i]));
  }
  for (const auto& g : given) {
    if (is_zero(g.second)) return failure(std::string(model("direction indeterminee", "undefined direction")));
  }
  const Point3 world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Axes axes{world[0], world[1], world[2]};
  if (given.empty()) return axes;
  std::size_t i = given[0].first, other = 0;
  const Point3 u = given[0].second;
  if (given.size() == 1) {
    const std::size_t j = (i + 1) % 3;
    Point3 w = world[j] - u * dot(world[j], u);
    // The given axis lies along the world axis meant for its neighbour, so another one is needed.
    // For x given as (0,1,0), w is zero and Z cross u gives y = (-1,0,0), which leaves z at
    // (0,0,1).
    if (length(w) < 1e-6) w = cross(world[(i + 2) % 3], u);
    axes[i] = u;
    axes[j] = w * (1.0 / length(w));
    other = j;
  } else {
    const std::size_t h = given[1].first;
    const Point3 v = given[1].second;
    const Point3 w = v - u * dot(v, u);
    if (length(w) < 1e-9)
      return failure(std::string(model("les axes du repere sont paralleles", "the frame axes are parallel")));
    axes[i] = u;
    axes[h] = w * (1.0 / length(w));
    other = h;
  }
  // The three indices add up to 3, so this is the axis not yet set. With only z given, i = 2 and
  // other = 0 leave t = 1, and y = z cross x; taking the factors in cyclic order keeps the frame
  // right-handed.
  const std::size_t t = 3 - i - other;
  axes[t] = cross(axes[(t + 1) % 3], axes[(t + 2) % 3]);
  return axes;
}

// The turns are made about x, then about the already turned y, then about the already turned z, so
// their order matters. The offsets run along the final axes: with angles (0,0,90) an offset of
// (2,0,0) moves the origin by 2 along the old y.
construction_value::Frame rotated_frame(const Axes& axes, Point3 origin, const std::array<double, 3>& offsets,
                                        const std::array<double, 3>& angles_degrees) {
  constexpr double k = 0.017453292519943295;
  const double a = angles_degrees[0] * k, b = angles_degrees[1] * k, c = angles_degrees[2] * k;
  const Point3 X = axes[0], Y = axes[1], Z = axes[2];
  const Point3 X1 = X, Y1 = Y * std::cos(a) + Z * std::sin(a), Z1 = Z * std::cos(a) - Y * std::sin(a);
  const Point3 X2 = X1 * std::cos(b) - Z1 * std::sin(b), Y2 = Y1, Z2 = X1 * std::sin(b) + Z1 * std::cos(b);
  const Point3 X3 = X2 * std::cos(c) + Y2 * std::sin(c), Y3 = Y2 * std::cos(c) - X2 * std::sin(c), Z3 = Z2;
  return {origin + X3 * offsets[0] + Y3 * offsets[1] + Z3 * offsets[2], X3, Y3, Z3};
}

Outcome<LineValue> plane_plane_line(const PlaneInput& a, const PlaneInput& b) {
  const Point3 d = cross(a.normal, b.normal);
  if (length(d) < 1e-9) return failure(std::string(model("les plans sont paralleles", "the planes are parallel")));
  const double ha = dot(a.normal, a.origin), hb = dot(b.normal, b.origin);
  const double gaa = dot(a.normal, a.normal), gbb = dot(b.normal, b.normal), gab = dot(a.normal, b.normal);
  // This equals the squared length of d, so the parallel test above also keeps it from zero. The
  // normals need not be unit vectors. The point is the combination of the two normals that lies on
  // both planes: for z = 2 and x = 3 it is (3,0,2).
  const double det = gaa * gbb - gab * gab;
  const Point3 point = (a.normal * (ha * gbb - hb * gab) + b.normal * (hb * gaa - ha * gab)) * (1.0 / det);
  return LineValue{point, d * (1.0 / length(d))};
}

Outcome<Point3> line_line_midpoint(const LineInput& a, const LineInput& b) {
  const double aa = dot(a.direction, a.direction), bb = dot(b.direction, b.direction);
  const double ab = dot(a.direction, b.direction);
  const double det = aa * bb - ab * ab;
  if (std::abs(det) < 1e-12) return failure(std::string(model("les aretes sont paralleles", "the edges are parallel")));
  const Point3 w = a.origin - b.origin;
  const double d = dot(a.direction, w), e = dot(b.direction, w);
  // s and t locate the closest points of the two infinite lines. Lines that miss each other are
  // accepted and give the middle of the gap: the x axis and a line along y through (0,0,2) give
  // (0,0,1).
  const double s = (ab * e - bb * d) / det;
  const double t = (aa * e - ab * d) / det;
  return (a.origin + a.direction * s + b.origin + b.direction * t) * 0.5;
}

Outcome<Point3> line_plane_intersection(const LineInput& line, const PlaneInput& plane) {
  const double f = dot(line.direction, plane.normal);
  if (std::abs(f) < 1e-12)
    return failure(std::string(model("l'arete est parallele au plan", "the edge is parallel to the plane")));
  const double t = dot(plane.origin - line.origin, plane.normal) / f;
  return line.origin + line.direction * t;
}

Outcome<SketchAxis> axis_in_sketch_plane(const ConstructionGeometry& geometry, const SketchFrame& frame) {
  const auto* axis = std::get_if<construction_value::Axis>(&geometry);
  if (!axis) return failure(std::string(model("l'element n'est pas un axe", "the element is not an axis")));
  const Point3 n = normalize_or_zero(cross(frame.x_axis, frame.y_axis));
  const Point3 u = normalize_or_zero(axis->direction);
  const Point3 o = axis->origin;
  // The distance tolerance grows with the coordinates, as rounding does: an axis point 1000 from
  // the world origin may lie about 0.001 off a sketch plane placed at the origin.
  if (std::abs(dot(u, n)) > 1e-6 ||
      std::abs(dot(o - frame.origin, n)) > (length(o) + 1.0 + length(frame.origin)) * 1e-6)
    return failure(
        std::string(model("l'axe n'est pas dans le plan de l'esquisse", "the axis is not in the sketch plane")));
  return SketchAxis{{dot(o - frame.origin, frame.x_axis), dot(o - frame.origin, frame.y_axis)},
                    {dot(u, frame.x_axis), dot(u, frame.y_axis)}};
}

Outcome<PlacedSketch> sketch_placement(const doc::Part& part, const FeatureMap<SketchFrame>& frames,
                                       doc::FeatureId sketch) {
  const auto it = std::find_if(part.features.begin(), part.features.end(),
                               [&](const doc::Feature& f) { return f.id == sketch; });
  if (it == part.features.end()) return failure(std::string(model("esquisse introuvable", "sketch not found")));
  const auto* kind = std::get_if<doc::feature_kind::Sketch>(&it->kind);
  if (!kind)
    return failure(std::string(model("la reference n'est pas une esquisse", "the reference is not a sketch")));
  const auto frame = frames.find(sketch);
  if (frame == frames.end())
    return failure(fmt::format(fmt::runtime(model("{} indisponible", "{} unavailable")), it->name));
  // The sketch pointer returned below points into part.features, so it is valid only while that
  // list is neither reallocated nor destroyed.
  if (auto valid = sketch::validate_sketch(kind->value.sketch); !valid)
    return failure(std::string(valid.error().model()));
  return PlacedSketch{frame->second, &kind->value.sketch};
}

// The direction points outwards, away from the curve: a line from (0,0) to (4,0) gives (-1,0) at
// its start and (1,0) at its end. Full circles and ellipses have no end and give none.
std::optional<CurveRay> curve_end_ray(const ProfileCurve& curve, bool at_start) {
  if (std::holds_alternative<profile::Circle>(curve) || std::holds_alternative<profile::Ellipse>(curve))
    return std::nullopt;
  const auto s = curve_start_point(curve);
  const auto e = curve_end_point(curve);
  if (!s || !e) return std::nullopt;
  std::vector<Point2> pts;
  // Repeated samples are dropped, since two equal points next to an end would give a zero
  // direction.
  for (const Point2 p : sample_profile_curve(curve)) {
    if (pts.empty() || distance(pts.back(), p) >= 1e-12) pts.push_back(p);
  }
  if (pts.empty() || distance(pts.back(), *e) >= 1e-12) pts.push_back(*e);
  if (pts.size() < 2) return std::nullopt;
  Point2 d = at_start ? pts[0] - pts[1] : pts[pts.size() - 1] - pts[pts.size() - 2];
  const double len = length(d);
  const double inv = 1.0 / len;
  // A zero length makes inv infinite and a NaN fails the first comparison, so both give no ray.
  if (!(inv > 0) || !std::isfinite(inv)) return std::nullopt;
  return CurveRay{at_start ? *s : *e, d * inv};
}

}  // namespace vx::features
