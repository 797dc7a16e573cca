#pragma once
// Where other sketch geometry cuts a spline, ellipse or conic, and the sketch points the cut pieces
// end on.
#include <cstdint>
#include <vector>

#include "sketch/geometry/curve_model.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// What makes a cut. Spline and Ellipse are ordered unlike PathCurve; Bound marks the ends of a
// trimmed range.
enum class CutKind : std::int8_t { Bound = -1, Line = 0, Circle = 1, Arc = 2, Point = 3, Ellipse = 4, Spline = 5, Conic = 6 };

struct TrimCut {
  double param = 0.0;
  CutKind kind = CutKind::Line;
  std::uint64_t index = 0;  // the cutting entity; a point id for a Point cut
  bool operator==(const TrimCut&) const = default;
};

CutKind cut_kind_of(const PathCurve& curve);
std::uint64_t curve_index(const PathCurve& curve);

// Ascending, without repeats: the ends of every line but the axes, the points tied to arc ends, the
// ends of elliptical arcs, the first and last points of open splines, the ends of conics.
std::vector<PointId> curve_end_points(const Sketch& s);

// Appends the constraint that keeps the point on the entity unless the point already belongs to it.
void constrain_point_to_curve(Sketch& s, PointId p, CutKind kind, std::uint64_t index);

// Crossings with every other curve and the other curves' end points lying on it, sorted along the
// curve, with cuts at the ends of an open curve dropped and near repeats merged.
std::vector<TrimCut> curve_cut_points(const Sketch& s, const PathCurve& curve, const CurveGeometry& geometry);

// Crossings of the geometry with every spline of the sketch, unsorted.
std::vector<TrimCut> spline_cuts(const Sketch& s, const CurveGeometry& geometry);

// The point a piece ends on: a new point coincident with a cutting point, or the point found or made
// at the cut, held on the cutting entity.
PointId make_cut_point(Sketch& s, const CurveGeometry& geometry, double param, CutKind kind, std::uint64_t index);

}  // namespace vx::sketch
