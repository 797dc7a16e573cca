#pragma once
// The rib's face-name rules: its two cap faces, and the edges where its faces meet the body's own.
#include <cstddef>
#include <optional>
#include <string_view>

#include "doc-model/records/reference_records.hpp"
#include "features/topology.hpp"

namespace vx::features {

// Exactly "F12/start" or "F12/end" for feature 12.
bool is_cap_face_name(doc::FeatureId feature, std::string_view name);

// The reference of a referable edge of which exactly one face name begins with `prefix` ("F12/"): an
// edge between the rib and the rest of the body. None otherwise, and for an edge index or face index
// the naming data does not hold.
std::optional<doc::EdgeRef> rib_fillet_edge_ref(const BodyTopology& topology, std::string_view prefix,
                                                std::size_t edge);

}  // namespace vx::features
