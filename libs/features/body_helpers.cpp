/*
 * Measures and copies evaluated bodies for the code that applies features: a fit score against
 * references, a copy with its own shape, a face's edges and a cutting depth.
 */
#include "features/body_helpers.hpp"

#include "features/vec.hpp"
#include "kernel/adapter/measurement.hpp"

namespace vx::features {

std::optional<double> reference_match_score(const std::vector<doc::FaceRef>& faces,
                                            const std::vector<doc::EdgeRef>& edges, const BodyData& body) {
  double score = 0;
  const BodyTopology& t = body.topology;
  for (const doc::FaceRef& ref : faces) {
    const auto face = find_face(t, ref);
    if (!face) return std::nullopt;
    // The hint is a point, compared with the centroid of a face and, below, with the midpoint of
    // an edge.
    score += distance(t.faces[*face].centroid, {ref.hint[0], ref.hint[1], ref.hint[2]});
  }
  for (const doc::EdgeRef& ref : edges) {
    const auto edge = find_edge(t, ref);
    if (!edge) return std::nullopt;
    score += distance(t.edges[*edge].mid_point, {ref.hint[0], ref.hint[1], ref.hint[2]});
  }
  return score;
}

BodyData copy_body_data(const BodyData& body) { return BodyData{body.topology, kernel::bridge::copy_shape(body.shape)}; }

std::vector<std::size_t> edges_of_face(const BodyTopology& topology, std::size_t face) {
  std::vector<std::size_t> edges;
  for (std::size_t i = 0; i < topology.edges.size(); ++i) {
    const TopologyEdge& e = topology.edges[i];
    if (e.degenerate) continue;
    // One test for both sides, so an edge with the same face on both is listed once.
    if (e.face_a == face || e.face_b == face) edges.push_back(i);
  }
  return edges;
}

double through_length(const BodyData& body) {
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(body.shape);
  // A box of 30 by 40 by 0 has a diagonal of 50 and gives 110. The added 10 keeps the length
  // positive for a box of no size.
  return 2.0 * distance(box.min, box.max) + 10.0;
}

}  // namespace vx::features
