#pragma once
// Plane, axis, point and path references resolved into geometry against what has been evaluated so far:
// the construction elements, the naming data of the body references are read on, the part's sketches
// with their placements and the solved 3D sketches.
#include <optional>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/construction_geometry.hpp"
#include "features/planes.hpp"
#include "features/space_curves.hpp"
#include "features/topology.hpp"

namespace vx::features {

// Borrowed views; each may be absent.
struct ReferenceContext {
  const ConstructionMap* constructions = nullptr;
  const BodyTopology* topology = nullptr;
  const doc::Part* part = nullptr;
  const FeatureMap<SketchFrame>* sketch_placements = nullptr;
  const Sketch3dMap* sketches3d = nullptr;
};

struct ResolvedPlane {
  Point3 origin;
  Point3 normal;  // unit x_dir × y_dir
  PlaneFrame frame;
  bool operator==(const ResolvedPlane&) const = default;
};

struct ResolvedAxis {
  Point3 origin;
  Point3 direction;
  bool operator==(const ResolvedAxis&) const = default;
};

struct PathSample {
  Point3 point;
  Point3 tangent;
  bool operator==(const PathSample&) const = default;
};

// The fixed frames of the part's base planes.
PlaneFrame base_plane_frame(doc::BasePlane plane);

const ConstructionGeometry* construction_geometry(const ConstructionMap* constructions, doc::FeatureId id);
Outcome<ConstructionGeometry> lookup_construction(const ConstructionMap* constructions, doc::FeatureId id);
Outcome<TopologyFace> find_reference_face(const BodyTopology* topology, const doc::FaceRef& ref);

Outcome<ResolvedPlane> resolve_plane(const ReferenceContext& context, const doc::PlaneRef& ref);
Outcome<ResolvedAxis> resolve_axis(const ReferenceContext& context, const doc::AxisRef& ref);
inline Outcome<ResolvedAxis> resolve_axis_value(const ReferenceContext& context, const doc::AxisRef& ref) {
  return resolve_axis(context, ref);
}
Outcome<Point3> resolve_point(const ReferenceContext& context, const doc::PointRef& ref);
Outcome<Point3> tangent_plane_at(const ReferenceContext& context, const doc::FaceRef& face, Point3 point);
Outcome<Point3> reference_direction(const ReferenceContext& context, const doc::AxisRef& ref);
Outcome<std::optional<double>> axis_reference_length(const ReferenceContext& context, const doc::AxisRef& ref);

Outcome<std::vector<Point3>> edge_polyline(const ReferenceContext& context, const doc::EdgeRef& ref);
Outcome<std::vector<Point3>> path_polyline(const ReferenceContext& context, const doc::PathRef& ref);
Outcome<PathSample> path_point_at_ratio(const ReferenceContext& context, const doc::PathRef& ref, double ratio);
struct PathLength {
  double length = 0;
  bool closed = false;
  bool operator==(const PathLength&) const = default;
};
Outcome<PathLength> path_length(const ReferenceContext& context, const doc::PathRef& ref);
std::vector<double> segment_lengths(const std::vector<Point3>& points);
Outcome<std::pair<Point3, Point3>> sketch_line_ends(const ReferenceContext& context, doc::FeatureId sketch,
                                                    std::string_view key);

}  // namespace vx::features
