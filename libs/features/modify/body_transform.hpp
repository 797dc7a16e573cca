#pragma once
// Moved, scaled or mirrored copies of a body with suffixed face names; faces of a solid pushed by the
// slab they sweep; copies fused with the body they copy.
#include <string_view>
#include <vector>

#include "features/modify/transforms.hpp"
#include "features/topology.hpp"

namespace vx::features {

// With `rigid`, a proper rigid motion only places the shape anew; every other matrix is applied to it.
Outcome<BodyData> transform_body(const BodyData& body, const AffineTransform& t, std::string_view suffix, bool rigid);

// The slab the faces sweep over the signed distance, added (positive) or cut (negative).
Outcome<SharedBody> push_faces_by_slab(doc::FeatureId id, const SharedBody& target,
                                       const std::vector<std::uint64_t>& faces, double distance);

// The body with each copy fused where it touches a piece placed before it and set beside them where it does
// not.
Outcome<SharedBody> combine_instances(doc::FeatureId id, const SharedBody& source,
                                      const std::vector<Instance>& instances);

}  // namespace vx::features
