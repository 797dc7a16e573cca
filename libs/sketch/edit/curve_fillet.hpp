#pragma once
// The fillet between two picked curves: an arc of a given radius tangent to both, near the picks.
// Lines, circles and arcs are solved exactly; pairs with an ellipse or a spline on sampled shapes.
#include <cstdint>
#include <expected>
#include <optional>

#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/geometry/join_curve.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

enum class FilletKind : std::uint8_t { Line = 0, Circle = 1, Arc = 2, Ellipse = 3, Spline = 4 };

struct FilletCurve {
  FilletKind kind = FilletKind::Line;
  std::uint64_t index = 0;
  bool operator==(const FilletCurve&) const = default;
};

enum class FilletCurvesError : std::uint8_t { InvalidInput = 0, NoSolution = 1 };

namespace fillet {
// The exact form of an operand (a line by its first point and unit direction, a circle or arc by its
// full circle); none for a zero-length line, an ellipse, a spline or an index out of range.
std::optional<CurveFrame> curve_frame(const Sketch& s, const FilletCurve& c);
// The general form (a circle or arc as an ellipse with equal axes, a spline as its polyline).
std::optional<JoinCurve> curve_shape(const Sketch& s, const FilletCurve& c);
// 0 on the entity itself, a penalty on its extension only (lines 0.2, arcs and elliptical arcs 1).
double off_curve_penalty(const Sketch& s, const FilletCurve& c, DVec2 p);
}  // namespace fillet

// The new arc's index. Refusals leave the sketch unchanged so that callers may try other radii.
std::expected<ArcId, FilletCurvesError> fillet_curves(Sketch& s, const FilletCurve& first, const FilletCurve& second,
                                                      DVec2 pick1, DVec2 pick2, double radius);

}  // namespace vx::sketch
