#pragma once
// Interpolating cubic B-splines through points in a plane or in space: the curve passes through every
// point in order, closes smoothly or takes fixed second and second-to-last control points (handles).
#include <optional>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::kernel::traits {

template <class P>
struct SplineEnds {
  std::optional<P> start_handle;
  std::optional<P> end_handle;
  bool operator==(const SplineEnds&) const = default;
};

// Degree 3, parameter 0 .. 1, four more knots than control points.
template <class P>
struct SplineFit {
  std::vector<P> control_points;
  std::vector<double> knots;
  bool operator==(const SplineFit&) const = default;
};

using SplineFit2 = SplineFit<Point2>;
using SplineFit3 = SplineFit<Point3>;

// Never fails: fewer than two points, or points that all coincide, give four copies of the first
// point (the origin when there is none). Two points always give an open curve.
SplineFit2 fit_spline_2d(const std::vector<Point2>& points, bool closed, const SplineEnds<Point2>& ends);
SplineFit3 fit_spline_3d(const std::vector<Point3>& points, bool closed, const SplineEnds<Point3>& ends);

}  // namespace vx::kernel::traits
