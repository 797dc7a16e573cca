/*
 * Selects edges of an evaluated body in one pass each, keeping the input order; the results are
 * indices or copied sample points, so the polylines do not depend on the edge list afterwards.
 */
#include "features/edge_filters.hpp"

#include <algorithm>

namespace vx::features {

std::vector<std::size_t> collect_nameable_edges(std::span<const TopologyEdge> edges) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (!edges[i].degenerate) out.push_back(i);
  return out;
}

std::vector<std::vector<Point3>> face_edge_polylines(std::span<const ComponentEdge> edges,
                                                     std::span<const doc::ComponentId> path, std::uint64_t face) {
  std::vector<std::vector<Point3>> out;
  for (const ComponentEdge& e : edges) {
    // The whole component path must match, length included, so an edge of a nested component is
    // not taken for one of its parent.
    if (!e.edge || !std::equal(e.path.begin(), e.path.end(), path.begin(), path.end())) continue;
    if (e.edge->face_a == face || e.edge->face_b == face) out.push_back(e.edge->points.to_vector());
  }
  return out;
}

std::vector<EdgeShape> edges_between_faces(std::span<const TopologyEdge> edges, FacePair faces) {
  std::vector<EdgeShape> out;
  for (const TopologyEdge& e : edges) {
    // Comparing optionals makes two absent faces equal, which lets a pair with one absent face
    // find the border edges of the other.
    const bool same = e.face_a == faces.first && e.face_b == faces.second;
    const bool swapped = e.face_a == faces.second && e.face_b == faces.first;
    if (!(same || swapped) || e.degenerate || e.points.size() < 2) continue;
    out.push_back({e.circle, e.points.to_vector()});
  }
  return out;
}

}  // namespace vx::features
