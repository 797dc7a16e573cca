#pragma once
// The evaluation's word on each chip of the timeline.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "features/evaluate.hpp"

namespace vx::app {

using FeatureOutcomes = std::vector<std::pair<doc::FeatureId, features::FeatureStatus>>;

// The first outcome of each feature, where it lies in `outcomes`; null before any or for a feature the
// evaluation did not reach. The outcomes are gathered once for all features, so that a part of many
// features costs a frame in step with their count.
std::vector<const features::FeatureStatus*> first_outcomes(std::span<const doc::Feature> features,
                                                           const FeatureOutcomes* outcomes);
// The same, copied: one status per feature.
std::vector<std::optional<features::FeatureStatus>> chip_feature_statuses(std::span<const doc::Feature> features,
                                                                          const FeatureOutcomes* outcomes);

}  // namespace vx::app
