#pragma once
// The named frames measured coordinates are expressed in: the part origin and every coordinate system
// of the active part that the last evaluation placed.
#include <optional>
#include <string>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "features/construction_geometry.hpp"

namespace vx::app {

struct AppState;

using TargetFrame = features::construction_value::Frame;

// The origin with the world axes.
TargetFrame identity_frame();

struct PointTarget {
  std::string label;
  PointTargetKey key;
  TargetFrame frame;
};

// "Origine de la piece" / "Part origin" first (always there), then each coordinate system of the
// history, roll-back marker or not, that is not suppressed and was evaluated.
std::vector<PointTarget> part_point_targets(const AppState& app);
// The first target with that key's frame; the identity frame when none has it.
TargetFrame find_point_target(const PointTargetKey& key, const std::vector<PointTarget>& targets);
TargetFrame picked_point_frame(const AppState& app);

}  // namespace vx::app
