#pragma once
// Small lookups of the workspaces over assemblies.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "doc-model/records/assembly_records.hpp"

namespace vx::app {

// A component as it occurs in an assembly scene: its id and the ids that lead to it.
struct ComponentOccurrence {
  std::vector<doc::ComponentId> path;
  doc::ComponentId id;
  bool operator==(const ComponentOccurrence&) const = default;
};

// The occurrence's path and id with its placement; none when the map has no entry for its id.
template <class Placement>
std::optional<std::tuple<std::vector<doc::ComponentId>, doc::ComponentId, Placement>> component_placement_of(
    const std::map<std::uint32_t, Placement>& placements, const ComponentOccurrence& occurrence) {
  const auto it = placements.find(occurrence.id.value);
  if (it == placements.end()) return std::nullopt;
  return std::tuple{occurrence.path, occurrence.id, it->second};
}

}  // namespace vx::app
