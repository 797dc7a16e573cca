#pragma once
// Modelled ISO metric threads on a cylindrical face: the face brought to the crest diameter, a groove
// swept along a helix and cut, checked by the volume it removed, entry chamfers at free ends.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc-model/records/feature_records.hpp"
#include "features/topology.hpp"

namespace vx::features {

// The body with the thread cut on face `face`; the very same body for a cosmetic thread. Tool faces are
// named with `prefix` (empty for a thread feature, "t{k}" for the k-th tapped hole).
Outcome<SharedBody> cut_thread(doc::FeatureId feature, const SharedBody& body, std::size_t face,
                               const doc::ThreadFeature& thread, std::string_view prefix);

struct ThreadSite {
  std::size_t face = 0;
  std::string prefix;
};

// The same thread cut on every site's face with one boolean per step for all of them (rings, grooves,
// chamfers), bores of one size sharing one groove moved into place: each step on a large body costs
// about as much for one bore as for a hundred. The body and names are those of cutting the sites one
// after the other. None when that is not sure (fewer than two sites, tools of two bores that could meet,
// rings of both kinds) or a step fails or removes the wrong volume: the caller then cuts them one by one,
// with its retries. A face that cannot be threaded, or a cosmetic thread, answers as `cut_thread` does.
std::optional<Outcome<SharedBody>> cut_threads(doc::FeatureId feature, const SharedBody& body,
                                               std::span<const ThreadSite> sites, const doc::ThreadFeature& thread);

}  // namespace vx::features
