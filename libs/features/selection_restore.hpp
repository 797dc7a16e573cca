#pragma once
// The model selection carried over a rebuild: each pick saved as a face or edge reference (names and a
// hint point) before, and found again by name in the new naming data after.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/topology.hpp"
#include "tessellate/model_pick.hpp"

namespace vx::features {

using tessellate::kEdgePick;
using tessellate::kFacePick;
using tessellate::ModelPick;

using SavedPick = std::variant<doc::FaceRef, doc::EdgeRef>;

std::optional<ModelPick> resolve_saved_pick(const BodyTopology& topology, const SavedPick& pick);
// The picks that still resolve, in the saved order; a pick saved twice comes back twice.
std::vector<ModelPick> restore_selection(const std::vector<SavedPick>& saved, const BodyTopology& topology);

}  // namespace vx::features
