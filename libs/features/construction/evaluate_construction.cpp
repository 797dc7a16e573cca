// Construction planes, axes, points and frames from the references of the part as evaluated so far.
#include <cmath>

#include "features/construction/face_point.hpp"
#include "features/kind_hooks.hpp"
#include "features/planes.hpp"
#include "features/references.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::features {

namespace {

namespace cv = construction_value;
namespace ck = doc::construction;
using i18n::model;

constexpr double degree = 0.017453292519943295;

// Document records store a vector as three indexed numbers, in the order x, y, z.
Point3 vec(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}

// Turns a frame that may have failed into the result variant. An error passes through unchanged;
// on success the origin and the two in-plane axes are kept and the normal stays implied by their
// cross product.
Outcome<ConstructionGeometry> plane(Outcome<PlaneFrame> frame) {
  if (!frame) return std::unexpected(std::move(frame.error()));
  return cv::Plane{frame->origin, frame->x_axis, frame->y_axis};
}

// The unit normal m of the plane turned about the unit v, where m starts as the plane normal less its
// part along v (any perpendicular when the normal lies along v).
Point3 turned_normal(Point3 normal, Point3 v, double angle_degrees) {
  // v has to be a unit vector, otherwise subtracting v * dot(normal, v) would not leave a vector
  // perpendicular to it. With normal (0, 0, 1), v (1, 0, 0) and 90 degrees, m starts as (0, 0, 1)
  // and comes out as (0, -1, 0).
  Point3 m = normal - v * dot(normal, v);
  if (length(m) < 1e-9) m = perpendicular_unit_projected(v);
  return rotate_about_axis(normalize_or_zero(m), v, angle_degrees * degree);
}

// Leaves `name` holding the whole Outcome, so its value is read through * or ->. On an error it
// returns from the enclosing function, which means the first reference that fails decides the
// message. It expands to several statements and so needs a braced scope.
#define VX_TRY(name, expr) \
  auto name = (expr);      \
  if (!name) return std::unexpected(std::move(name.error()))

// Visitor with one overload for each kind of construction. Each resolves its references in a fixed
// order and then does the geometry, so no value is built from partly resolved input. std::visit
// needs an overload for each alternative, and a new kind does not compile until one is added here.
// The context is held by reference and must outlive the visit.
struct Evaluator {
  const ReferenceContext& c;

