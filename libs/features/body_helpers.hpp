#pragma once
// Small operations on evaluated bodies: how well a body fits a feature's references, a private copy of a
// body, the edges of a face, and the depth of a through cut.
#include <optional>
#include <utility>
#include <vector>

#include "features/topology.hpp"

namespace vx::features {

// The sum of the distances from each reference's hint to the face or edge it resolves to; none when one
// does not resolve. Smaller fits better; 0 for no reference.
std::optional<double> reference_match_score(const std::vector<doc::FaceRef>& faces,
                                            const std::vector<doc::EdgeRef>& edges, const BodyData& body);

// The same body with a kernel shape of its own.
BodyData copy_body_data(const BodyData& body);

// The non-degenerate edges bounding the face, ascending.
std::vector<std::size_t> edges_of_face(const BodyTopology& topology, std::size_t face);

// Twice the diagonal of the body's box, plus 10.
double through_length(const BodyData& body);

// A construction's result, or none with its failure text dropped (a body, or a resolved edge's polyline for
// the 3D sketch's anchors).
template <class T>
std::optional<T> outcome_to_option(Outcome<T> outcome) {
  if (!outcome) return std::nullopt;
  return std::move(*outcome);
}

}  // namespace vx::features
