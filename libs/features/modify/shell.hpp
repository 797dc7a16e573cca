#pragma once
// Faces of a solid turned into walls: the slab chosen faces sweep when offset to one side, and the text
// shown when the kernel cannot thicken faces.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "features/topology.hpp"

namespace vx::features {

// The slab of the listed faces (non-empty) offset by the signed thickness, on the side its sign asks for:
// faces "F{id}/t{i}", each listed face's offset copy taking the name given for it.
Outcome<BodyData> thicken_faces_one_side(doc::FeatureId id, const BodyData& body,
                                         const std::vector<std::uint64_t>& faces, double thickness,
                                         const std::vector<std::string>& names);

// The message of a refused thickening, naming the smallest curvature radius when the thickness reaches it.
std::string thicken_failure_text(const BodyTopology& topology, const std::vector<std::uint64_t>& faces,
                                 double thickness, std::string_view kernel_text);

}  // namespace vx::features
