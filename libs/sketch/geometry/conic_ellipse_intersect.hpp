#pragma once
// Where conics and ellipses meet lines (analytically) and other curves (sampled sign changes refined
// by bisection). Lines are infinite, L + s d; results are in the order found, neither sorted nor
// de-duplicated.
#include <functional>
#include <utility>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Roots of f from a in n steps of h: sign changes bisected 60 times, exact zeros at samples kept, the
// last sample's exact zero only when `final_zero`.
std::vector<double> scan_roots(const std::function<double(double)>& f, double a, double h, std::size_t n,
                               bool final_zero);

// (s, t): the line parameter and the conic parameter in [0, 1]; at most two.
std::vector<std::pair<double, double>> conic_line_intersections(const Sketch& s, ConicId conic, DVec2 l, DVec2 d);
std::vector<DVec2> conic_circle_intersections(const Sketch& s, ConicId conic, DVec2 centre, double radius);
// Line parameters of crossings on the ellipse's range.
std::vector<double> ellipse_line_intersections(const Sketch& s, EllipseId ellipse, DVec2 l, DVec2 d);
std::vector<DVec2> ellipse_circle_intersections(const Sketch& s, EllipseId ellipse, DVec2 centre, double radius);

// Whether a point lies on a sketch arc by its angle (1e-9 rad beyond the end still counts).
bool point_on_arc_angle(const Arc& arc, DVec2 centre, DVec2 p);

// The points where another sketch curve meets a conic or an ellipse, for the curve kinds the trim
// tools cut against: circle, arc, ellipse, conic and spline (lines go through the line routines).
std::vector<DVec2> conic_curve_points(const Sketch& s, ConicId conic, const PathCurve& other);
std::vector<DVec2> ellipse_curve_points(const Sketch& s, EllipseId ellipse, const PathCurve& other);

}  // namespace vx::sketch
