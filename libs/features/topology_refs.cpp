/*
 * Turns lists of face and edge indices into edge records or references. The functions differ in
 * what they do with an entry that cannot be used: one calls fatal_error for a bad index, one fails
 * the entire list, and the searches for a first match pass on to the next index.
 */
#include "features/topology_refs.hpp"

#include <fmt/format.h>

#include "kernel/bridge/fatal.hpp"

namespace vx::features {
namespace {

bool straight(const TopologyEdge& edge) {
  // The cross product below is twice the area of a triangle, so the limit grows with the square of
  // the length: 1.01e-4 for length 10. Fewer than three points count as straight.
  const double tolerance = (edge.length * edge.length + 1.0) * 1e-6;
  for (std::size_t i = 0; i + 2 < edge.points.size(); ++i) {
    const Point3 p0 = edge.points[i], p1 = edge.points[i + 1], p2 = edge.points[i + 2];
    if (length(cross(p1 - p0, p2 - p0)) > tolerance) return false;
  }
  return true;
}

}  // namespace

std::vector<const TopologyEdge*> usable_edges(const BodyTopology& topology, std::span<const std::size_t> edges) {
  std::vector<const TopologyEdge*> out;
  for (std::size_t i : edges) {
    if (i >= topology.edges.size()) kernel::bridge::fatal_error("edge index outside the body's edges");
    // The pointers refer into the topology's edges and must not outlive them.
    if (!topology.edges[i].degenerate) out.push_back(&topology.edges[i]);
  }
  return out;
}

std::expected<std::vector<doc::EdgeRef>, i18n::TextPair> edge_refs_of_indices(const BodyTopology& topology,
                                                                              std::span<const std::size_t> edges) {
  std::vector<doc::EdgeRef> out;
  out.reserve(edges.size());
  for (std::size_t i : edges) {
    auto ref = edge_ref_of(topology, i);
    // An index outside the edges ends here too, since edge_ref_of returns nothing for it.
    if (!ref) {
      return std::unexpected(i18n::TextPair{fmt::format("arete sans nom : {}", i), fmt::format("unnamed edge: {}", i)});
    }
    out.push_back(std::move(*ref));
  }
  return out;
}

std::optional<doc::EdgeRef> first_axis_edge_ref(const BodyTopology& topology, std::span<const std::size_t> edges) {
  for (std::size_t i : edges) {
    if (i >= topology.edges.size()) continue;
    const TopologyEdge& edge = topology.edges[i];
    if (!edge.circle && !straight(edge)) continue;
    if (edge.degenerate) continue;
    if (auto ref = edge_ref_of(topology, i)) return ref;
  }
  return std::nullopt;
}

std::optional<doc::FaceRef> first_face_ref(const BodyTopology& topology, std::span<const std::size_t> faces) {
  for (std::size_t i : faces) {
    if (auto ref = face_ref_of(topology, i)) return ref;
  }
  return std::nullopt;
}

}  // namespace vx::features
