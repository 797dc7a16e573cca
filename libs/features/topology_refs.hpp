#pragma once
// References from lists of face and edge indices: the usable edges around a face, the edge references
// of the fillet and chamfer tools, the first edge that can serve as an axis and the first face that
// has a name.
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

// The records at the indices whose edge takes part in references, in the given order. An index
// outside the edges is a broken invariant.
std::vector<const TopologyEdge*> usable_edges(const BodyTopology& topology, std::span<const std::size_t> edges);

// Every index's reference, or "arete sans nom : 99" / "unnamed edge: 99" for the first that has none.
std::expected<std::vector<doc::EdgeRef>, i18n::TextPair> edge_refs_of_indices(const BodyTopology& topology,
                                                                              std::span<const std::size_t> edges);

// The reference of the first edge that is a circle or straight (within (L² + 1) · 1e-6) and has one.
std::optional<doc::EdgeRef> first_axis_edge_ref(const BodyTopology& topology, std::span<const std::size_t> edges);

std::optional<doc::FaceRef> first_face_ref(const BodyTopology& topology, std::span<const std::size_t> faces);

}  // namespace vx::features
