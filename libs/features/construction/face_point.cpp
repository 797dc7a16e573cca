/*
 * Puts a point back onto a face after the face may have moved. The point is first shifted by the
 * distance between the face's present reference point and the anchor, then projected with formulas
 * chosen by surface kind. Round kinds share a split into height along the axis, distance from it
 * and radial direction. Directions go through a normalisation that gives zero for unusable input,
 * and the callers test for that zero to return the shifted point as it is.
 */
#include "features/construction/face_point.hpp"

#include <algorithm>
#include <cmath>

namespace vx::features {

namespace {

// x / |x|, zero when 1 / |x| is not a finite normal number.
Point3 unit(Point3 x) {
  const double inv = 1.0 / length(x);
  if (!std::isnormal(inv)) return {0, 0, 0};
  return x * inv;
}

Point3 fallback_radial(Point3 a) {
  // Picks a coordinate axis that is not nearly parallel to a, so that the subtraction leaves a
  // usable length. For a = (0, 0, 1) the result is (1, 0, 0).
  const Point3 c = std::abs(a.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
  return unit(c - a * dot(c, a));
}

struct Radial {
  double h = 0;    // along the axis
  double rho = 0;  // distance from the axis
  Point3 u;        // unit radial direction
};

Radial radial_of(Point3 p, Point3 o, Point3 a) {
  const Point3 w = p - o;
  const double h = dot(w, a);
  const Point3 r = w - a * h;
  Point3 u = unit(r);
  // A point on the axis has no radial direction of its own, so a fixed perpendicular stands in and
  // the projection still lands on the surface.
  if (is_zero(u)) u = fallback_radial(a);
  return {h, length(r), u};
}

bool has_axis_kind(SurfaceKind kind) {
  return kind == SurfaceKind::Cylinder || kind == SurfaceKind::Cone || kind == SurfaceKind::Sphere ||
         kind == SurfaceKind::Torus;
}

}  // namespace

Point3 face_reference_point(const TopologyFace& face) {
  if (face.axis && has_axis_kind(surface_kind(face))) return face.axis->point;
  return face.mid_point;
}

Point3 face_point_anchor(const TopologyFace& face) {
  if (surface_kind(face) == SurfaceKind::Plane) return {0, 0, 0};
  return face_reference_point(face);
}

Point3 face_surface_point(const TopologyFace& face, Point3 p, Point3 anchor) {
  const SurfaceKind kind = surface_kind(face);
  if (kind == SurfaceKind::Plane) {
    const Point3 n = unit(face.normal);
    // Needs no anchor: the point drops along the normal onto the plane through the face's mid
    // point.
    return p - n * dot(p - face.mid_point, n);
  }
  const Point3 a = face.axis ? unit(face.axis->direction) : Point3{0, 0, 0};
  Point3 v = face_reference_point(face) - anchor;
  // An axis point that only slides along its own axis must not carry the point with it.
  if (face.axis && (kind == SurfaceKind::Cylinder || kind == SurfaceKind::Cone)) v = v - a * dot(v, a);
  const Point3 q = p + v;
  if (!face.axis || is_zero(a)) return q;
  const Point3 o = face.axis->point;
  const double R = face.axis->radius;
  switch (kind) {
    case SurfaceKind::Cylinder: {
      const Radial r = radial_of(q, o, a);
      return o + a * r.h + r.u * R;
    }
    case SurfaceKind::Sphere: {
      const Point3 u = unit(q - o);
      if (is_zero(u)) return q;
      return o + u * R;
    }
    case SurfaceKind::Torus: {
      const Point3 c = o + radial_of(q, o, a).u * R;
      const Point3 mid_centre = o + radial_of(face.mid_point, o, a).u * R;
      // The tube radius is measured from the face's mid point: with R = 10 and a mid point 13 from
      // the axis at the centre's height it is 3.
      const double minor = distance(face.mid_point, mid_centre);
      const Point3 d = unit(q - c);
      if (is_zero(d)) return q;
      return c + d * minor;
    }
    case SurfaceKind::Cone: {
      const Radial m = radial_of(face.mid_point, o, a);
      // Direction of the straight line on the cone through the mid point: perpendicular to the
      // normal and within the plane of the axis.
      const Point3 k = unit(cross(cross(a, m.u), face.normal));
      const double kh = dot(k, a), kr = dot(k, m.u);
      const Radial r = radial_of(q, o, a);
      const double s = (r.h - m.h) * kh + (r.rho - m.rho) * kr;
      const double h = m.h + s * kh;
      // Stops at the apex, since a negative distance would cross to the other side of the axis.
      const double rho = std::max(m.rho + s * kr, 0.0);
      return o + a * h + r.u * rho;
    }
    default: return q;
  }
}

Point3 rotate_about_axis(Point3 v, Point3 k, double angle) {
  const Point3 u = normalize_or_zero(k);
  const double c = std::cos(angle), s = std::sin(angle);
  // Rodrigues' rotation formula; the part of v along u is unchanged by the turn.
  return v * c + cross(u, v) * s + u * (dot(u, v) * (1.0 - c));
}

}  // namespace vx::features
