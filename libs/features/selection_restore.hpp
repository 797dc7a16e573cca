#pragma once
// The model selection carried over a rebuild: each pick saved as a face or edge reference (names and a
// hint point) before, and found again by name in the new naming data after.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/topology.hpp"

namespace vx::features {

// A face (kind 0) or an edge (kind 1) by its index in the part's naming data.
struct ModelPick {
  std::uint32_t kind = 0;
  std::uint32_t index = 0;
  bool operator==(const ModelPick&) const = default;
};
inline constexpr std::uint32_t kFacePick = 0;
inline constexpr std::uint32_t kEdgePick = 1;

using SavedPick = std::variant<doc::FaceRef, doc::EdgeRef>;

std::optional<ModelPick> resolve_saved_pick(const BodyTopology& topology, const SavedPick& pick);
// The picks that still resolve, in the saved order; a pick saved twice comes back twice.
std::vector<ModelPick> restore_selection(const std::vector<SavedPick>& saved, const BodyTopology& topology);

}  // namespace vx::features
