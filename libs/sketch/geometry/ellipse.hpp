#pragma once
// Sketch ellipses and elliptical arcs, parameterised by the eccentric angle from the `major` point's
// axis, counter-clockwise. Positions are read from the sketch on every call.
#include <optional>
#include <utility>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Centre, unit first axis u, its quarter turn v, semi-axes a (towards `major`) and b, both floored to
// 2^-52 so the frame stays finite.
struct EllipseFrame {
  DVec2 c, u, v;
  double a = 0.0, b = 0.0;
};
EllipseFrame ellipse_frame(const Sketch& s, EllipseId ellipse);

DVec2 ellipse_point(const EllipseFrame& f, double theta);
double ellipse_param(const EllipseFrame& f, double x, double y);
double ellipse_implicit(const EllipseFrame& f, double x, double y);
DVec2 ellipse_point(const Sketch& s, EllipseId ellipse, double theta);
double ellipse_param(const Sketch& s, EllipseId ellipse, double x, double y);
double ellipse_implicit(const Sketch& s, EllipseId ellipse, double x, double y);

// (start, end) with start in (-pi, pi] and start < end <= start + 2 pi; none for a full ellipse.
std::optional<std::pair<double, double>> ellipse_arc_range(const Sketch& s, EllipseId ellipse);
bool angle_in_range(double theta, double start, double end);

struct ConicSegment {
  DVec2 p0, p1, p2;
  double weight = 1.0;
  bool operator==(const ConicSegment&) const = default;
};
// The arc as exact rational quadratics of at most a quarter turn each; none for a full ellipse.
std::optional<std::vector<ConicSegment>> ellipse_arc_segments(const Sketch& s, EllipseId ellipse);

}  // namespace vx::sketch
