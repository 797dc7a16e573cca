#pragma once
// The parameters tab without its drawing: the rows of one scope (the document's global parameters or the
// active part's) with the value or error each shows, the name a new parameter takes, and the one undo
// step a frame's edits make.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/records/part_records.hpp"
#include "expr/error.hpp"
#include "expr/parameters.hpp"

namespace vx::app {

// A scope's list, its value and error tables (the part's from its last resolution, the globals evaluated
// now) and every parameter name in scope, for completion and new names.
struct ParameterScopeView {
  doc::Scope scope = doc::Scope::Global;
  std::vector<doc::Parameter> parameters;
  expr::ParameterValues values;
  std::vector<std::string> names;
};
ParameterScopeView parameter_scope_view(const AppState& app, doc::Scope scope);

// What a row's result label shows: its error, else its value, else (in neither table) "unknown parameter".
std::expected<double, expr::ExprError> parameter_result(const expr::ParameterValues& values, std::string_view name);

// "p" and the smallest n from 1 whose name is neither among `names` nor in `list`.
std::string new_parameter_name(std::span<const std::string> names, std::span<const doc::Parameter> list);

// "mm", "deg", "-": the unit drop-down's entries, in the order of doc::Unit.
std::span<const std::string> unit_texts();

// The scope's list stored as one step (merged into the previous step of the same scope when `change` is
// MergeStep), then the part rebuilt; a refused edit says why on the status line (Critical). Nothing for
// Unchanged.
void commit_parameters(AppState& app, doc::Scope scope, const std::vector<doc::Parameter>& list, ChangeResult change);

// The tab's heading of the part section: "Parametres de {name}" / "Parameters of {name}".
std::string part_parameters_heading(std::string_view part_name);
std::string_view parameters_help_text();

}  // namespace vx::app
