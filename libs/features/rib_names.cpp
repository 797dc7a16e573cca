/*
 * Decides by face name whether a face is a feature's cap, and whether an edge separates faces
 * under a prefix from other faces.
 */
#include "features/rib_names.hpp"

#include <string>

#include "doc-model/document/document.hpp"

namespace vx::features {

bool is_cap_face_name(doc::FeatureId feature, std::string_view name) {
  const std::string id = doc::feature_id_text(feature);
  if (!name.starts_with(id)) return false;
  // The whole remainder must match: "F123/start" begins with "F12" but leaves "3/start".
  const std::string_view rest = name.substr(id.size());
  return rest == "/start" || rest == "/end";
}

std::optional<doc::EdgeRef> rib_fillet_edge_ref(const BodyTopology& topology, std::string_view prefix,
                                                std::size_t edge) {
  if (edge >= topology.edges.size()) return std::nullopt;
  const TopologyEdge& e = topology.edges[edge];
  if (e.degenerate || !e.face_a || !e.face_b) return std::nullopt;
  if (*e.face_a >= topology.names.size() || *e.face_b >= topology.names.size()) return std::nullopt;
  const bool a_rib = topology.names[*e.face_a].starts_with(prefix);
  const bool b_rib = topology.names[*e.face_b].starts_with(prefix);
  // Equal flags mean both faces lie on the same side, so the edge is no border.
  if (a_rib == b_rib) return std::nullopt;
  return edge_ref_of(topology, edge);
}

}  // namespace vx::features
