#pragma once
// Curve streams: the flat lists of doubles in which profiles and paths cross the bridge. Every count,
// index, degree and flag is a double holding the exact integer (flags 1.0 or 0.0); every point and vector
// three doubles in model space. Curve records: 0 segment, 1 arc through three points, 2 circle, 3 spline
// through points, 4 Bezier, 5 B-spline, 6 ellipse.
#include <expected>
#include <span>
#include <vector>

#include "kernel/traits/build_error.hpp"
#include "kernel/traits/curves.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::kernel::adapter {

using CurveStream = std::vector<double>;

// x axis × y axis as computed (not normalised).
kernel::traits::Point3 placement_normal(const kernel::traits::Placement& placement);
// origin + u·x + v·y, and u·x + v·y.
kernel::traits::Point3 place_point(const kernel::traits::Placement& placement, kernel::traits::Point2 p);
kernel::traits::Point3 place_vector(const kernel::traits::Placement& placement, kernel::traits::Point2 v);

// Appends one curve record. A circle's or ellipse's normal is the placement normal, negated when the
// curve runs clockwise. Never fails.
void encode_profile_curve(CurveStream& stream, const kernel::traits::ProfileCurve& curve,
                          const kernel::traits::Placement& placement, kernel::traits::Point3 normal);

std::expected<CurveStream, kernel::traits::BuildError> encode_path_2d(
    std::span<const kernel::traits::ProfileCurve> curves, const kernel::traits::Placement& placement);

// Region stream: r, then per region origin, normal, x axis, loop count and the loops (outer first).
std::expected<CurveStream, kernel::traits::BuildError> encode_regions(
    std::span<const kernel::traits::ProfileRegion> regions, const kernel::traits::Placement& placement);

}  // namespace vx::kernel::adapter
