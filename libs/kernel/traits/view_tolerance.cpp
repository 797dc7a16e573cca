#include "kernel/traits/view_tolerance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::kernel::traits {
namespace {

using Vec3f = std::array<float, 3>;

struct BoxF {
  Vec3f min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec3f max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  void add(const Vec3f& p) {
    for (int c = 0; c < 3; ++c) {
      min[c] = std::min(min[c], p[c]);
      max[c] = std::max(max[c], p[c]);
    }
  }
};

Vec3f to_float(Point3 p) { return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}; }

std::optional<double> box_tolerance(const ViewFrustum& view, const BoxF& box) {
  if (box_outside_view(view.view_projection, box.min, box.max)) return std::nullopt;
  double d = view.ortho_distance;
  if (!view.orthographic) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double e = view.eye[c];
      const double nearest = std::clamp(e, static_cast<double>(box.min[c]), static_cast<double>(box.max[c]));
      d2 += (e - nearest) * (e - nearest);
    }
    d = std::max(std::sqrt(d2), static_cast<double>(view.near));
  }
  return std::tan(static_cast<double>(view.fov_y) * 0.5) * 2.0 * d /
         std::max(static_cast<double>(view.viewport_height), 1.0) * 0.25;
}

}  // namespace

bool box_outside_view(const std::array<std::array<float, 4>, 4>& m, const std::array<float, 3>& min,
                      const std::array<float, 3>& max) {
  bool left = true, right = true, below = true, above = true, behind = true, beyond = true;
  for (int corner = 0; corner < 8; ++corner) {
    const float x = (corner & 1) != 0 ? max[0] : min[0];
    const float y = (corner & 2) != 0 ? max[1] : min[1];
    const float z = (corner & 4) != 0 ? max[2] : min[2];
    std::array<float, 4> c{};
    for (int r = 0; r < 4; ++r) c[r] = m[0][r] * x + m[1][r] * y + m[2][r] * z + m[3][r];
    left = left && c[0] < -c[3];
    right = right && c[0] > c[3];
    below = below && c[1] < -c[3];
    above = above && c[1] > c[3];
    behind = behind && c[2] < 0.0f;
    beyond = beyond && c[2] > c[3];
  }
  return left || right || below || above || behind || beyond;
}

std::optional<double> span_tolerance(const SketchPlaneView& view, Point2 min, Point2 max) {
  const Vec3f o = to_float(view.origin), x = to_float(view.x_axis), y = to_float(view.y_axis);
  BoxF box;
  for (const Point2 p : {min, Point2{max.x, min.y}, max, Point2{min.x, max.y}}) {
    const float u = static_cast<float>(p.x), v = static_cast<float>(p.y);
    box.add({o[0] + u * x[0] + v * y[0], o[1] + u * x[1] + v * y[1], o[2] + u * x[2] + v * y[2]});
  }
  return box_tolerance(view.view, box);
}

std::optional<double> span_tolerance(const ViewFrustum& view, const std::function<Point3(Point3)>& map, Point3 min,
                                     Point3 max) {
  BoxF box;
  for (int corner = 0; corner < 8; ++corner) {
    const Point3 p{(corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                   (corner & 4) != 0 ? max.z : min.z};
    box.add(to_float(map ? map(p) : p));
  }
  return box_tolerance(view, box);
}

ViewTolerance view_tolerance(SketchPlaneView view) {
  return {[view](Point2 min, Point2 max) { return span_tolerance(view, min, max); }};
}

ViewTolerance3d view_tolerance_3d(ViewFrustum view, std::function<Point3(Point3)> map) {
  return {[view, map = std::move(map)](Point3 min, Point3 max) { return span_tolerance(view, map, min, max); }};
}

}  // namespace vx::kernel::traits
