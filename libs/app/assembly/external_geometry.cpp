/*
 * Turns an element frame into the stored plane, axis or point, and decides whether a stored one
 * can stay when the element is computed again. Comparisons go by kind first, then by distance
 * between points and between direction vectors.
 */
#include "app/assembly/external_geometry.hpp"

#include <cmath>

namespace vx::app {

namespace {

using Vec3 = doc::Vec3;
namespace eg = doc::external_geometry;

// The vector over its length; zero when the length is zero, infinite or not a number.
Vec3 unit_or_zero(const Vec3& v) {
  const double inverse = 1.0 / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero length gives an infinite inverse, an infinite length gives 0 and a NaN fails the first
  // test. (3, 0, 4) has inverse 0.2 and becomes (0.6, 0, 0.8).
  if (!(inverse > 0.0) || !std::isfinite(inverse)) return {0.0, 0.0, 0.0};
  return {v[0] * inverse, v[1] * inverse, v[2] * inverse};
}

bool within(const Vec3& a, const Vec3& b, double tolerance) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) < tolerance;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

std::optional<doc::ExternalGeometry> external_geometry_of(const assembly::ElementFrame& frame) {
  namespace efk = assembly::element_frame_kind;
  if (const auto* p = std::get_if<efk::Point>(&frame)) return eg::Point{p->point};
  if (const auto* a = std::get_if<efk::Axis>(&frame)) return eg::Axis{a->point, unit_or_zero(a->direction)};
  const auto* plane = std::get_if<efk::Plane>(&frame);
  if (!plane) return std::nullopt;
  const Vec3 n = unit_or_zero(plane->normal);
  if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) return std::nullopt;
  // -0 takes the negative side, so that s + n.z is never zero.
  const double s = std::copysign(1.0, n[2]);
  // For the normal (0, 0, 1): s = 1, a = -0.5, b = 0, so u = (0, 1, 0) and the second axis is (-1,
  // 0, 0).
  const double a = -1.0 / (s + n[2]);
  const double b = n[0] * n[1] * a;
  const Vec3 u{b, s + n[1] * n[1] * a, -n[1]};
  return eg::Plane{plane->point, u, cross(n, u)};
}

bool same_external_geometry(const doc::ExternalGeometry& a, const doc::ExternalGeometry& b) {
  // Equal kinds are what lets the std::get calls on `b` below succeed.
  if (a.index() != b.index()) return false;
  if (const auto* p = std::get_if<eg::Plane>(&a)) {
    const auto& q = std::get<eg::Plane>(b);
    return within(p->origin, q.origin, 1e-9) && within(p->x, q.x, 1e-12) && within(p->y, q.y, 1e-12);
  }
  if (const auto* p = std::get_if<eg::Axis>(&a)) {
    const auto& q = std::get<eg::Axis>(b);
    return within(p->origin, q.origin, 1e-9) && within(p->direction, q.direction, 1e-12);
  }
  return within(std::get<eg::Point>(a).value, std::get<eg::Point>(b).value, 1e-9);
}

// Returns one of its two arguments by reference, so both must outlive the result. A caller can
// compare addresses to learn whether the stored geometry was kept.
const doc::ExternalGeometry& updated_external_geometry(const doc::ExternalGeometry& stored,
                                                       const doc::ExternalGeometry& fresh) {
  if (same_external_geometry(stored, fresh)) return stored;
  const auto* old_plane = std::get_if<eg::Plane>(&stored);
  const auto* new_plane = std::get_if<eg::Plane>(&fresh);
  if (old_plane && new_plane && within(old_plane->origin, new_plane->origin, 1e-9) &&
      within(unit_or_zero(cross(old_plane->x, old_plane->y)), unit_or_zero(cross(new_plane->x, new_plane->y)), 1e-12))
    return stored;
  return fresh;
}

}  // namespace vx::app
