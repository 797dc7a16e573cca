/*
 * Converts component placements and interference results in bulk for the assembly tools, keeping
 * the order of the input. The geometry itself comes from the shared placement functions.
 */
#include "tools/placements.hpp"

#include <cmath>

#include "record/json.hpp"

namespace vx::tools {

std::vector<InversePlacement> inverse_placements(std::span<const ComponentPlacementEntry> entries) {
  std::vector<InversePlacement> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back({e.path, e.key, inverse_placement(e.placement)});
  return out;
}

std::vector<PlacedMatrix> placement_matrices(std::span<const std::optional<doc::Transform>> placements) {
  std::vector<PlacedMatrix> out;
  out.reserve(placements.size());
  // An absent placement still takes its slot, so index i of the result belongs to index i of the
  // input.
  for (const auto& p : placements) out.push_back(p ? PlacedMatrix{true, placement_matrix(*p)} : PlacedMatrix{});
  return out;
}

Json interference_json(std::span<const std::string> display_paths, std::span<const Interference> interferences) {
  auto name = [&](std::size_t i) { return i < display_paths.size() ? Json(display_paths[i]) : Json(); };
  Json out = Json::array();
  for (const auto& found : interferences) {
    Json r = Json::object();
    r["a"] = name(found.first);
    r["b"] = name(found.second);
    // JSON has no number for NaN or infinity, so such a volume becomes null and the pair is still
    // reported.
    r["volume_mm3"] = std::isfinite(found.volume) ? record::num_f(found.volume) : Json();
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace vx::tools
