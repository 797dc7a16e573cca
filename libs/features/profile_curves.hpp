#pragma once
// Profile curves of a 2D sketch: every line, arc, circle, spline, ellipse, conic and text outline as a
// plain curve with its entity's name ("L3", "A1", "T0" ...), open curves between shared joints, coarse
// fixed-count sampling, polylines through chains of curves, and curves placed in 3D on the sketch plane.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "features/vec.hpp"
#include "kernel/traits/curves.hpp"
#include "kernel/traits/profile_input.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::features {

using kernel::traits::Placement;
using kernel::traits::ProfileCurve;
// The placed plane of a sketch: sketch point (u, v) lies at origin + u x_axis + v y_axis.
using SketchFrame = Placement;
using PlaneFrame = Placement;

struct NamedCurve {
  std::string name;
  ProfileCurve curve;
  bool operator==(const NamedCurve&) const = default;
};

using Joints = std::vector<Point2>;

// The sides of a closed polygon as lines named prefix + index of their first corner; sides shorter than
// 1e-9 are left out (their index is skipped, so names stay those of the corners).
std::vector<NamedCurve> polygon_profile_lines(const std::vector<Point2>& points, std::string_view prefix);

// An open curve whose ends lie on joints `start` and `end` of the caller's joint list.
struct SketchEdge {
  NamedCurve curve;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const SketchEdge&) const = default;
};

struct SketchGraph {
  std::vector<SketchEdge> edges;
  std::vector<std::vector<NamedCurve>> closed_loops;
  bool operator==(const SketchGraph&) const = default;
};

// The sketch's curves in the fixed order lines, arcs, splines, conics, ellipses, texts, circles; the
// axis lines never; construction curves only when asked. Entities naming points outside the sketch are
// passed over (validate the sketch first to report them).
SketchGraph collect_sketch_edges(const sketch::Sketch& s, Joints& joints, bool keep_construction);

ProfileCurve snap_curve_ends(const ProfileCurve& curve, Point2 start, Point2 end);
// The coarse polyline of the curve without its closing point.
std::vector<Point2> sample_profile_curve(const ProfileCurve& curve);
// The point that ends the curve's polyline: none for circles, ellipses, closed splines, empty lists.
std::optional<Point2> closing_point(const ProfileCurve& curve);
// The curve's first point where it has one (the origin for circles and ellipses); none for empty lists.
std::optional<Point2> curve_start_point(const ProfileCurve& curve);
std::optional<Point2> curve_end_point(const ProfileCurve& curve);

std::vector<Point2> profile_polyline(std::span<const NamedCurve> curves);

bool curve_is_construction(const sketch::Sketch& s, std::string_view name);

// A curve placed in 3D for display, picking and measuring.
struct PlacedCurve {
  std::optional<std::uint64_t> slot_a;
  std::optional<std::uint64_t> slot_b;
  std::optional<Point3> centre;
  Point3 normal;
  double radius = 0.0;
  std::vector<Point3> points;
  Point3 middle;
  double length = 0.0;
  bool flag = false;
  std::string name;
  bool construction = false;
  bool operator==(const PlacedCurve&) const = default;
};

Point3 place_on_frame(const SketchFrame& frame, Point2 p);
std::optional<PlacedCurve> place_curve(const NamedCurve& curve, const SketchFrame& frame, Point3 normal,
                                       const sketch::Sketch& s);
std::vector<PlacedCurve> placed_sketch_curves(const sketch::Sketch& s, const SketchFrame& frame);

}  // namespace vx::features
