#include "assembly/frame.hpp"

#include <cmath>

#include "record/overloaded.hpp"

namespace vx::assembly {

namespace efk = element_frame_kind;

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 unit(const Vec3& a) {
  const double n = norm(a);
  if (!(n > 0.0) || !std::isfinite(n)) return {0.0, 0.0, 0.0};
  return scale(a, 1.0 / n);
}

Quat quat_mul(const Quat& a, const Quat& b) {
  const auto [ax, ay, az, aw] = a;
  const auto [bx, by, bz, bw] = b;
  return {aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
          aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz};
}

Quat quat_normalized(const Quat& q) {
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!(n > 0.0) || !std::isfinite(n)) return identity_rotation;
  return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

Vec3 rotate(const Quat& q, const Vec3& v) {
  const Vec3 u{q[0], q[1], q[2]};
  const double w = q[3];
  return add(add(scale(v, w * w - dot(u, u)), scale(u, 2.0 * dot(u, v))), scale(cross(u, v), 2.0 * w));
}

Quat rotation_vector_quat(const Vec3& v) {
  const double theta = norm(v);
  if (theta == 0.0) return identity_rotation;
  const double s = std::sin(theta / 2.0) / theta;
  return {v[0] * s, v[1] * s, v[2] * s, std::cos(theta / 2.0)};
}

Vec3 frame_point(const ElementFrame& frame) {
  return std::visit(
      record::overloaded{[](const efk::Plane& f) { return f.point; }, [](const efk::Axis& f) { return f.point; },
                         [](const efk::Point& f) { return f.point; }, [](const efk::Frame& f) { return f.origin; }},
      frame);
}

Vec3 frame_direction(const ElementFrame& frame) {
  return std::visit(
      record::overloaded{[](const efk::Plane& f) { return f.normal; }, [](const efk::Axis& f) { return f.direction; },
                         [](const efk::Point&) {
                           return Vec3{0.0, 0.0, 0.0};
                         },
                         [](const efk::Frame& f) { return cross(f.x_axis, f.y_axis); }},
      frame);
}

ElementFrame place_element_frame(const ElementFrame& frame, const Quat& r, const Vec3& t) {
  auto at = [&](const Vec3& p) { return add(rotate(r, p), t); };
  return std::visit(record::overloaded{[&](const efk::Plane& f) -> ElementFrame {
                                         return efk::Plane{at(f.point), rotate(r, f.normal)};
                                       },
                                       [&](const efk::Axis& f) -> ElementFrame {
                                         return efk::Axis{at(f.point), rotate(r, f.direction), f.radius};
                                       },
                                       [&](const efk::Point& f) -> ElementFrame { return efk::Point{at(f.point)}; },
                                       [&](const efk::Frame& f) -> ElementFrame {
                                         return efk::Frame{at(f.origin), rotate(r, f.x_axis), rotate(r, f.y_axis)};
                                       }},
                    frame);
}

doc::Transform compose_transform(const doc::Transform& outer, const doc::Transform& inner) {
  const Quat ro = quat_normalized(outer.rotation);
  const Quat ri = quat_normalized(inner.rotation);
  doc::Transform out;
  out.rotation = quat_normalized(quat_mul(ro, ri));
  out.translation = add(rotate(ro, inner.translation), outer.translation);
  return out;
}

}  // namespace vx::assembly
