#pragma once
// Filters over the edge list of an evaluated body that several callers share: the edges that can be
// named, the polylines of one face of one component, and the edges between two faces.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/topology.hpp"

namespace vx::features {

// The indices of the edges that can carry a reference, ascending.
std::vector<std::size_t> collect_nameable_edges(std::span<const TopologyEdge> edges);

struct ComponentEdge {
  std::vector<doc::ComponentId> path;  // of the component the edge belongs to
  const TopologyEdge* edge = nullptr;
};
// The sample polylines of the edges of that component that bound that face, in edge order.
std::vector<std::vector<Point3>> face_edge_polylines(std::span<const ComponentEdge> edges,
                                                     std::span<const doc::ComponentId> path, std::uint64_t face);

using FacePair = std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>>;
struct EdgeShape {
  std::optional<kernel::adapter::CircleData> circle;
  std::vector<Point3> points;
  bool operator==(const EdgeShape&) const = default;
};
// The nameable edges with at least two samples between the two faces, in either order; an absent face
// matches only an absent one.
std::vector<EdgeShape> edges_between_faces(std::span<const TopologyEdge> edges, FacePair faces);

}  // namespace vx::features
