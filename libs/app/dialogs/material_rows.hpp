#pragma once
// The part's material as the analysis panel chooses and edits it: the entries of its choice (none, the
// built-in materials, a custom one), the entry that stands for the part's material, the material an
// entry gives, and the undoable write of the material.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/part_records.hpp"

namespace vx::app {

struct AppState;

// "Aucun" / "None", one entry per built-in material ("Acier S235 (7850 kg/m3)"), then "Personnalise..." /
// "Custom...".
std::vector<std::string> material_choice_entries();

// The entry the material stands for: none is the first, a built-in material of that name and density its
// own, any other material the last.
std::size_t material_choice_mark(const std::optional<doc::Material>& material);

// The material chosen by an entry: none, a built-in material, or "Personnalise" / "Custom" keeping the
// current density (1000 kg/m3 without a material).
std::optional<doc::Material> material_of_entry(std::size_t entry, const std::optional<doc::Material>& current);

// A custom material's name can be edited; a built-in material's name stands as it is.
bool builtin_material_name(std::string_view name);

inline constexpr double kMinDensity = 1.0;
inline constexpr double kMaxDensity = 30000.0;

// Writes the active part's material as one "Materiau" / "Material" step (merged into the last one of the
// part when asked and allowed) and asks for a rebuild; the same material again records nothing. An
// error goes to the status line.
void set_part_material(AppState& app, const std::optional<doc::Material>& material, bool merge);

}  // namespace vx::app