  Outcome<ConstructionGeometry> operator()(const ck::OffsetPlane& r) const {
    VX_TRY(p, resolve_plane(c, r.plane));
    // Only the origin moves, so the offset plane keeps the in-plane axes of its source. A negative
    // distance goes to the side opposite the normal.
    return cv::Plane{p->origin + p->normal * r.distance, p->frame.x_axis, p->frame.y_axis};
  }
  Outcome<ConstructionGeometry> operator()(const ck::AnglePlane& r) const {
    VX_TRY(a, resolve_axis(c, r.axis));
    VX_TRY(p, resolve_plane(c, r.plane));
    const Point3 v = a->direction;
    // The origin is on the axis and the turned normal is perpendicular to it, so the resulting
    // plane contains the axis at whatever angle is asked.
    return plane(plane_from_normal(a->origin, turned_normal(p->normal, v, r.angle), v));
  }
  Outcome<ConstructionGeometry> operator()(const ck::TangentPlane& r) const {
    VX_TRY(f, find_reference_face(c.topology, r.face));
    // Both tests are needed: the kind rules out other round faces, and the axis data is
    // dereferenced below.
    if (surface_kind(*f) != SurfaceKind::Cylinder || !f->axis)
      return text_failure("la face n'est pas cylindrique", "the face is not cylindrical");
    VX_TRY(p, resolve_plane(c, r.plane));
    const Point3 d = normalize_or_zero(f->axis->direction), a = f->axis->point;
    // Projects the face's centroid onto the axis, so that the plane's origin lies level with the
    // face and not at an arbitrary axis point. With the axis along z through 0 and the centroid at
    // (5, 0, 12), the foot is (0, 0, 12); radius 5 and n (1, 0, 0) then put the origin at (5, 0,
    // 12).
    const Point3 foot = a + d * dot(f->centroid - a, d);
    const Point3 n = turned_normal(p->normal, d, r.angle);
    return plane(plane_from_normal(foot + n * f->axis->radius, n, d));
  }
  Outcome<ConstructionGeometry> operator()(const ck::MidPlane& r) const {
    VX_TRY(a, resolve_plane(c, r.a));
    VX_TRY(b, resolve_plane(c, r.b));
    Point3 nb = b->normal;
    // Two planes have two bisectors, and this sign picks the one between normals that point to the
    // same side. It also keeps the sum of the normals below well away from zero.
    if (dot(a->normal, nb) < 0) nb = -nb;
    // Parallel planes have no common line, so they are handled before the intersection. The
    // average of a point on each lies midway: origins (0, 0, 0) and (4, 0, 10) on z = 0 and z = 10
    // give (2, 0, 5).
    if (length(cross(a->normal, nb)) < 1e-9)
      return cv::Plane{(a->origin + b->origin) * 0.5, a->frame.x_axis, a->frame.y_axis};
    VX_TRY(line, plane_plane_line({a->origin, a->normal}, {b->origin, nb}));
    // The sum of two normals of equal length halves the angle between them, and a point of the
    // common line puts the plane through the intersection.
    return plane(plane_from_normal(line->point, a->normal + nb, line->direction));
  }
  Outcome<ConstructionGeometry> operator()(const ck::TwoEdgesPlane& r) const {
    VX_TRY(a, resolve_axis(c, r.a));
    VX_TRY(b, resolve_axis(c, r.b));
    Point3 n = cross(a->direction, b->direction);
    // Parallel edges have no usable cross product, so the plane is spanned by their direction and
    // the step from one edge to the other. If that vanishes too, both edges are on one line and no
    // single plane is defined. Edges that are neither parallel nor meeting give a plane through
    // the first, parallel to the second.
    if (length(n) < 1e-9) n = cross(a->direction, b->origin - a->origin);
    if (length(n) < 1e-9) return text_failure("les aretes sont confondues", "the edges are coincident");
    return plane(plane_from_normal(a->origin, n, a->direction));
  }
  Outcome<ConstructionGeometry> operator()(const ck::ThreePointsPlane& r) const {
    VX_TRY(a, resolve_point(c, r.a));
    VX_TRY(b, resolve_point(c, r.b));
    VX_TRY(p, resolve_point(c, r.c));
    const Point3 n = cross(*b - *a, *p - *a);
    // The length of n is twice the area of the triangle, so this limit is compared with an area,
    // not with a distance. The origin below is the centroid: (0, 0, 0), (3, 0, 0) and (0, 3, 0)
    // give (1, 1, 0).
    if (length(n) < 1e-12) return text_failure("les trois points sont alignes", "the three points are collinear");
    return plane(plane_from_normal((*a + *b + *p) * (1.0 / 3.0), n, *b - *a));
  }
  Outcome<ConstructionGeometry> operator()(const ck::TangentAtPointPlane& r) const {
    VX_TRY(p, resolve_point(c, r.point));
    VX_TRY(n, tangent_plane_at(c, r.face, *p));
    return plane(plane_from_normal(*p, *n, std::nullopt));
  }
  Outcome<ConstructionGeometry> operator()(const ck::PathPlane& r) const {
    VX_TRY(s, path_point_at_ratio(c, r.path, r.ratio));
    // Taking the tangent as the normal makes the plane cut the path at a right angle at the chosen
    // ratio.
    return plane(plane_from_normal(s->point, s->tangent, std::nullopt));
  }
  Outcome<ConstructionGeometry> operator()(const ck::CylinderAxis& r) const {
    // Wraps the face as an axis reference, so that resolve_axis alone decides which faces have an
    // axis.
    VX_TRY(a, resolve_axis(c, doc::axis_ref::Face{r.face}));
    return cv::Axis{a->origin, normalize_or_zero(a->direction)};
  }
  Outcome<ConstructionGeometry> operator()(const ck::PerpendicularAxis& r) const {
    VX_TRY(p, resolve_point(c, r.point));
    VX_TRY(n, tangent_plane_at(c, r.face, *p));
    return cv::Axis{*p, normalize_or_zero(*n)};
  }
  Outcome<ConstructionGeometry> operator()(const ck::TwoPlanesAxis& r) const {
    VX_TRY(a, resolve_plane(c, r.a));
    VX_TRY(b, resolve_plane(c, r.b));
    VX_TRY(line, plane_plane_line({a->origin, a->normal}, {b->origin, b->normal}));
    return cv::Axis{line->point, normalize_or_zero(line->direction)};
  }
  Outcome<ConstructionGeometry> operator()(const ck::TwoPointsAxis& r) const {
    VX_TRY(p, resolve_point(c, r.a));
    VX_TRY(q, resolve_point(c, r.b));
    const double d = distance(*q, *p);
    // Checked before the division by d. The axis starts at the first point and runs to the second,
    // so swapping the two reverses it.
    if (d < 1e-12) return text_failure("les deux points sont confondus", "the two points are coincident");
    return cv::Axis{*p, (*q - *p) * (1.0 / d)};
  }
  Outcome<ConstructionGeometry> operator()(const ck::EdgeAxis& r) const {
    VX_TRY(a, resolve_axis(c, r.edge));
    return cv::Axis{a->origin, normalize_or_zero(a->direction)};
  }
  Outcome<ConstructionGeometry> operator()(const ck::VertexPoint& r) const {
    VX_TRY(p, resolve_point(c, r.point));
    return cv::Point{*p};
  }
  Outcome<ConstructionGeometry> operator()(const ck::CenterPoint& r) const {
    VX_TRY(p, resolve_point(c, r.center));
    return cv::Point{*p};
  }
  Outcome<ConstructionGeometry> operator()(const ck::TwoEdgesPoint& r) const {
    VX_TRY(a, resolve_axis(c, r.a));
    VX_TRY(b, resolve_axis(c, r.b));
    VX_TRY(p, line_line_midpoint({a->origin, a->direction}, {b->origin, b->direction}));
    return cv::Point{*p};
  }
  Outcome<ConstructionGeometry> operator()(const ck::ThreePlanesPoint& r) const {
    VX_TRY(a, resolve_plane(c, r.a));
    VX_TRY(b, resolve_plane(c, r.b));
    VX_TRY(p, resolve_plane(c, r.c));
    const Point3 na = a->normal, nb = b->normal, nc = p->normal;
    // The triple product of the normals, which is zero when two planes are parallel or all three
    // are parallel to one line. The point then follows from Cramer's rule: for x = 1, y = 2 and z
    // = 3 det is 1 and the sum is (1, 2, 3).
    const double det = dot(na, cross(nb, nc));
    if (std::abs(det) < 1e-12)
      return text_failure("les trois plans n'ont pas de point commun", "the three planes have no common point");
    const Point3 sum =
        cross(nb, nc) * dot(na, a->origin) + cross(nc, na) * dot(nb, b->origin) + cross(na, nb) * dot(nc, p->origin);
    return cv::Point{sum * (1.0 / det)};
  }
  Outcome<ConstructionGeometry> operator()(const ck::EdgePlanePoint& r) const {
    VX_TRY(a, resolve_axis(c, r.edge));
    VX_TRY(p, resolve_plane(c, r.plane));
    VX_TRY(q, line_plane_intersection({a->origin, a->direction}, {p->origin, p->normal}));
    return cv::Point{*q};
  }
  Outcome<ConstructionGeometry> operator()(const ck::PathPoint& r) const {
    VX_TRY(s, path_point_at_ratio(c, r.path, r.ratio));
    return cv::Point{s->point};
  }
  Outcome<ConstructionGeometry> operator()(const ck::CoordinatesPoint& r) const { return cv::Point{{r.x, r.y, r.z}}; }
  Outcome<ConstructionGeometry> operator()(const ck::PlanePoint& r) const {
    VX_TRY(p, resolve_plane(c, r.plane));
    const PlaneFrame& f = p->frame;
    const Point3 n = normalize_or_zero(cross(f.x_axis, f.y_axis));
    // The coordinates count from the foot of the perpendicular dropped from the model origin onto
    // the plane, not from the frame's origin. A frame at (7, 0, 5) with the x and y axes and
    // coordinates 2 and 3 gives (2, 3, 5); the 7 has no effect.
    return cv::Point{n * dot(f.origin, n) + f.x_axis * r.x + f.y_axis * r.y};
  }
  Outcome<ConstructionGeometry> operator()(const ck::FacePoint& r) const {
    VX_TRY(f, find_reference_face(c.topology, r.face));
    // The stored point is carried along and projected again at each evaluation, so it follows the
    // face when the part changes.
    return cv::Point{face_surface_point(*f, vec(r.at), vec(r.anchor))};
  }
  Outcome<ConstructionGeometry> operator()(const ck::CoordinateSystem& r) const {
    std::array<std::optional<Point3>, 3> slots;
    const std::optional<doc::AxisRef>* refs[3] = {&r.x, &r.y, &r.z};
    for (std::size_t i = 0; i < 3; ++i) {
      // An axis without a reference leaves its slot empty for frame_from_axes to deal with, and
      // its flip flag has no effect.
      if (!*refs[i]) continue;
      VX_TRY(d, slot_direction(**refs[i]));
      slots[i] = r.flip[i] ? -*d : *d;
    }
    // The axes come before the origin, so a bad axis is reported even when the origin cannot be
    // resolved either.
    VX_TRY(axes, frame_from_axes(slots));
    VX_TRY(o, resolve_point(c, r.origin));
    return rotated_frame(*axes, *o, r.offset, r.rotation);
  }
  Outcome<ConstructionGeometry> operator()(const ck::External& r) const {
    // The geometry is stored in the record itself, so nothing is resolved in the context and this
    // kind does not fail. The lambdas state their return type because std::visit needs the same
    // one from each.
    return std::visit(
        record::overloaded{
            [](const doc::external_geometry::Plane& g) -> ConstructionGeometry {
              return cv::Plane{vec(g.origin), vec(g.x), vec(g.y)};
            },
            [](const doc::external_geometry::Axis& g) -> ConstructionGeometry {
              return cv::Axis{vec(g.origin), vec(g.direction)};
            },
            [](const doc::external_geometry::Point& g) -> ConstructionGeometry { return cv::Point{vec(g.value)}; },
        },
        r.value.geometry);
  }

  // A planar face gives its normal; every other reference its axis direction.
  Outcome<Point3> slot_direction(const doc::AxisRef& ref) const {
    if (const auto* face = std::get_if<doc::axis_ref::Face>(&ref)) {
      VX_TRY(f, find_reference_face(c.topology, face->value));
      // A face that is not planar falls through to resolve_axis with the same reference.
      if (surface_kind(*f) == SurfaceKind::Plane) return normalize_or_zero(f->normal);
    }
    VX_TRY(a, resolve_axis(c, ref));
    return a->direction;
  }
};

#undef VX_TRY

}  // namespace

Outcome<ConstructionGeometry> evaluate_construction(const doc::Construction& r, const ReferenceContext& context) {
  return std::visit(Evaluator{context}, r);
}

}  // namespace vx::features
