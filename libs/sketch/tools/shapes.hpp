#pragma once
// Drawing tools that turn picked positions into sketch entities with the constraints that keep their
// shape: polygons, arcs through three points, arc slots, conics, slots, rectangles, circles, tangent
// arcs and circles, centre ellipses and midpoint lines. Each appends at the ends of the lists and
// returns none (changing nothing) when the picks define no shape.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// A regular polygon on a construction circle about `center`: n >= 3 vertices from angle `first`
// by `step` (negative for clockwise), held by PointOnCircle and EqualLength to the first side.
std::vector<LineId> add_polygon(Sketch& s, PointId center, double circumradius, double first, double step,
                                std::uint64_t n);

// P1 and P2 are the ends, P3 a point the arc passes through.
std::optional<ArcId> add_three_point_arc(Sketch& s, DVec2 p1, DVec2 p2, DVec2 p3);

// The slot along the arc about `center` from `start`, counter-clockwise towards the direction of
// `end_direction`: (outer arc, inner arc).
std::optional<std::pair<ArcId, ArcId>> add_arc_slot(Sketch& s, DVec2 center, DVec2 start, DVec2 end_direction,
                                                    double width);

// rho is clamped to [0.01, 0.99]; the apex is always a new point. None when start and end meet.
std::optional<ConicId> add_conic(Sketch& s, DVec2 start, DVec2 end, DVec2 apex, double rho);

struct EndDirection {
  DVec2 direction;  // unit, away from the curve's body; zero when the curve has no length
  std::variant<LineId, ArcId> curve;
  bool operator==(const EndDirection&) const = default;
};
// How the first line (else arc) ending at the point leaves it; the axes never count.
std::optional<EndDirection> line_arc_end_direction(const Sketch& s, PointId p);

// Straight slot between two end centres: (end arc at P1, end arc at P2).
std::optional<std::pair<ArcId, ArcId>> add_slot(Sketch& s, DVec2 p1, DVec2 p2, double width);

struct RectangleShape {
  std::array<PointId, 4> points;
  std::array<LineId, 4> lines;
  bool operator==(const RectangleShape&) const = default;
};
// First side P1 -> P2; P3 gives the height on its side.
std::optional<RectangleShape> add_three_point_rectangle(Sketch& s, DVec2 p1, DVec2 p2, DVec2 p3);
// Axis-aligned about the centre, with construction diagonals and the centre held at their midpoint.
std::optional<RectangleShape> add_center_rectangle(Sketch& s, DVec2 center, DVec2 corner);

// Vertex mode: P is a vertex; edge-midpoint mode: P is the middle of the first side (circumscribed).
// Fewer than 4 sides make a triangle; empty when P is on the centre.
std::vector<LineId> add_polygon_at_center(Sketch& s, DVec2 center, DVec2 p, std::uint64_t sides,
                                          bool edge_midpoint);
// P1P2 is the first side, the polygon lies on P3's side; empty when P1 = P2.
std::vector<LineId> add_polygon_on_edge(Sketch& s, DVec2 p1, DVec2 p2, std::uint64_t sides, DVec2 p3);

std::optional<CircleId> add_two_point_circle(Sketch& s, DVec2 p1, DVec2 p2);
std::optional<CircleId> add_three_point_circle(Sketch& s, DVec2 p1, DVec2 p2, DVec2 p3);
// The arc leaving the line or arc that ends at `start` tangentially and ending at `target`, running
// counter-clockwise from `from` to `to`; `start_first` when it leaves `start` counter-clockwise. None
// when no line or arc ends at `start` or `target` lies on its tangent.
struct TangentArcShape {
  DVec2 center;
  double radius = 0.0, from = 0.0, to = 0.0;
  bool start_first = true;
  bool operator==(const TangentArcShape&) const = default;
};
std::optional<TangentArcShape> tangent_arc_geometry(const Sketch& s, PointId start, DVec2 target);
std::optional<ArcId> add_tangent_arc(Sketch& s, PointId start, DVec2 target);

struct CircleShape {
  DVec2 center;
  double radius = 0.0;
  bool operator==(const CircleShape&) const = default;
};
// The circle tangent to two or three lines, on the pick's side of each.
std::optional<CircleShape> tangent_circle_geometry(const Sketch& s, const std::vector<LineId>& lines, DVec2 pick);
std::optional<CircleId> add_tangent_circle(Sketch& s, const std::vector<LineId>& lines, DVec2 pick);

// Centre M0, major axis end A, P a point on the ellipse.
std::optional<EllipseId> add_center_ellipse(Sketch& s, DVec2 center, DVec2 major, DVec2 p);
// None when the end is on the midpoint.
std::optional<LineId> add_midpoint_line(Sketch& s, DVec2 midpoint, DVec2 end);

}  // namespace vx::sketch
