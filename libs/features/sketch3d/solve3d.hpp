#pragma once
// The 3D sketch solve: anchored points put on the model, links re-applied, the free points moved so that
// the dimensions and relations hold, and every curve built from the solved positions.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "doc-model/records/sketch3d_records.hpp"
#include "features/sketch3d/link_curves.hpp"
#include "features/space_curves.hpp"
#include "solver/least_squares.hpp"

namespace vx::features {

struct Sketch3dSolveReport {
  std::vector<std::size_t> unsatisfied;  // relations with a residual above 1e-8, in order
  std::uint64_t degrees_of_freedom = 0;
  solver::SolveStatus status = solver::SolveStatus::Solved;
  bool operator==(const Sketch3dSolveReport&) const = default;
};

// The options of every 3D sketch solve.
inline constexpr solver::SolveOptions sketch3d_solve_options{200, 1e-8, 1e-12, 1e-7};

Point3 point_at_ratio(std::span<const Point3> polyline, double t);

// The current value of a dimension (lengths, radii, angles in degrees); none for the relations without
// a value and for unusable operands.
std::optional<double> measure_dimension3d(std::span<const doc::Curve3d> curves, std::span<const Point3> positions,
                                          const doc::Constraint3d& constraint);
std::optional<double> measure_relation3d(const doc::Sketch3dFeature& sketch, const doc::Constraint3d& constraint);

// Moves the points of the sketch in place; none when no relation takes part. `pinned` and `polylines`
// are aligned with the points, missing entries counting as not pinned and without a polyline.
std::optional<Sketch3dSolveReport> solve_sketch3d_points(
    doc::Sketch3dFeature& sketch, const std::vector<bool>& pinned,
    const std::vector<std::optional<std::vector<Point3>>>& polylines);

using AnchorPosition = std::function<Outcome<Point3>(const doc::Point3d&)>;
using AnchorPolyline = std::function<std::optional<std::vector<Point3>>(const doc::Point3d&)>;

// Works on a copy: the feature keeps its stored positions.
Outcome<SolvedSketch3d> solve_sketch3d(const doc::Sketch3dFeature& sketch, const AnchorPosition& anchor_position,
                                       const AnchorPolyline& anchor_edge_polyline, const LinkEvaluator& links);

}  // namespace vx::features
