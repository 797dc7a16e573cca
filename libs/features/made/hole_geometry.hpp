#pragma once
// The geometry of holes and threads that the hole and thread constructions and the thread listing share:
// the drilling direction at a hole point, a hole's half cross-section, the wall face of a drilled hole,
// whether a thread end opens onto an outward face, the extent of a thread along its face, and the
// cosmetic threads of an evaluated part.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/references.hpp"
#include "features/topology.hpp"

namespace vx::features {

struct PartEvaluation;

// The unit drilling direction at the resolved hole point P.
// Of the planar faces whose plane passes within tolerance x 1e-6 of the point, the one whose centre is
// nearest (the earlier on a tie), with the point's distance from its plane; none when no face qualifies.
std::optional<std::pair<std::size_t, double>> nearest_planar_face(std::span<const TopologyFace> faces, Point3 p,
                                                                 double tolerance);
Outcome<Point3> drilling_direction(const doc::Part& part, const ReferenceContext& context, const doc::PlaneRef& plane,
                                   const doc::PointRef& point, Point3 position);
// Whether that direction is the outward normal of the planar face the point lies on (no drilling plane,
// not a point on a plane): the material then lies against it, whatever the body's shape around it.
bool drilling_direction_is_face_normal(const doc::Part& part, const ReferenceContext& context,
                                       const doc::PlaneRef& plane, const doc::PointRef& point);

// Whether a drill's axis from the hole point P along the unit direction d enters the material: a point
// inside a face does; one on the body's edges (an edge's end or a point along it) only when d runs into
// the material across every face meeting there, neither along one of them nor out of a planar one.
bool axis_enters_material(const ReferenceContext& context, Point3 p, Point3 d);

// The half cross-section as (radius, depth) points, depth along the drilling direction from the hole
// point: from the axis just above the surface to the axis at the bottom.
std::vector<Point2> drill_profile(const doc::HoleFeature& hole, double depth);

// The drilled length: through the whole target (1000 without one) or the hole's depth.
double drill_depth(const doc::HoleFeature& hole, const BodyData* target);

// "F{id}/h{k}e", the beginning of the face names of hole k.
std::string hole_face_prefix(doc::FeatureId feature, std::size_t hole);

// The first face of hole k that is a cylinder with an axis of diameter d (within (1 + d) · 1e-6).
std::optional<std::size_t> drilled_wall_face(const BodyTopology& topology, doc::FeatureId feature, std::size_t hole,
                                             double diameter);

// The face's axis origin and unit direction and its edges' axial extent [low, high]; none for a face that
// is not a cylinder with an axis, or that has no boundary point.
struct AxialExtent {
  Point3 origin;
  Point3 direction;
  double low = 0;
  double high = 0;
};
std::optional<AxialExtent> axial_extent(const BodyTopology& topology, std::size_t face);

// Whether a thread may run out at axial position t of the face: true unless a neighbour across an edge
// lying at t has a normal turned 0.2 or less towards `outward` (true when no edge lies there).
bool free_thread_end(const BodyTopology& topology, std::size_t face, Point3 origin, Point3 direction, double t,
                     Point3 outward, double tolerance);

// Whether the face bounds a hole: it looks towards its axis.
bool face_is_internal(const TopologyFace& face);

struct ThreadExtent {
  Point3 start;
  Point3 end;
  double thin_radius = 0;
  bool internal = false;
  bool start_open = false;
  bool end_open = false;
  bool operator==(const ThreadExtent&) const = default;
};
std::optional<ThreadExtent> thread_extent(const BodyTopology& topology, std::size_t face, double diameter, double pitch,
                                          double offset, double length);

struct CosmeticThread {
  std::string face;
  Point3 start;
  Point3 end;
  double diameter = 0;
  double pitch = 0;
  double thin_radius = 0;
  doc::FeatureId feature;
  bool start_open = false;
  bool end_open = false;
  bool internal = false;
  bool operator==(const CosmeticThread&) const = default;
};

// The threads drawn but not modelled, in feature order (a hole's in point order): cosmetic thread
// features and tapped holes whose thread is not modelled.
std::vector<CosmeticThread> cosmetic_threads(const doc::Part& part, const PartEvaluation& evaluation);

}  // namespace vx::features
