/*
 * Index arithmetic and linear searches behind the simulation jobs, with no state kept between
 * calls.
 */
#include "app/simulation/simulation_rules.hpp"

#include <fmt/format.h>

#include "jobs/fatal.hpp"

namespace vx::app {

std::string load_case_name(std::size_t number) {
  return fmt::format("{} {}", i18n::ui("Cas", "Case"), number);
}

std::vector<std::uint32_t> offset_body_indices(std::span<const std::uint32_t> local,
                                               std::span<const std::uint32_t> offsets, std::size_t body) {
  if (local.empty()) return {};
  if (body >= offsets.size()) jobs::fatal_error("body position outside the study's offsets");
  std::vector<std::uint32_t> out;
  out.reserve(local.size());
  // Local {0, 2} for body 1 with offsets {0, 100} becomes {100, 102}.
  for (std::uint32_t index : local) out.push_back(index + offsets[body]);
  return out;
}

std::optional<std::size_t> body_of_faces(std::span<const std::uint32_t> faces, std::span<const BodyRange> ranges) {
  if (faces.empty()) return std::nullopt;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Only the first face decides; later faces on another body are not noticed. With ranges [0,
    // 10) and [10, 20), face 10 belongs to position 1.
    if (faces.front() >= ranges[i].first && faces.front() < ranges[i].end) return i;
  }
  return std::nullopt;
}

std::optional<quorlax::SimMaterial> find_structural_material(std::string_view name) {
  for (quorlax::SimMaterial& material : quorlax::builtin_sim_materials()) {
    if (material.name == name) return std::move(material);
  }
  return std::nullopt;
}

}  // namespace vx::app
