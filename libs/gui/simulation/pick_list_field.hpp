#pragma once
// The study panel's number that a parameter expression may drive: the label, then at the row's right
// end the "ƒx" switch and either the typed value or the expression with its evaluated result, and under
// the row the names Tab would complete to. The field writes no binding: it appends its changes to the
// context's list, which the panel applies after the section's commit.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/simulation/study_panel_rules.hpp"
#include "doc-model/records/part_records.hpp"
#include "expr/eval.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::simulation {

struct BindingFieldContext {
  std::span<const doc::Binding> bindings;  // the active part's
  const expr::ValueMap* values = nullptr;  // what expressions are evaluated against
  std::span<const std::string> names;      // what Tab completes
  std::vector<app::BindingEdit>* edits = nullptr;
  bool expressions_disabled = false;  // the assembly workspace: its study has no part bindings
};

// Answers 2 untouched, 1 the value changed (it may merge into the previous step), 0 the value taken
// from an expression switched off (a step of its own). Typed expression texts merge; the switch does not.
std::uint8_t pick_list_field(BindingFieldContext& context, pennox::Ui& pane, std::string_view label,
                             std::string_view key, double& value, double minimum);

// The section's change for a field's answer.
app::SectionChange field_change(std::uint8_t code);

}  // namespace vx::gui::simulation
