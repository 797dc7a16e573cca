#pragma once
// Kernel-neutral curve records in which profiles and paths travel between sketch evaluation, feature
// evaluation, the samplers and the kernel adapter, and the small helpers on them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace vx::kernel::traits {

struct Point2 {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Point2&) const = default;
};

struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(const Point3&) const = default;
};

// A curve in a sketch plane. The variant index is the tag: Line 0 .. Ellipse 6.
namespace profile {
struct Line {
  Point2 start, end;
  bool operator==(const Line&) const = default;
};
struct Arc {  // through three points, from start through mid to end
  Point2 start, mid, end;
  bool operator==(const Arc&) const = default;
};
struct Circle {
  Point2 centre;
  double radius = 0.0;
  bool clockwise = false;
  bool operator==(const Circle&) const = default;
};
struct Polyline {
  std::vector<Point2> points;
  bool operator==(const Polyline&) const = default;
};
struct Bezier {  // a control point beyond the end of the weights has weight 1
  std::vector<Point2> points;
  std::vector<double> weights;
  bool operator==(const Bezier&) const = default;
};
struct Spline {
  std::vector<Point2> points;
  std::vector<double> knots;  // flat, repeated knots repeated
  std::uint64_t degree = 3;
  bool periodic = false;
  bool operator==(const Spline&) const = default;
};
struct Ellipse {
  Point2 centre;
  Point2 major;  // from the centre to the end of the major axis
  double minor = 0.0;
  bool clockwise = false;
  bool operator==(const Ellipse&) const = default;
};
}  // namespace profile

using ProfileCurve = std::variant<profile::Line, profile::Arc, profile::Circle, profile::Polyline,
                                  profile::Bezier, profile::Spline, profile::Ellipse>;

// A curve in model space. The variant index is the tag: Line 0 .. Circle 3.
namespace space {
struct Line {
  Point3 start, end;
  bool operator==(const Line&) const = default;
};
struct Arc {
  Point3 start, mid, end;
  bool operator==(const Arc&) const = default;
};
struct Spline {  // the interpolating cubic through the points
  std::vector<Point3> points;
  bool operator==(const Spline&) const = default;
};
struct Circle {
  Point3 centre;
  Point3 axis;  // unit normal of the circle's plane
  double radius = 0.0;
  bool operator==(const Circle&) const = default;
};
}  // namespace space

using SpaceCurve = std::variant<space::Line, space::Arc, space::Spline, space::Circle>;

enum class FileFormat : std::uint8_t { Step, Iges, Stl };

// The exchange format a file name (bare or with directories) asks for by its extension.
std::optional<FileFormat> exchange_format_from_name(std::string_view name);

// The same geometry run the other way.
ProfileCurve reverse_profile_curve(const ProfileCurve& curve);

// Where a path curve starts; none for a spline without points.
std::optional<Point3> path_curve_start(const SpaceCurve& curve);

}  // namespace vx::kernel::traits
