#pragma once
// Face and edge references of an evaluated body turned back into its entities: edges into curve
// shapes for edge paths, loft section edges, edge and face positions, and the surface points by which
// the CAD export names faces. The first reference that fails ends a list.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/topology.hpp"
#include "tools/args.hpp"

namespace vx::tools {

namespace edge_curve {
struct Line {
  Vec3 start, end;
  bool operator==(const Line&) const = default;
};
// Through three points: start, one on the arc, end.
struct Arc {
  Vec3 start, middle, end;
  bool operator==(const Arc&) const = default;
};
struct Polyline {
  std::vector<Vec3> points;
  bool operator==(const Polyline&) const = default;
};
struct Circle {
  Vec3 center, axis;
  double radius = 0.0;
  bool operator==(const Circle&) const = default;
};
}  // namespace edge_curve
using EdgeCurve = std::variant<edge_curve::Line, edge_curve::Arc, edge_curve::Polyline, edge_curve::Circle>;

Read<std::vector<EdgeCurve>> edge_ref_curves(const std::vector<doc::EdgeRef>& refs,
                                             const features::BodyTopology& topology);
Read<std::vector<features::TopologyEdge>> resolve_section_edges(const std::vector<doc::EdgeRef>& refs,
                                                                const features::BodyTopology& topology);
Read<std::vector<std::size_t>> resolve_edge_refs(const std::vector<doc::EdgeRef>& refs,
                                                 const features::BodyTopology& topology);
Read<std::vector<std::size_t>> resolve_face_refs(const std::vector<doc::FaceRef>& refs,
                                                 const features::BodyTopology& topology);
// The found face's surface point, else the reference's own hint; never fails.
std::vector<Vec3> face_ref_points(const std::vector<doc::FaceRef>& refs, const features::BodyTopology* topology);

}  // namespace vx::tools
