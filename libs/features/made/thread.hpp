#pragma once
// Modelled ISO metric threads on a cylindrical face: the face brought to the crest diameter, a groove
// swept along a helix and cut, checked by the volume it removed, entry chamfers at free ends.
#include <string_view>

#include "doc-model/records/feature_records.hpp"
#include "features/topology.hpp"

namespace vx::features {

// The body with the thread cut on face `face`; the very same body for a cosmetic thread. Tool faces are
// named with `prefix` (empty for a thread feature, "t{k}" for the k-th tapped hole).
Outcome<SharedBody> cut_thread(doc::FeatureId feature, const SharedBody& body, std::size_t face,
                               const doc::ThreadFeature& thread, std::string_view prefix);

}  // namespace vx::features
