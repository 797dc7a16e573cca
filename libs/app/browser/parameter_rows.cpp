/*
 * Gathers what the parameters tab shows for one scope and stores what the user edits there. A view
 * is a copy taken from the document and its value tables, so rows can be edited freely until
 * `commit_parameters` hands the whole list back to the journal. Only an accepted edit leads to a
 * rebuild request.
 */
#include "app/browser/parameter_rows.hpp"

#include <algorithm>
#include <array>

#include "app/base/status.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/edit_error.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

ParameterScopeView parameter_scope_view(const AppState& app, doc::Scope scope) {
  ParameterScopeView view;
  view.scope = scope;
  if (scope == doc::Scope::Global) {
    view.parameters = app.document->parameters;
    view.values = doc::global_parameter_values(*app.document);
  } else {
    // The active part's index may lie past the end of the list; the view then has no parameters.
    const std::size_t part = active_part(app);
    if (part < app.document->parts.size()) view.parameters = app.document->parts[part].parameters;
    view.values = *app.parameter_values;
  }
  view.names = parameter_names(app);
  return view;
}

std::expected<double, expr::ExprError> parameter_result(const expr::ParameterValues& values, std::string_view name) {
  // Errors are looked up first, so a name found in both tables shows its error rather than a
  // value.
  if (const auto e = values.errors.find(name); e != values.errors.end()) return std::unexpected(e->second);
  if (const auto v = values.values.find(name); v != values.values.end()) return v->second;
  return std::unexpected(expr::ExprError::unknown_parameter(std::string(name)));
}

std::string new_parameter_name(std::span<const std::string> names, std::span<const doc::Parameter> list) {
  // Gaps are filled: with p1 in `names` and p3 in `list`, the answer is p2. The loop ends because
  // both lists are finite.
  for (std::size_t n = 1;; ++n) {
    const std::string name = "p" + std::to_string(n);
    if (std::ranges::find(names, name) == names.end() &&
        std::ranges::none_of(list, [&](const doc::Parameter& p) { return p.name == name; }))
      return name;
  }
}

std::span<const std::string> unit_texts() {
  // Static, because the returned span only points at the array and must outlive the call.
  static const std::array<std::string, 3> texts{"mm", "deg", "-"};
  return texts;
}

void commit_parameters(AppState& app, doc::Scope scope, const std::vector<doc::Parameter>& list, ChangeResult change) {
  if (change == ChangeResult::Unchanged) return;
  // The journal makes the change to the document. On a refusal the function returns before the
  // rebuild request, leaving the reason on the status line.
  if (auto ok = doc::edit_parameters(*app.journal, *app.document, scope, list, change == ChangeResult::MergeStep); !ok) {
    set_status_owned(app.status, doc::feature_order_error_text(ok.error()), StatusKind::Critical);
    return;
  }
  request_rebuild(app);
}

std::string part_parameters_heading(std::string_view part_name) {
  return std::string(i18n::ui("Parametres de", "Parameters of")) + " " + std::string(part_name);
}

std::string_view parameters_help_text() {
  return i18n::ui(
      "Operateurs + - * / ^ %, comparaisons < <= > >= == !=, fonctions sin cos tan (degres), asin acos atan atan2, "
      "sqrt abs min max pow exp ln log round floor ceil, if(condition; si vrai; si faux), constantes pi et e. Un "
      "parametre de piece masque un parametre global du meme nom. Bouton fx de l'inspecteur : piloter un champ par "
      "une expression. Tab : completer un nom.",
      "Operators + - * / ^ %, comparisons, functions sin cos tan (degrees), asin acos atan atan2, sqrt abs min max "
      "pow exp ln log round floor ceil, if(condition; then; else), constants pi and e. A part parameter hides a "
      "global one with the same name. fx button in the inspector: drive a field by an expression. Tab: complete a "
      "name.");
}

}  // namespace vx::app
