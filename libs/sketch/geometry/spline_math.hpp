#pragma once
// B-spline evaluation and the cubic interpolation of sketch splines through points and handles.
#include <cstdint>
#include <optional>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

struct BSplineData {
  std::vector<DVec2> control_points;
  std::vector<double> knots;  // control count + degree + 1 values
  std::uint64_t degree = 3;
  bool operator==(const BSplineData&) const = default;
};

using HandleList = std::vector<std::optional<DVec2>>;

std::vector<double> knot_vector(std::size_t n, std::uint64_t degree, bool closed);
DVec2 bspline_point(const std::vector<double>& knots, const std::vector<DVec2>& control,
                   std::uint64_t degree, double t);
std::vector<DVec2> sample_bspline(const std::vector<DVec2>& points, std::uint64_t degree, bool closed,
                                 std::size_t samples);
// A B-spline that carries its own knots: `samples` (at least 8) equal parameter steps over its domain,
// closed by the last control point itself; the control polygon when the knot count does not fit.
std::vector<DVec2> sample_bspline_data(const std::vector<DVec2>& control, const std::vector<double>& knots,
                                       std::uint64_t degree, std::size_t samples);
void dedup_knots(std::vector<double>& knots);

// Cumulative chord length, divided by the total when that exceeds 1e-12.
std::vector<double> chord_params(const std::vector<DVec2>& points);

// Interpolating clamped cubic through the points; a start handle is the second control point, an end
// handle the second-to-last; a free end has zero second derivative. Closed joins the ends smoothly.
BSplineData fit_spline_2d(const std::vector<DVec2>& points, bool closed, std::optional<DVec2> start,
                          std::optional<DVec2> end);
BSplineData interpolate_spline_2d(const std::vector<DVec2>& points);
BSplineData interpolate_spline_handles(const std::vector<DVec2>& points, const HandleList& handles);
std::vector<DVec2> sample_handle_spline(const std::vector<DVec2>& points, const HandleList& handles,
                                       std::size_t per_span);
std::vector<DVec2> sample_closed_spline(const std::vector<DVec2>& points, std::size_t per_span);

// The polyline of a spline's defining points by its flags (control, closed, handles).
std::vector<DVec2> sample_spline(const std::vector<DVec2>& positions, const HandleList& handles, bool control,
                                 std::uint64_t degree, bool closed, std::size_t density);

// The curve data of a spline from its point positions; none for fewer than two points.
std::optional<BSplineData> spline_from_points(const std::vector<DVec2>& points, bool control,
                                              std::uint64_t degree, bool closed,
                                              const HandleList& handles);

// Rational quadratic from start through the apex (weight rho/(1 - rho), rho in [0.01, 0.99]).
std::vector<DVec2> sample_conic(DVec2 start, DVec2 apex, DVec2 end, double rho, std::size_t count);

}  // namespace vx::sketch
