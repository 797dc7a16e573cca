#pragma once
// The evaluation's word on each chip of the timeline.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "features/evaluate.hpp"

namespace vx::app {

using FeatureOutcomes = std::vector<std::pair<doc::FeatureId, features::FeatureStatus>>;

// One status per feature from an evaluation's outcomes; none before any or for a feature it did not
// reach.
std::vector<std::optional<features::FeatureStatus>> chip_feature_statuses(std::span<const doc::Feature> features,
                                                                          const FeatureOutcomes* outcomes);

}  // namespace vx::app
