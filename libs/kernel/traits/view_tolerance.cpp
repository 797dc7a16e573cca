/*
 * Turns a view and a box into a sampling tolerance. Each entry point maps the box's corners into
 * model space and collects them in a float box; a shared step then rejects it if it lies off
 * screen, or measures its distance from the eye and converts a quarter pixel to world units. The
 * last two functions wrap this as callbacks for the samplers.
 */
#include "kernel/traits/view_tolerance.hpp"

#include <cmath>
#include <limits>

namespace vx::kernel::traits {
namespace {

using Vec3f = std::array<float, 3>;

// Bounds in 32-bit floats over points reckoned in 64-bit ones; a NaN coordinate leaves them as they are.
struct BoxF {
  // Starting inverted, with min above max, lets the first point set both bounds.
  Vec3f min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec3f max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  void add(Point3 p) {
    const Vec3f f{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    for (int c = 0; c < 3; ++c) {
      if (f[c] < min[c]) min[c] = f[c];
      if (f[c] > max[c]) max[c] = f[c];
    }
  }
};

// A quarter of the world size of one pixel at the box's distance from the eye (the view's distance
// when orthographic), in the view's own 32-bit arithmetic.
std::optional<double> box_tolerance(const ViewFrustum& view, const BoxF& box) {
  if (box_outside_view(view.view_projection, box.min, box.max)) return std::nullopt;
  float d = view.ortho_distance;
  if (!view.orthographic) {
    float d2 = 0.0f;
    // Clamping the eye to the box gives the box's nearest point. An eye at z = 100 over a box
    // ending at z = 60 is 40 away; an eye inside gives 0.
    for (int c = 0; c < 3; ++c) {
      float q = view.eye[c];
      if (q < box.min[c]) q = box.min[c];
      if (q > box.max[c]) q = box.max[c];
      const float e = q - view.eye[c];
      d2 += e * e;
    }
    // The near distance is the floor, so an eye inside the box cannot give a zero tolerance.
    d = std::fmax(std::sqrt(d2), view.near);
  }
  // The view is 2 d tan(fov / 2) high at distance d. With a tangent of 0.5, d = 100 and 1000
  // pixels, a pixel is 0.1 and the result 0.025. Heights below 1 count as 1, which avoids dividing
  // by zero.
  const float t = std::tan(view.fov_y * 0.5f) * (d + d) / std::fmax(view.viewport_height, 1.0f);
  return static_cast<double>(t) * 0.25;
}

}  // namespace

std::array<std::array<float, 4>, 8> box_corners_transformed(const std::array<float, 3>& min,
                                                            const std::array<float, 3>& max,
                                                            const std::array<std::array<float, 4>, 4>& m) {
  std::array<std::array<float, 4>, 8> out{};
  for (std::size_t corner = 0; corner < 8; ++corner) {
    const float x = (corner & 1) != 0 ? max[0] : min[0];
    const float y = (corner & 2) != 0 ? max[1] : min[1];
    const float z = (corner & 4) != 0 ? max[2] : min[2];
    for (std::size_t r = 0; r < 4; ++r) out[corner][r] = ((x * m[0][r] + y * m[1][r]) + z * m[2][r]) + m[3][r];
  }
  return out;
}

bool box_outside_view(const std::array<std::array<float, 4>, 4>& m, const std::array<float, 3>& min,
                      const std::array<float, 3>& max) {
  // Each flag survives only if all eight corners lie beyond its plane. A box whose corners are
  // outside different planes is therefore kept, even if none of it shows.
  bool left = true, right = true, below = true, above = true, behind = true, beyond = true;
  for (const std::array<float, 4>& c : box_corners_transformed(min, max, m)) {
    left = left && c[0] < -c[3];
    right = right && c[0] > c[3];
    below = below && c[1] < -c[3];
    above = above && c[1] > c[3];
    behind = behind && c[2] < 0.0f;
    beyond = beyond && c[2] > c[3];
  }
  return left || right || below || above || behind || beyond;
}

std::optional<double> view_tolerance_of_plane_box(const SketchPlaneView& view, Point2 low, Point2 high) {
  const Point3 o = view.origin, x = view.x_axis, y = view.y_axis;
  BoxF box;
  // The mapping is affine, so the four corners bound the whole rectangle, also on a tilted plane.
  for (const Point2 p : {low, Point2{high.x, low.y}, Point2{low.x, high.y}, high})
    box.add({(p.x * x.x + p.y * y.x) + o.x, (p.x * x.y + p.y * y.y) + o.y, (p.x * x.z + p.y * y.z) + o.z});
  return box_tolerance(view.view, box);
}

std::optional<double> view_tolerance_of_mapped_box(const ViewFrustum& view, const std::function<Point3(Point3)>& map,
                                                   Point3 low, Point3 high) {
  BoxF box;
  for (int corner = 0; corner < 8; ++corner) {
    const Point3 p{(corner & 1) != 0 ? high.x : low.x, (corner & 2) != 0 ? high.y : low.y,
                   (corner & 4) != 0 ? high.z : low.z};
    // An empty function means the points are already in model space.
    box.add(map ? map(p) : p);
  }
  return box_tolerance(view, box);
}

ViewTolerance view_tolerance(SketchPlaneView view) {
  // The view is captured by value, so the policy does not depend on the caller's object staying
  // alive.
  return {[view](Point2 min, Point2 max) { return view_tolerance_of_plane_box(view, min, max); }};
}

ViewTolerance3d view_tolerance_3d(ViewFrustum view, std::function<Point3(Point3)> map) {
  return {[view, map = std::move(map)](Point3 min, Point3 max) {
    return view_tolerance_of_mapped_box(view, map, min, max);
  }};
}

}  // namespace vx::kernel::traits
