#pragma once
// Sketch conics: a rational quadratic Bezier from `start` through weight rho/(1-rho) at `apex` to
// `end`, over t in [0, 1]. Positions are read from the sketch on every call.
#include "sketch/geometry/curve_model.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// rho clamped to [0.01, 0.99].
double clamp_rho(double rho);
double rho_weight(double rho);

// p0 start, p1 apex, p2 end and the weight. The ids must be valid.
ConicCurve conic_geometry(const Sketch& s, ConicId conic);
DVec2 conic_point(DVec2 p0, DVec2 p1, DVec2 p2, double weight, double t);
inline DVec2 conic_point(const ConicCurve& k, double t) { return conic_point(k.p0, k.p1, k.p2, k.weight, t); }

// The parameter of the conic point nearest to (x, y), ties towards the smaller parameter.
double conic_param(const Sketch& s, ConicId conic, double x, double y);
double conic_param(const ConicCurve& k, double x, double y);

// Closed control triangle p0, p1, p2; false when it is degenerate.
bool inside_conic_triangle(const ConicCurve& k, double x, double y);
bool inside_conic_triangle(const Sketch& s, ConicId conic, double x, double y);
// Zero on the conic (and on its other branch outside the triangle); NaN for a flat triangle.
double conic_implicit(const ConicCurve& k, double x, double y);

struct ConicPiece {
  DVec2 p0, p1, p2;
  double rho = 0.5;  // not clamped
  bool operator==(const ConicPiece&) const = default;
};
// The sub-arcs [0, t] and [t, 1] as conics tracing the same points.
ConicPiece conic_head(const ConicCurve& k, double t);
ConicPiece conic_tail(const ConicCurve& k, double t);

// Replaces the conic's geometry. A shared apex point is left where it is and a new apex point is
// made; new_start / new_end make new end points (the old ones stay in the sketch).
void set_conic(Sketch& s, ConicId conic, DVec2 start, DVec2 apex, DVec2 end, double rho, bool new_start,
               bool new_end);

}  // namespace vx::sketch
