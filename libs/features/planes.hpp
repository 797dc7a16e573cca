#pragma once
// Small builders of planes, frames, intersections and sketch placements that references, construction
// features and feature evaluations share.
#include <array>
#include <optional>

#include "doc-model/records/part_records.hpp"
#include "features/construction_geometry.hpp"
#include "features/profile_curves.hpp"
#include "features/texts.hpp"

namespace vx::features {

// A frame whose normal is the unit `normal`, x from the hint when it is usable, else from world X
// (world Y for a normal near X); "undefined normal" for a zero normal.
Outcome<PlaneFrame> plane_from_normal(Point3 origin, Point3 normal, std::optional<Point3> x_hint);

using Axes = std::array<Point3, 3>;
Outcome<Axes> frame_from_axes(const std::array<std::optional<Point3>, 3>& directions);
construction_value::Frame rotated_frame(const Axes& axes, Point3 origin, const std::array<double, 3>& offsets,
                                        const std::array<double, 3>& angles_degrees);

struct PlaneInput {
  Point3 origin, normal;
};
struct LineInput {
  Point3 origin, direction;
};
struct LineValue {
  Point3 point, direction;
  bool operator==(const LineValue&) const = default;
};
Outcome<LineValue> plane_plane_line(const PlaneInput& a, const PlaneInput& b);
Outcome<Point3> line_line_midpoint(const LineInput& a, const LineInput& b);
Outcome<Point3> line_plane_intersection(const LineInput& line, const PlaneInput& plane);

struct SketchAxis {
  Point2 point, direction;
  bool operator==(const SketchAxis&) const = default;
};
Outcome<SketchAxis> axis_in_sketch_plane(const ConstructionGeometry& geometry, const SketchFrame& frame);

struct PlacedSketch {
  SketchFrame frame;
  const sketch::Sketch* sketch = nullptr;  // borrowed from the part
};
// The sketch feature with that id and its evaluated plane. Its entities are checked against its lists,
// since a document or a tool may hold ids out of range.
Outcome<PlacedSketch> sketch_placement(const doc::Part& part, const FeatureMap<SketchFrame>& frames,
                                       doc::FeatureId sketch);
inline Outcome<PlacedSketch> resolve_sketch(const doc::Part& part, const FeatureMap<SketchFrame>& frames,
                                            doc::FeatureId sketch) {
  return sketch_placement(part, frames, sketch);
}

struct CurveRay {
  Point2 point, direction;
  bool operator==(const CurveRay&) const = default;
};
std::optional<CurveRay> curve_end_ray(const ProfileCurve& curve, bool at_start);

}  // namespace vx::features
