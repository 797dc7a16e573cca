#pragma once
// The part's material in the analysis panel: the choice among none, the built-in materials and a custom
// one, its density, and the name of a custom material; a change is one undo step, a drag or a typed
// name one step for the whole gesture.
#include <optional>

#include "app/state/app_state.hpp"
#include "doc-model/records/part_records.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// "Materiau" / "Material" and the drop-down "material-choice", 170 points wide.
void material_choice_row(pennox::Ui& ui, std::optional<doc::Material>& material, RowOutcome& outcome);
// "Masse vol. (kg/m3)" / "Density (kg/m3)", dragged by its label (10 per point) or typed, 1 to 30000.
void density_row(pennox::Ui& ui, doc::Material& material, RowOutcome& outcome);
// "Nom" / "Name" and a text field 150 points wide; every edit merges.
void material_name_row(pennox::Ui& ui, doc::Material& material, RowOutcome& outcome);

// The three rows on a copy of the active part's material, the density with a material, the name with a
// custom one; a change is written back at once.
void material_rows(app::AppState& app, pennox::Ui& ui);

}  // namespace vx::gui::dialogs
