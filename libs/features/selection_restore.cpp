/*
 * Turns saved face and edge references back into picks by looking each one up in the rebuilt
 * topology, and drops those not found.
 */
#include "features/selection_restore.hpp"

namespace vx::features {

std::optional<ModelPick> resolve_saved_pick(const BodyTopology& topology, const SavedPick& pick) {
  if (const auto* face = std::get_if<doc::FaceRef>(&pick)) {
    const auto index = find_face(topology, *face);
    if (!index) return std::nullopt;
    return ModelPick{kFacePick, static_cast<std::uint32_t>(*index)};
  }
  // SavedPick has two alternatives, so what is not a face here is an edge.
  const auto index = find_edge(topology, std::get<doc::EdgeRef>(pick));
  if (!index) return std::nullopt;
  return ModelPick{kEdgePick, static_cast<std::uint32_t>(*index)};
}

std::vector<ModelPick> restore_selection(const std::vector<SavedPick>& saved, const BodyTopology& topology) {
  std::vector<ModelPick> picks;
  for (const SavedPick& pick : saved) {
    if (auto found = resolve_saved_pick(topology, pick)) picks.push_back(*found);
  }
  return picks;
}

}  // namespace vx::features
