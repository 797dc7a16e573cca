#pragma once
// Between the 3D scene and the screen: the ray through a screen point, the projection of points, the
// world vector under a drag, the screen runs of an edge polyline and dashed polylines clipped to a
// rectangle. Screen points are in points with y down; shapes come back as data for a painter.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/traits/view_tolerance.hpp"
#include "render/camera_ops.hpp"

namespace vx::render {

struct Ray {
  Point3f origin{};
  Point3f direction{};  // unit, or zero
  bool valid = false;   // whether the direction could be normalised
};

// Through the near and far points under (x, y) of the view `rect`.
Ray screen_ray(const OrbitCamera& camera, const ScreenRect& rect, Point2f point);
// The pointer's ray in double precision, its direction normalised again: the one ray of the gizmos, the
// 3D sketch and the plane handles. None when the view cannot be inverted (its start is then not finite).
struct PointerRay {
  std::array<double, 3> start{};
  std::array<double, 3> direction{};
};
std::optional<PointerRay> pointer_ray(const OrbitCamera& camera, const ScreenRect& rect, Point2f pointer);
// Points behind the eye are not rejected: their clip w is clamped at 1e-6.
Point2f project_point(const OrbitCamera& camera, const ScreenRect& rect, Point3f point);
// The screen point of a point in front of the eye; none for one on or behind the camera plane (clip w at
// most 1e-6), which would otherwise land mirrored, near the centre when it lies near the axis.
std::optional<Point2f> visible_point(const OrbitCamera& camera, const ScreenRect& rect, Point3f point);
// The world vector that moves a point on the plane through the target with a drag of (dx, dy).
Point3f screen_delta_to_world(const Viewport& viewport, const ScreenRect& rect, Point2f delta);

// The screen strips of edge polyline `edge` (none when it does not exist): the section plane cuts the
// points it removes, and each run of at least two kept points is one open strip.
std::vector<std::vector<Point2f>> edge_polyline_runs(const Viewport& viewport, const OrbitCamera& camera,
                                                     const ScreenRect& rect, std::uint32_t edge);

// A clip rectangle by its corners.
struct ClipRect {
  Point2f min{};
  Point2f max{};
};
// The polyline clipped to `clip` (Liang-Barsky in double precision), cut into runs where it leaves,
// jumps by more than 0.01 points or meets a non-finite point, each run turned into dashes of `dash`
// with gaps of `gap` starting afresh at the run's start; a dash or gap of 0 or less leaves the run
// whole. Appends one strip per dash.
void clip_polyline_shapes(const ClipRect& clip, const std::vector<Point2f>& points, float dash, float gap,
                          std::vector<std::vector<Point2f>>& out);

// What the view-dependent samplers need of this view: its world-to-clip matrix, the eye, the view's
// height in pixels (`rect` is in points), the camera's kind, distance, field of view and near distance.
kernel::traits::ViewFrustum view_frustum(const OrbitCamera& camera, const ScreenRect& rect, float pixels_per_point);

// The inverse of a 4 x 4 column-major matrix; all zeros when it is singular.
Matrix4f invert(const Matrix4f& m);

}  // namespace vx::render
