#pragma once
// Chosen faces thickened group by group: faces that meet smoothly thickened together, the gap between the
// slabs of two groups at a straight convex edge filled with a wedge, everything fused into one tool.
#include <variant>
#include <vector>

#include "features/topology.hpp"

namespace vx::features {

namespace thicken_groups {
struct Solid {
  BodyData body;
};
struct NotPossible {};
struct Failed {
  FeatureError error;
};
}  // namespace thicken_groups
using ThickenGroups = std::variant<thicken_groups::Solid, thicken_groups::NotPossible, thicken_groups::Failed>;

// Declines with NotPossible when the faces (every face for an empty list) form fewer than two smooth groups.
ThickenGroups thicken_face_groups(doc::FeatureId id, const BodyData& body, const std::vector<std::uint64_t>& faces,
                                  double thickness, bool symmetric);

}  // namespace vx::features
