#pragma once
// The view side of the view-dependent sampling policies: a quarter of a pixel at a span's distance,
// and nothing for a span whose box the view does not see.
#include <array>
#include <functional>
#include <optional>

#include "kernel/traits/curves.hpp"
#include "kernel/traits/fine_sampling.hpp"

namespace vx::kernel::traits {

struct ViewFrustum {
  std::array<std::array<float, 4>, 4> view_projection{};  // four columns; visible: -w <= x, y <= w, 0 <= z <= w
  std::array<float, 3> eye{};
  float viewport_height = 0.0f;  // pixels
  bool orthographic = false;
  float ortho_distance = 0.0f;   // stands for the eye distance in an orthographic view
  float fov_y = 0.0f;            // full vertical angle, radians
  float near = 0.0f;             // smallest distance used
};

// A sketch plane seen in a 3D view: sketch coordinates (x, y) stand for origin + x X + y Y.
struct SketchPlaneView {
  ViewFrustum view;
  Point3 origin;
  Point3 x_axis{1, 0, 0};
  Point3 y_axis{0, 1, 0};
};

// The eight corners of the box (bit 0 of the index max x, bit 1 max y, bit 2 max z, else the minimum)
// through the matrix (four columns), each x c0 + y c1 + z c2 + c3 in single precision.
std::array<std::array<float, 4>, 8> box_corners_transformed(const std::array<float, 3>& min,
                                                            const std::array<float, 3>& max,
                                                            const std::array<std::array<float, 4>, 4>& matrix);

// Whether the view cannot see the box: all eight corners beyond one plane of the clip volume of
// `view_projection` (four columns, as ViewFrustum holds it).
bool box_outside_view(const std::array<std::array<float, 4>, 4>& view_projection, const std::array<float, 3>& min,
                      const std::array<float, 3>& max);

// The tolerance for a box of sketch coordinates, low corner (ua, va) to high corner (ub, vb), or none
// when the view does not see it.
std::optional<double> view_tolerance_of_plane_box(const SketchPlaneView& view, Point2 low, Point2 high);
// The same for a box of points that `map` places in model space.
std::optional<double> view_tolerance_of_mapped_box(const ViewFrustum& view, const std::function<Point3(Point3)>& map,
                                                   Point3 low, Point3 high);

ViewTolerance view_tolerance(SketchPlaneView view);
ViewTolerance3d view_tolerance_3d(ViewFrustum view, std::function<Point3(Point3)> map);

}  // namespace vx::kernel::traits
