#pragma once
// Small list mappings of points, faces and levels shared by feature construction, the sketch workspaces,
// the viewport and the result legend. Each is a pure function producing a new list in input order.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "features/profile_curves.hpp"
#include "features/topology.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::features {

// Each point moved by r along the left-hand normal of its neighbours' difference; a zero or non-finite
// difference leaves the point where it is.
std::vector<Point2> offset_polyline_2d(std::span<const Point2> points, double r);

// Of the start point and the points lifted onto the frame, the one with the smallest dot product with w
// (the earlier on equal values).
Point3 lowest_point_along(Point3 start, std::span<const Point2> points, const SketchFrame& frame, Point3 w);

// Of all the edges' polyline points, in order, the one with the largest dot product with d (the later on
// equal values); none without a point.
std::optional<Point3> farthest_point_along(std::span<const TopologyEdge> edges, Point3 d);

std::vector<Point3> plane_to_space(std::span<const Point2> points, const SketchFrame& frame);
std::vector<Point2> space_to_plane(std::span<const Point3> points, const SketchFrame& frame);

struct FaceWorkPlane {
  std::size_t face = 0;  // its position in the topology's faces
  std::string name;
  SketchFrame frame;
  bool operator==(const FaceWorkPlane&) const = default;
};
// A work plane on each planar face, x axis from X (or Y when X is along the normal).
std::vector<FaceWorkPlane> face_work_planes(const BodyTopology& topology);

struct EvenSample {
  Point3 point;
  double value = 0;
  bool operator==(const EvenSample&) const = default;
};
// m samples spread evenly over the given ones, each value divided by the scale.
std::vector<EvenSample> sample_evenly(std::span<const Point3> points, std::span<const double> values, std::size_t m,
                                      double scale);

// Whether an entry of the given unit axis points away from q on an axis other than its own.
bool axis_flag(Point3 axis, Point3 q);

// For each point of a section: the nearest of the candidate outline points (the first of equal ones), the
// outline's unit direction there from the point before to the point after (around a closed outline,
// clamped at an open one's ends), and the direction `face_direction` gives for that candidate, the point
// and that outline direction.
using FaceDirection = std::function<Point3(std::size_t candidate, Point3 point, Point3 direction)>;
std::vector<Point3> loft_section_directions(std::span<const Point3> points, std::span<const std::size_t> candidates,
                                            std::span<const Point3> outline, bool closed,
                                            const FaceDirection& face_direction);

// The twelve colours of the result legend, red, green and blue bytes.
std::array<std::array<std::uint8_t, 3>, 12> result_colour_bands(bool reversed);

// The first sketch point from `start` on closer to q than `radius`, the axes' unit points left out.
std::optional<std::size_t> nearest_sketch_point(const sketch::Sketch& s, std::size_t start, Point2 q, double radius);

}  // namespace vx::features
