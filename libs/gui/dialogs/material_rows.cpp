/*
 * Draws the material rows for the active part and writes a change back in the same frame. The rows
 * share a copy of the part's material and one RowOutcome. The choice row runs first because it
 * decides whether there is a material for the density and name rows to edit. The outcome then
 * tells set_part_material whether the change is a finished edit or part of a gesture still going
 * on.
 */
#include "gui/dialogs/material_rows.hpp"

#include <array>
#include <string>
#include <vector>

#include "app/dialogs/material_rows.hpp"
#include "app/selection/selection.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Ui;
std::string_view tr(std::string_view fr, std::string_view en) { return i18n::ui(fr, en); }

constexpr float kChoiceWidth = 170.0f;
constexpr float kNameWidth = 150.0f;

}  // namespace

void material_choice_row(Ui& ui, std::optional<doc::Material>& material, RowOutcome& outcome) {
  // The entries hold only the built-in table: made once in each language rather than every frame.
  struct Entries {
    std::array<std::vector<std::string>, 2> by_language;
  };
  // The list lives in the UI context's memory under a hashed id, so the reference still holds on
  // later frames. Slot 1 is English, slot 0 the other language, and switching language fills the
  // second slot without touching the first.
  std::vector<std::string>& entries = ui.ctx()
                                          .memory()
                                          .get<Entries>(pennox::hash_id<"material-choice-entries">(0))
                                          .by_language[i18n::ui_english() ? 1 : 0];
  if (entries.empty()) entries = app::material_choice_entries();
  // The mark is worked out afresh from the material on each frame; the drop-down then overwrites
  // this local index with the entry picked.
  std::size_t index = app::material_choice_mark(material);
  const std::string_view closed = material ? std::string_view(material->name) : tr("Aucun", "None");
  kit::labelled_row(ui, tr("Materiau", "Material"), [&](Ui& right) {
    if (widgets::drop_down(right, "material-choice", index, entries, kChoiceWidth, closed)) {
      material = app::material_of_entry(index, material);
      outcome = RowOutcome::Edited;
    }
  });
}

void density_row(Ui& ui, doc::Material& material, RowOutcome& outcome) {
  bool typed = false;
  // The label's drag and the number field inside the row edit the same density under the same
  // limits. The lambda records typing apart from dragging, and typing wins if both report a
  // change.
  const kit::DraggedRow drag = kit::dragged_row(
      ui, tr("Masse vol. (kg/m3)", "Density (kg/m3)"), "material-density", material.density, 10.0, app::kMinDensity,
      app::kMaxDensity, [&](Ui& right) {
        widgets::NumberFieldOptions range;
        range.min = app::kMinDensity;
        range.max = app::kMaxDensity;
        range.decimals = 3;
        typed = widgets::number_field(right, "material-density", material.density, kit::kDialogFieldWidth, range).changed;
      });
  // A typed value is read when the focus leaves: one step. A drag is one step from its first move on.
  if (typed) outcome = RowOutcome::Edited;
  else if (drag.changed) outcome = drag.first_move ? RowOutcome::Edited : RowOutcome::Editing;
}

void material_name_row(Ui& ui, doc::Material& material, RowOutcome& outcome) {
  kit::labelled_row(ui, tr("Nom", "Name"), [&](Ui& right) {
    const widgets::FieldResponse field = widgets::text_field(right, "material-name", material.name, kNameWidth);
    // Each keystroke counts as Editing, never Edited, so that the letters of a name merge.
    if (field.changed) outcome = RowOutcome::Editing;
  });
}

void material_rows(app::AppState& app, Ui& ui) {
  const doc::Part* part = app::active_part_record(app);
  if (!part) return;
  // The rows write to this copy; the part itself is only read here, and an unchanged copy is
  // simply dropped.
  std::optional<doc::Material> material = part->material;
  RowOutcome outcome = RowOutcome::Unchanged;
  material_choice_row(ui, material, outcome);
  // Tested after the choice row has run: a material picked in this frame gets its density row at
  // once, and choosing none hides it at once.
  if (material) density_row(ui, *material, outcome);
  if (material && !app::builtin_material_name(material->name)) material_name_row(ui, *material, outcome);
  if (outcome != RowOutcome::Unchanged) app::set_part_material(app, material, outcome == RowOutcome::Editing);
}

}  // namespace vx::gui::dialogs
