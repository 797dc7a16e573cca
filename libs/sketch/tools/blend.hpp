#pragma once
// The blend curve between two free curve ends: a spline leaving each end along its curve, tied to
// both curves with tangent (or tangent and curvature) constraints.
#include <array>
#include <optional>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Tangent grade: an interpolated cubic through four points. Curvature grade: a quintic through six
// control points shaped by each end's curvature. None (sketch unchanged) when either point ends no
// curve, or the points are the same or closer than 1e-9.
std::optional<SplineId> blend_curve_ends(Sketch& s, PointId p, PointId q, bool curvature_continuous);

// Appends four free points at the given positions; their ids are consecutive, in the order given.
std::array<PointId, 4> add_four_points(const std::array<DVec2, 4>& positions, Sketch& s);

}  // namespace vx::sketch
