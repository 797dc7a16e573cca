/*
 * Draws the browser pane's content and edits the document's parameters from it. Each scope's panel
 * fetches a list, lets its rows change that list in place, and gathers in one change value how the
 * edit enters the undo history. Deleting and adding wait until the row loop is over, then a single
 * commit hands the list back. The global panel commits before the part panel fetches its own view,
 * so the part rows are built after that frame's global edit.
 */
#include "gui/browser/parameters_tab.hpp"

#include <optional>
#include <string>
#include <utility>

#include "app/browser/property_panel.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "gui/browser/feature_tree.hpp"
#include "gui/chrome/expression_field.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/status.hpp"

namespace vx::browser {

namespace {

using pennox::Rect;
using pennox::Ui;

// A label wrapped to the width, in 11-point muted text.
void wrapped_label(Ui& ui, std::string_view text) {
  (void)widgets::wrapped_label(ui, text, theme::active_palette().text_muted(),
                               theme::font(ui.ctx(), theme::PROPORTIONAL, 11.0f));
}

// Goes into the row keys, as in "global/0" and "part/0", so that equal indexes of the two scopes
// stay apart.
std::string scope_word(doc::Scope scope) { return scope == doc::Scope::Global ? "global" : "part"; }

// Folds one more result into the frame's: MergeStep then Unchanged stays MergeStep, and NewStep
// then MergeStep stays NewStep.
app::ChangeResult stronger(app::ChangeResult now, app::ChangeResult wanted) {
  // A new step wins over a merge: the frame's list is stored once.
  if (now == app::ChangeResult::NewStep || wanted == app::ChangeResult::Unchanged) return now;
  return wanted;
}

}  // namespace

void parameters_panel(app::AppState& app, Ui& ui, doc::Scope scope) {
  app::ParameterScopeView view = app::parameter_scope_view(app, scope);
  // A reference into the local view: row edits leave the document alone until the commit at the
  // end. The names and values beside it were gathered before this frame's edits.
  std::vector<doc::Parameter>& list = view.parameters;
  app::ChangeResult change = app::ChangeResult::Unchanged;
  std::vector<std::string> candidates;
  std::optional<std::size_t> removal;
  const std::string word = scope_word(scope);
  if (list.empty()) (void)widgets::show_callout(ui, widgets::StatusKind::Info, i18n::ui("Aucun parametre.", "No parameter."));
  const auto units = app::unit_texts();
  for (std::size_t i = 0; i < list.size(); ++i) {
    doc::Parameter& parameter = list[i];
    const std::string row_key = word + "/" + std::to_string(i);
    const Rect line = ui.allocate({ui.available_size().x, 26.0f});
    Ui row = ui.child(line, pennox::Layout::row());
    row.set_spacing({4.0f, 0.0f});
    // A name that shows as blank is not kept, as a feature's is not.
    const std::string stored = parameter.name;
    if (widgets::text_field(row, "parameter-name/" + row_key, parameter.name, 74.0f).changed) {
      if (app::name_edit_result(parameter.name) == app::ChangeResult::MergeStep)
        change = stronger(change, app::ChangeResult::MergeStep);
      else
        parameter.name = stored;
    }
    row.label("=", theme::font(row.ctx(), theme::PROPORTIONAL, 13.0f), theme::active_palette().text_secondary());
    const std::string field_key = "parameter/" + row_key;
    const pennox::Id field_id = pennox::hash_id(0, std::string_view(field_key));
    const gui::chrome::ExpressionFieldOutput out =
        gui::chrome::expression_field(row, field_id, parameter.expression, view.names, 78.0f, field_key);
    if (out.changed) change = stronger(change, app::ChangeResult::MergeStep);
    // One hint serves all the rows: the last field that offers candidates supplies it, and an
    // empty offer does not clear an earlier one.
    if (!out.candidates.empty()) candidates = out.candidates;
    // The enum value doubles as the index into the unit texts, so those texts must keep the order
    // of doc::Unit.
    std::size_t unit = static_cast<std::size_t>(parameter.unit);
    if (widgets::drop_down(row, "unit/" + row_key, unit, units, 40.0f)) {
      parameter.unit = static_cast<doc::Unit>(unit);
      change = app::ChangeResult::NewStep;
    }
    const pennox::Response remove = widgets::icon_text_button_alt(row, "x", "");
    widgets::register_widget(row, "button", "delete/" + row_key, remove);
    kit::tooltip(row, remove, i18n::ui("Supprimer", "Delete"));
    // Only the index is noted here. Erasing now would invalidate the parameter reference, which
    // the result line below still reads, and would shift the rows not yet drawn.
    if (remove.clicked) removal = i;

    const Rect result_line = ui.allocate({ui.available_size().x, 20.0f});
    Ui result = ui.child(result_line, pennox::Layout::row());
    // The name field's 74 plus the row's gap of 4, which starts the result under the "=" sign.
    result.add_space(78.0f);
    gui::chrome::expression_result_label(result, app::parameter_result(view.values, parameter.name));
  }
  gui::chrome::completion_hint(ui, candidates);
  if (removal) {
    // The index still holds, as nothing has resized the list since the loop. Deleting row 1 of
    // three makes the old row 2 the new row 1, keys included, from the next frame on.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*removal));
    change = app::ChangeResult::NewStep;
  }
  ui.add_space(4.0f);
  const pennox::Response add = widgets::icon_text_button_alt(ui, "plus", i18n::ui("Ajouter", "Add"));
  widgets::register_widget(ui, "button", "add/" + word, add);
  if (add.clicked) {
    // The name is chosen against the edited list too, so names typed or removed this frame count.
    list.push_back({app::new_parameter_name(view.names, list), "0", doc::Unit::Length});
    change = app::ChangeResult::NewStep;
  }
  // Called on every frame, also with Unchanged. A rename and a delete in one frame go in together
  // as one new step.
  app::commit_parameters(app, scope, list, change);
}

void parameters_tab(app::AppState& app, Ui& ui) {
  widgets::section_heading(ui, i18n::ui("Parametres globaux", "Global parameters"));
  ui.add_space(4.0f);
  parameters_panel(app, ui, doc::Scope::Global);
  ui.add_space(14.0f);
  const std::size_t part = app::active_part(app);
  // The active part's index may lie past the end, in which case the heading gets an empty name.
  const std::string part_name = part < app.document->parts.size() ? app.document->parts[part].name : std::string();
  widgets::section_heading(ui, app::part_parameters_heading(part_name));
  ui.add_space(4.0f);
  parameters_panel(app, ui, doc::Scope::Part);
  if (!app.binding_messages.empty()) {
    ui.add_space(14.0f);
    widgets::section_heading(ui, i18n::ui("Erreurs", "Errors"));
    ui.add_space(4.0f);
    for (const std::string& message : app.binding_messages)
      (void)widgets::show_callout(ui, widgets::StatusKind::Critical, message);
  }
  ui.add_space(14.0f);
  wrapped_label(ui, app::parameters_help_text());
}

void browser_pane_content(app::AppState& app, Ui& ui) {
  // The tab is the parameters panel's flag, which the ribbon's Parameters tool toggles too.
  const std::array<std::pair<bool, std::string>, 2> tabs{
      std::pair{false, std::string(i18n::ui("Arbre", "Tree"))},
      std::pair{true, std::string(i18n::ui("Parametres", "Parameters"))}};
  (void)widgets::segmented_choice(ui, app.commands.parameters_open, std::span<const std::pair<bool, std::string>>(tabs));
  ui.add_space(14.0f);
  // Read after the tabs are drawn, so a switch made there already decides this frame's content.
  if (app.commands.parameters_open) parameters_tab(app, ui);
  else feature_tree_view(app, ui);
}

}  // namespace vx::browser
