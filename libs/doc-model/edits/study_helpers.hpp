#pragma once
// Edits the simulation workspace makes on a study: naming a new support, load, contact or local mesh
// size, and assigning a material to one body. Written against the members of the study records, so
// that a study without some of those lists has no names there to avoid.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

namespace study_detail {
template <class List>
bool has_name(const List& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const auto& item) { return item.name == name; });
}
}  // namespace study_detail

// `base` followed by the smallest n >= 1 that no support, load, contact or local mesh size has as name.
template <class Study>
std::string unique_study_item_name(const Study& study, std::string_view base) {
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = fmt::format("{}{}", base, n);
    bool taken = false;
    if constexpr (requires { study.supports; }) taken = taken || study_detail::has_name(study.supports, candidate);
    if constexpr (requires { study.loads; }) taken = taken || study_detail::has_name(study.loads, candidate);
    if constexpr (requires { study.contacts; }) taken = taken || study_detail::has_name(study.contacts, candidate);
    if constexpr (requires { study.mesh.local; }) taken = taken || study_detail::has_name(study.mesh.local, candidate);
    if (!taken) return candidate;
  }
}

// Removes the body's entries (same component path, same body), then appends the material when given:
// no material resets the body to the study's material.
template <class Study, class Path, class Material>
void set_body_material(Study& study, const Path& path, const BodyId& body, const std::optional<Material>& material) {
  auto& list = study.body_materials;
  std::erase_if(list, [&](const auto& entry) {
    return entry.path.size() == path.size() && std::equal(path.begin(), path.end(), entry.path.begin()) &&
           entry.body == body;
  });
  if (material) list.push_back({{path.begin(), path.end()}, body, *material});
}

}  // namespace vx::doc
