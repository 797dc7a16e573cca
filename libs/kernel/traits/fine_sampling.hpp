#pragma once
// Adaptive polylines of parametric curves: a few uniform segments, each split recursively where the
// curve strays from its chord by more than the tolerance the caller's policy gives for that span.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::kernel::traits {

struct ClipRect {
  double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
  bool operator==(const ClipRect&) const = default;
};

// A tolerance in curve units; zero or below disables refinement. Spans whose box, grown by twice
// their deviation, misses `clip` are not refined.
struct FixedTolerance {
  std::optional<ClipRect> clip;
  double tolerance = 0.0;
};

// View-dependent policies: the tolerance for an axis-aligned box around a span, or none when the box
// lies outside the view. The view supplies the computation.
struct ViewTolerance {
  std::function<std::optional<double>(Point2 min, Point2 max)> span_tolerance;
};
struct ViewTolerance3d {
  std::function<std::optional<double>(Point3 min, Point3 max)> span_tolerance;
};

struct FineSample {
  double t = 0.0;
  Point2 point;
};

// Refinements allowed for one curve, counting the initial segment ends as spent.
inline constexpr std::uint64_t kFineSampleLimit = 40000;

using Evaluator2 = std::function<Point2(double)>;
using Evaluator3 = std::function<Point3(double)>;

// The generic sampler. t1 below t0 walks the curve backwards; n = 0 counts as 1.
std::vector<Point2> sample_fine(const Evaluator2& curve, double t0, double t1, std::uint64_t n,
                                const FixedTolerance& policy);
std::vector<Point2> sample_fine(const Evaluator2& curve, double t0, double t1, std::uint64_t n,
                                const ViewTolerance& policy);
std::vector<Point3> sample_curve3d_fine(const Evaluator3& curve, double t0, double t1, std::uint64_t n,
                                        const ViewTolerance3d& policy);

// Initial segment count of an arc over [a0, a1]: 16 per full turn, at least 2.
std::uint64_t arc_segment_count(double a0, double a1);

std::vector<Point2> sample_arc_fine(Point2 centre, double radius, double a0, double a1,
                                    const FixedTolerance& policy);
std::vector<Point2> sample_arc_fine(Point2 centre, double radius, double a0, double a1,
                                    const ViewTolerance& policy);

std::vector<Point2> sample_conic_fine(Point2 p0, Point2 apex, Point2 p2, double rho,
                                      const FixedTolerance& policy);
std::vector<Point2> sample_conic_fine(Point2 p0, Point2 apex, Point2 p2, double rho,
                                      const ViewTolerance& policy);

// The whole ellipse, from the end point of its major axis and its (signed) minor radius.
std::vector<Point2> sample_ellipse_fine(Point2 centre, Point2 major_end, double minor,
                                        const FixedTolerance& policy);
std::vector<Point2> sample_ellipse_fine(Point2 centre, Point2 major_end, double minor,
                                        const ViewTolerance& policy);

std::vector<Point2> sample_ellipse_range_fine(Point2 centre, Point2 u, double a, Point2 v, double b,
                                              double t0, double t1, std::uint64_t n,
                                              const FixedTolerance& policy);

// Over the domain [knots[degree], knots[count]]; `end` stands for the curve at and beyond the end.
// A knot vector of the wrong length yields the control points themselves.
std::vector<Point2> sample_bspline_fine(std::span<const Point2> control, std::span<const double> knots,
                                        std::uint64_t degree, Point2 end, const FixedTolerance& policy);
std::vector<Point2> sample_bspline_fine(std::span<const Point2> control, std::span<const double> knots,
                                        std::uint64_t degree, Point2 end, const ViewTolerance& policy);

std::vector<Point2> sample_quadratic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, double t0, double t1,
                                                 std::uint64_t n, const FixedTolerance& policy);
std::vector<Point2> sample_quadratic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, double t0, double t1,
                                                 std::uint64_t n, const ViewTolerance& policy);
std::vector<Point2> sample_cubic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, Point2 p3, double t0,
                                             double t1, std::uint64_t n, const FixedTolerance& policy);
std::vector<Point2> sample_cubic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, Point2 p3, double t0,
                                             double t1, std::uint64_t n, const ViewTolerance& policy);

// Weights beyond the end of `weights` are 1.
std::vector<Point2> sample_rational_bezier_fine(std::span<const Point2> control,
                                                std::span<const double> weights, double t0, double t1,
                                                std::uint64_t n, const FixedTolerance& policy);

// Evaluators of the 3D sketch.
Point3 circle3d_point(Point3 centre, Point3 u, Point3 v, double radius, double t);
// A cubic B-spline; `end` at and beyond `domain_end`.
Point3 bspline3d_point(std::span<const Point3> control, std::span<const double> knots, double domain_end,
                       Point3 end, double t);

}  // namespace vx::kernel::traits
