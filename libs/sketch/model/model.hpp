#pragma once
// Creating a sketch and appending entities. Operations never check the ids they are given (see
// validate.hpp for data from outside) and append at the ends of the lists, so no id changes.
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Origin (0, 0) and the fixed axis end points (1, 0), (0, 1); the X and Y axis construction lines.
Sketch empty_sketch();

PointId add_point(Sketch& s, double x, double y);
LineId add_line(Sketch& s, PointId a, PointId b);
CircleId add_circle(Sketch& s, PointId center, double radius);
// The end points are found or added at the arc's ends and tied by ArcEndpoint (Start, then End).
std::tuple<ArcId, PointId, PointId> add_arc(Sketch& s, PointId center, double radius, double start,
                                            double end);
// The same, the end points found or added by `end_point` (x, y), which a caller adding many curves
// answers from an index instead of a look at every point.
std::tuple<ArcId, PointId, PointId> add_arc(Sketch& s, PointId center, double radius, double start, double end,
                                            const std::function<PointId(double, double)>& end_point);

struct Rectangle {
  PointId p0, p1, p2, p3;
  LineId l0, l1, l2, l3;
};
Rectangle add_rectangle(Sketch& s, double x, double y, double width, double height);
std::vector<LineId> add_polygon(Sketch& s, PointId center, double radius, std::uint64_t count,
                                double phase);
SplineId add_spline(Sketch& s, std::vector<PointId> points);

bool is_empty_sketch(const Sketch& s);
std::optional<LineId> first_centerline(const Sketch& s);
std::vector<DVec2> isolated_point_positions(const Sketch& s);
void set_label_shift(Sketch& s, const Constraint& c, double dx, double dy);
std::size_t unlink_points(Sketch& s, const SketchSelection& selection);

// The points a selection moves: its points, then the points of its curves and text anchors, each
// once; never the origin or the axes' unit points.
std::vector<PointId> selection_points(const Sketch& s, const SketchSelection& selection);

// First point closer than 1e-7 (the axes' end points never match), else a new free point.
PointId find_or_add_point(Sketch& s, double x, double y);
// True when the point is the origin, fixed, or belongs to anything but the excepted line.
bool point_is_used(const Sketch& s, PointId p, std::optional<LineId> except = std::nullopt);
bool point_has_constraints(const Sketch& s, PointId p);
// True when a curve, a text or an ArcEndpoint constraint uses the point (fixed or not).
bool point_in_entity(const Sketch& s, PointId p);

// Whether a point is one of the two axes' end points.
bool is_axis_end(const Sketch& s, std::uint64_t point);

// The point bound to an arc's end by the last ArcEndpoint constraint naming that end.
std::optional<PointId> arc_end_point(const Sketch& s, ArcId arc, ArcEnd end);

}  // namespace vx::sketch
