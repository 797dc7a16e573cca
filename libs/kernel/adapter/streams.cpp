#include "kernel/adapter/streams.hpp"

#include <cmath>

#include "kernel/adapter/messages.hpp"

namespace vx::kernel::adapter {

using kernel::traits::Placement;
using kernel::traits::Point2;
using kernel::traits::Point3;
namespace profile = kernel::traits::profile;

Point3 placement_normal(const Placement& p) {
  const Point3& a = p.x_axis;
  const Point3& b = p.y_axis;
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 place_vector(const Placement& p, Point2 v) {
  return {v.x * p.x_axis.x + v.y * p.y_axis.x, v.x * p.x_axis.y + v.y * p.y_axis.y,
          v.x * p.x_axis.z + v.y * p.y_axis.z};
}

Point3 place_point(const Placement& p, Point2 v) {
  const Point3 d = place_vector(p, v);
  return {p.origin.x + d.x, p.origin.y + d.y, p.origin.z + d.z};
}

namespace {

void put(CurveStream& s, Point3 p) { s.insert(s.end(), {p.x, p.y, p.z}); }
void put(CurveStream& s, double v) { s.push_back(v); }
void put_count(CurveStream& s, std::size_t n) { s.push_back(static_cast<double>(n)); }
Point3 negated(Point3 p) { return {-p.x, -p.y, -p.z}; }

struct Encoder {
  CurveStream& s;
  const Placement& placement;
  Point3 normal;

  void points(const std::vector<Point2>& pts) const {
    put_count(s, pts.size());
    for (const Point2& p : pts) put(s, place_point(placement, p));
  }
  void operator()(const profile::Line& c) const {
    s.reserve(s.size() + 7);
    put(s, 0.0);
    put(s, place_point(placement, c.start));
    put(s, place_point(placement, c.end));
  }
  void operator()(const profile::Arc& c) const {
    s.reserve(s.size() + 10);
    put(s, 1.0);
    put(s, place_point(placement, c.start));
    put(s, place_point(placement, c.mid));
    put(s, place_point(placement, c.end));
  }
  void operator()(const profile::Circle& c) const {
    s.reserve(s.size() + 8);
    put(s, 2.0);
    put(s, place_point(placement, c.centre));
    put(s, c.clockwise ? negated(normal) : normal);
    put(s, c.radius);
  }
  void operator()(const profile::Polyline& c) const {
    s.reserve(s.size() + 2 + 3 * c.points.size());
    put(s, 3.0);
    points(c.points);
  }
  void operator()(const profile::Bezier& c) const {
    s.reserve(s.size() + 3 + 3 * c.points.size() + c.weights.size());
    put(s, 4.0);
    points(c.points);
    put_count(s, c.weights.size());
    s.insert(s.end(), c.weights.begin(), c.weights.end());
  }
  void operator()(const profile::Spline& c) const {
    s.reserve(s.size() + 5 + 3 * c.points.size() + c.knots.size());
    put(s, 5.0);
    points(c.points);
    put(s, static_cast<double>(c.degree));
    put(s, c.periodic ? 1.0 : 0.0);
    put_count(s, c.knots.size());
    s.insert(s.end(), c.knots.begin(), c.knots.end());
  }
  void operator()(const profile::Ellipse& c) const {
    s.reserve(s.size() + 12);
    put(s, 6.0);
    put(s, place_point(placement, c.centre));
    put(s, c.clockwise ? negated(normal) : normal);
    put(s, place_vector(placement, c.major));
    put(s, std::sqrt(c.major.x * c.major.x + c.major.y * c.major.y));
    put(s, c.minor);
  }
};

}  // namespace

void encode_profile_curve(CurveStream& stream, const kernel::traits::ProfileCurve& curve, const Placement& placement,
                          Point3 normal) {
  std::visit(Encoder{stream, placement, normal}, curve);
}

std::expected<CurveStream, kernel::traits::BuildError> encode_path_2d(std::span<const kernel::traits::ProfileCurve> curves,
                                                                     const Placement& placement) {
  if (curves.empty()) return std::unexpected(failed(msg::empty_path));
  const Point3 normal = placement_normal(placement);
  CurveStream stream;
  put_count(stream, curves.size());
  for (const auto& curve : curves) encode_profile_curve(stream, curve, placement, normal);
  return stream;
}

std::expected<CurveStream, kernel::traits::BuildError> encode_regions(
    std::span<const kernel::traits::ProfileRegion> regions, const Placement& placement) {
  if (regions.empty()) return std::unexpected(failed(msg::empty_profile));
  const Point3 normal = placement_normal(placement);
  CurveStream stream;
  put_count(stream, regions.size());
  for (const auto& region : regions) {
    if (region.outer.empty()) return std::unexpected(failed(msg::empty_contour));
    stream.reserve(stream.size() + 10);
    put(stream, placement.origin);
    put(stream, normal);
    put(stream, placement.x_axis);
    put_count(stream, region.holes.size() + 1);
    const auto loop = [&](const std::vector<kernel::traits::ProfileCurve>& curves) {
      put_count(stream, curves.size());
      for (const auto& curve : curves) encode_profile_curve(stream, curve, placement, normal);
    };
    loop(region.outer);
    for (const auto& hole : region.holes) loop(hole);
  }
  return stream;
}

}  // namespace vx::kernel::adapter
