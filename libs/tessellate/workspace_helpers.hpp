#pragma once
// Small geometric helpers of the sketch workspace, sketch links, lofts and measurement: screen-space
// picking of 3D polylines, snap targets, the move/rotate/scale point transforms, the spline-point test
// of deletion, new texts, the centre of a body's faces and a face's tangent direction.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/traits/curves.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::tessellate {

using kernel::traits::Point2;
using kernel::traits::Point3;

using ProjectionMatrix = std::array<std::array<float, 4>, 4>;  // four columns

// A viewport as picking sees it: the camera's view-projection for an aspect ratio, and the viewport's
// rectangle in screen pixels.
struct ScreenView {
  std::function<ProjectionMatrix(float aspect)> projection;
  std::array<float, 2> rect_min{};
  std::array<float, 2> rect_max{};
};

struct PolylineHit {
  std::uint64_t id = 0;
  double distance = 0.0;  // pixels
  bool operator==(const PolylineHit&) const = default;
};

// The pointer's distance in pixels to the projected polyline; none below two points.
std::optional<PolylineHit> polyline_screen_distance(std::uint64_t id, const ScreenView& view, double x, double y,
                                                    std::span<const Point3> points);

struct SnapCircle {
  Point2 centre;
  double radius = 0.0;
  bool operator==(const SnapCircle&) const = default;
};

// What the sketch workspace snaps to: a polyline, or the infinite line through its first two points,
// optionally lying on a circle. Its closest point is the nearest perpendicular foot on the lines
// through consecutive points (not held to the segments), pushed onto the circle when there is one.
struct SnapTarget {
  std::vector<Point2> points;
  bool infinite_line = false;
  std::optional<SnapCircle> circle;
  bool operator==(const SnapTarget&) const = default;
};

struct SnapPoint {
  double distance = 0.0;
  Point2 point;
  bool operator==(const SnapPoint&) const = default;
};

// None for a target without points.
std::optional<SnapPoint> snap_target_closest_point(const SnapTarget& target, double x, double y);

struct IndexedSnapTarget {
  std::size_t index = 0;  // in the caller's list
  const SnapTarget* target = nullptr;
};

struct SnapHit {
  double distance = 0.0;
  Point2 point;
  std::size_t index = 0;
  bool operator==(const SnapHit&) const = default;
};

// The nearest target strictly within `snap_distance`; ties go to the earlier target.
std::optional<SnapHit> nearest_snap_target(std::span<const IndexedSnapTarget> targets, double x, double y,
                                           double snap_distance);

// pivot + R(theta) (point - pivot) + offset, theta given by its cosine and sine.
Point2 rotate_about(Point2 pivot, Point2 offset, double cos_theta, double sin_theta, Point2 point);
Point2 scale_about(Point2 centre, double factor, Point2 point);

// Whether some id is a point of none of the splines.
bool has_point_outside_splines(std::span<const sketch::PointId> points, std::span<const sketch::Spline> splines);

// Appends a left-aligned plain text at the anchor; returns its index.
std::size_t add_text(sketch::Sketch& s, sketch::PointId anchor, std::string content, double height);

// The area-weighted centre of faces [start, end); none for an empty or out-of-range span or no area.
std::optional<Point3> faces_centroid(std::span<const kernel::adapter::FaceRecord> faces, std::size_t start,
                                     std::size_t end);

// The normal of the plane tangent to the body at a point on the named face (hinted by the face's
// centre), or none when it cannot be found.
using TangentNormal = std::function<std::optional<Point3>(const std::string& face, Point3 hint, Point3 point)>;

// A unit direction across the face, perpendicular to `s` and its normal, pointing from the face's
// centre towards r; the zero vector when `s` is parallel to the normal. None for a face index beyond
// the faces. `names` may be shorter than `faces`.
std::optional<Point3> face_tangent_direction(std::span<const kernel::adapter::FaceRecord> faces,
                                             std::span<const std::string> names, const TangentNormal& tangent,
                                             Point3 r, Point3 s, std::size_t face);

std::string projection_changed_message();

// What a projection link gives the sketch: the linked points in plane coordinates.
struct LinkResult {
  std::vector<Point2> points;
  bool operator==(const LinkResult&) const = default;
};

// P in the plane's coordinates ((P - O).X, (P - O).Y); X and Y unit.
LinkResult projected_point_result(Point3 origin, Point3 x_axis, Point3 y_axis, Point3 point);

}  // namespace vx::tessellate
