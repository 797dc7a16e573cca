#pragma once
// Curves of a 3D sketch evaluated in model space, their polylines, and the chaining of chosen curves into
// one oriented path.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc-model/records/sketch3d_records.hpp"
#include "features/construction_geometry.hpp"
#include "features/texts.hpp"
#include "kernel/traits/curves.hpp"
#include "kernel/traits/fine_sampling.hpp"

namespace vx::features {

using PathCurve3d = kernel::traits::SpaceCurve;

struct NamedCurve3d {
  PathCurve3d geometry;
  std::string name;  // "C{index}" over all curves of the sketch
  bool construction = false;
  bool operator==(const NamedCurve3d&) const = default;
};

struct SolvedSketch3d {
  std::vector<Point3> points;
  std::vector<NamedCurve3d> curves;
  bool operator==(const SolvedSketch3d&) const = default;
};
using Sketch3dSolution = SolvedSketch3d;
using SharedSketch3d = std::shared_ptr<const SolvedSketch3d>;
using Sketch3dMap = FeatureMap<SharedSketch3d>;

Outcome<PathCurve3d> build_curve3d(const doc::Sketch3dFeature& sketch, std::span<const Point3> positions,
                                   std::size_t curve);

struct HelixFrame {
  Point3 base, start, axis;
  double pitch = 0, turns = 0, taper = 0;
  bool clockwise = false;
  bool operator==(const HelixFrame&) const = default;
};
std::optional<HelixFrame> helix_frame(std::span<const Point3> positions, std::span<const doc::Curve3d> curves,
                                      std::size_t curve);
std::optional<std::vector<Point3>> sample_helix(const HelixFrame& frame);
std::optional<std::vector<Point3>> helix_polyline(std::span<const Point3> positions,
                                                  std::span<const doc::Curve3d> curves, std::size_t curve);

// Circle through three points (centre, unit normal, radius); none for collinear points, those whose
// |(b − a) × (c − a)|² is under 1e-18.
std::optional<kernel::traits::space::Circle> circle_through_points(Point3 a, Point3 b, Point3 c);

std::vector<Point3> sample_curve3d(const PathCurve3d& curve);
std::vector<Point3> sketch3d_curve_geometry(const PathCurve3d& curve, const kernel::traits::ViewTolerance3d& view);
std::vector<Point3> path_polyline_3d(std::span<const PathCurve3d> path);

struct CurveMeasure {
  std::vector<Point3> polyline;
  double length = 0;
  Point3 middle;
  std::optional<kernel::traits::space::Circle> circle;
};
CurveMeasure curve3d_length(const PathCurve3d& curve);

Outcome<std::vector<PathCurve3d>> chain_path_curves(std::vector<PathCurve3d> curves);
Outcome<std::vector<PathCurve3d>> sketch3d_paths(const SolvedSketch3d& sketch, const std::vector<std::string>& names);

}  // namespace vx::features
