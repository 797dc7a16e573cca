#include "render/camera_ops.hpp"

#include <algorithm>
#include <cmath>

namespace vx::render {

namespace {

using V = std::array<double, 3>;

V sub(V a, V b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(V a, V b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V scale(V a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
V add(V a, V b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V widen(const Point3f& p) { return {p[0], p[1], p[2]}; }

V normalized(V v) {
  const double n = std::sqrt(dot(v, v));
  if (!(n > 0.0) || !std::isfinite(n)) return {0, 0, 0};
  return scale(v, 1.0 / n);
}

struct Basis {
  V eye, right, up, forward;
};

Basis basis(const Camera& c) {
  const V eye = widen(camera_eye(c));
  const V forward = normalized(sub(widen(c.target), eye));
  const V right = widen(camera_view(c));
  return {eye, right, cross(right, forward), forward};
}

}  // namespace

Point3f camera_eye(const Camera& c) {
  const double cp = std::cos(c.pitch), d = c.distance;
  return {static_cast<float>(c.target[0] + d * cp * std::cos(c.yaw)),
          static_cast<float>(c.target[1] + d * cp * std::sin(c.yaw)),
          static_cast<float>(c.target[2] + d * std::sin(c.pitch))};
}

void camera_orbit(Camera& camera, float yaw, float pitch, float roll) {
  camera.yaw += yaw;
  camera.pitch += pitch;
  camera.roll += roll;
}

Point3f camera_view(const Camera& c) {
  const double sy = std::sin(c.yaw), cy = std::cos(c.yaw), sp = std::sin(c.pitch), cp = std::cos(c.pitch);
  const V forward{-cp * cy, -cp * sy, -sp};
  V up{-sp * cy, -sp * sy, cp};
  // Roll turns the up vector about the view axis (Rodrigues; up is perpendicular to it).
  up = add(scale(up, std::cos(c.roll)), scale(cross(forward, up), std::sin(c.roll)));
  const V right = normalized(cross(forward, up));
  return {static_cast<float>(right[0]), static_cast<float>(right[1]), static_cast<float>(right[2])};
}

std::optional<std::pair<Point2f, Point2f>> project_segment(const Camera& c, const ScreenRect& rect, Point3f a,
                                                           Point3f b) {
  const Basis k = basis(c);
  const auto to_camera = [&](Point3f p) {
    const V d = sub(widen(p), k.eye);
    return V{dot(d, k.right), dot(d, k.up), dot(d, k.forward)};
  };
  V pa = to_camera(a), pb = to_camera(b);
  const double near = std::max(static_cast<double>(c.near), 1e-6);
  if (pa[2] < near && pb[2] < near) return std::nullopt;
  const auto clip = [&](V& behind, const V& front) {
    const double t = (near - behind[2]) / (front[2] - behind[2]);
    behind = add(behind, scale(sub(front, behind), t));
    behind[2] = near;
  };
  if (pa[2] < near) clip(pa, pb);
  if (pb[2] < near) clip(pb, pa);
  const double aspect = rect.width / std::max(rect.height, 1.0f);
  const double half_tan = std::tan(c.fov / 2.0);
  const auto to_screen = [&](const V& p) {
    // Perspective divides by depth; the orthographic view spans the field of view at the orbit distance.
    const double depth = c.orthographic ? c.distance : p[2];
    const double ny = p[1] / (depth * half_tan);
    const double nx = p[0] / (depth * half_tan * aspect);
    return Point2f{static_cast<float>(rect.x + (nx + 1.0) / 2.0 * rect.width),
                   static_cast<float>(rect.y + (1.0 - ny) / 2.0 * rect.height)};
  };
  return std::pair{to_screen(pa), to_screen(pb)};
}

}  // namespace vx::render
