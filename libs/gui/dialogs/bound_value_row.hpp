#pragma once
// A number that a parameter expression may drive, in the feature dialogs, the property panel and the study
// panel: a typed number, or the binding's expression with its value when the part holds one for the
// feature (none: the part's own settings, as a study's) and field. Typing an expression where a number
// stood binds the field; "ƒx" turns a number into an expression and back, switched off keeping the
// expression's value. Binding changes go to the context, which the caller stores with its edit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/param_rules.hpp"
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/widgets/drag_field.hpp"

namespace vx::gui::dialogs {

// What a row did this frame: a finished change, a change still being typed, or nothing.
enum class RowOutcome : std::uint8_t { Edited = 0, Editing = 1, Unchanged = 2 };
// The later row's outcome when it did anything.
inline RowOutcome later(RowOutcome now, RowOutcome row) { return row == RowOutcome::Unchanged ? now : row; }
inline RowOutcome edited_if(RowOutcome now, bool changed) { return changed ? RowOutcome::Edited : now; }

struct BindingContext {
  const app::AppState* app = nullptr;
  doc::FeatureId feature{};
  bool plain_numbers_only = false;          // no binding shown nor offered
  std::string_view bind_button = "bind/";    // "ƒx" is registered "button" under this and the key
  std::vector<std::string> names;            // parameter names, for completion
  std::vector<app::BindingChange> changes;   // this frame's, in order
  std::vector<std::string> candidates;       // the row's own, while it is drawn: its hint line follows it
};
BindingContext binding_context(const app::AppState& app, doc::FeatureId feature);

inline constexpr double kMaxValue = 1'000'000.0;

// The label, then the number (clamped to [min, 1 000 000]; the label drags it by `step` per point) or the
// expression and its value, then "ƒx"; a label too long for the row gets a line of its own above it, and
// the names completing what its field holds a hint line under it.
// Registered as the "number-field" (number) or "text-field" (expression) `key`, and the "button"
// `bind_button` + key.
RowOutcome bound_value_row(BindingContext& context, pennox::Ui& ui, std::string_view label, std::string_view key,
                           double& value, double step, double min);

// A drag value with no binding of its own (an edge set's value, a wall's thickness, an import's tolerance):
// `widgets::drag_field` under `key`. A drag's first move is a step and its later frames join it; a value
// typed in is a step.
RowOutcome drag_value(pennox::Ui& ui, std::string_view key, double& value, float width,
                      const widgets::DragFieldOptions& options);

}  // namespace vx::gui::dialogs
