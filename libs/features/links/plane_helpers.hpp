#pragma once
// Small geometry on sketch planes and reference frames: where two planes meet, where an edge crosses a
// plane, the nearest of a set of plane points, the counter-clockwise arc through three points, and
// vectors and points read in a construction element's frame.
#include <optional>
#include <utility>
#include <vector>

#include "features/construction_geometry.hpp"
#include "features/profile_curves.hpp"
#include "features/topology.hpp"

namespace vx::features {

// A model point in a sketch plane's coordinates: its offset from the origin along the two axes, with no
// check that it lies on the plane.
Point2 to_sketch_coords(const PlaneFrame& plane, Point3 p);
// Where the line through a and b meets the plane, anywhere along it; none when the line runs parallel
// to the plane or the frame's axes give no normal.
std::optional<Point3> line_plane_crossing(const PlaneFrame& plane, Point3 a, Point3 b);

// The line of both planes as its two points p − L·d and p + L·d, d = n_a × n_b, p the point of the
// line nearest a's origin; none for parallel planes.
std::optional<std::pair<Point3, Point3>> plane_intersection_line(const PlaneFrame& a, const PlaneFrame& b,
                                                                 double half_length);
std::vector<Point3> edge_plane_crossings(const PlaneFrame& plane, const TopologyEdge& edge);
std::optional<Point2> nearest_point_2d(std::vector<Point2> points, Point2 reference);

struct ArcThroughPoints {
  Point2 center;
  double radius = 0;
  Point2 start, end;
  double start_angle = 0, end_angle = 0;  // counter-clockwise; the end may exceed 2π
  bool operator==(const ArcThroughPoints&) const = default;
};
std::optional<ArcThroughPoints> arc_through_points(Point2 p1, Point2 p2, Point2 p3);

Point3 vector_in_frame(const ConstructionGeometry& frame, Point3 v);
Point3 point_in_frame(const ConstructionGeometry& frame, Point3 p);
Point3 point_from_frame(const ConstructionGeometry& frame, Point3 c);

}  // namespace vx::features
