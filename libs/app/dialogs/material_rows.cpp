/*
 * Translates between positions in a drop-down list and an optional material, and writes the chosen
 * material to the active part. List, mark and lookup share one numbering: 0 is none, 1 to N follow
 * the built-in table's order, and N + 1 is custom. With three built-ins, custom is entry 4. A
 * change to the order of the entries has to be made in all three functions together.
 */
#include "app/dialogs/material_rows.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/base/status.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/edit_error.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/tables/builtin_materials.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

// The table is fixed for the program's run: read once.
const std::vector<doc::Material>& builtin() {
  static const std::vector<doc::Material> table = doc::builtin_materials();
  return table;
}

}  // namespace

std::vector<std::string> material_choice_entries() {
  std::vector<std::string> out{std::string(i18n::ui("Aucun", "None"))};
  // The density in its shortest form: 7850, not 7850.0.
  for (const doc::Material& m : builtin()) out.push_back(fmt::format("{} ({} kg/m3)", m.name, m.density));
  out.emplace_back(i18n::ui("Personnalise...", "Custom..."));
  return out;
}

std::size_t material_choice_mark(const std::optional<doc::Material>& material) {
  const std::vector<doc::Material>& table = builtin();
  if (!material) return 0;
  const auto it = std::ranges::find(table, *material);
  // The whole material is compared, so a built-in name with an edited density lands on the custom
  // entry.
  return it == table.end() ? table.size() + 1 : static_cast<std::size_t>(it - table.begin()) + 1;
}

std::optional<doc::Material> material_of_entry(std::size_t entry, const std::optional<doc::Material>& current) {
  const std::vector<doc::Material>& table = builtin();
  if (entry == 0) return std::nullopt;
  if (entry <= table.size()) return table[entry - 1];
  // Every index past the table ends here, not just N + 1.
  return doc::Material{std::string(i18n::ui("Personnalise", "Custom")), current ? current->density : 1000.0};
}

bool builtin_material_name(std::string_view name) {
  return std::ranges::any_of(builtin(), [&](const doc::Material& m) { return m.name == name; });
}

void set_part_material(AppState& app, const std::optional<doc::Material>& material, bool merge) {
  const doc::Part* active = active_part_record(app);
  // An equal material stops here, so choosing the same entry twice leaves no empty undo step.
  if (!active || active->material == material) return;
  doc::Part part = *active;
  part.material = material;
  // On an error the function returns before the display refresh, as the part keeps its old
  // material.
  if (const auto done = doc::edit_part(*app.journal, *app.document, part, i18n::ui("Materiau", "Material"), merge); !done)
    return set_status_owned(app.status, doc::feature_order_error_text(done.error()), StatusKind::Critical);
  refresh_part_display(app);  // no geometry changed: the shown result is coloured anew
}

}  // namespace vx::app
