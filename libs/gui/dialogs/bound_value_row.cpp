#include "gui/dialogs/bound_value_row.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/edit/open_edit.hpp"
#include "app/selection/selection.hpp"
#include "expr/completion.hpp"
#include "expr/eval.hpp"
#include "expr/parameters.hpp"
#include "gui/chrome/expression_field.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Ui;

std::optional<double> plain_number(std::string_view text) {
  std::string typed;
  for (char c : text)
    if (c != ' ') typed += c == ',' ? '.' : c;
  if (!typed.empty() && typed.front() == '+') typed.erase(0, 1);
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), parsed);
  if (typed.empty() || error != std::errc{} || end != typed.data() + typed.size() || !std::isfinite(parsed))
    return std::nullopt;
  return parsed;
}

}  // namespace

BindingContext binding_context(const app::AppState& app, doc::FeatureId feature) {
  BindingContext context;
  context.app = &app;
  context.feature = feature;
  context.names = app::parameter_names(app);
  return context;
}

RowOutcome bound_value_row(BindingContext& context, Ui& ui, std::string_view label, std::string_view key, double& value,
                           double step, double min) {
  const doc::Part* part = context.app ? app::active_part_record(*context.app) : nullptr;
  const doc::Binding* binding =
      part && !context.plain_numbers_only ? app::find_binding(*part, context.feature, key) : nullptr;
  RowOutcome outcome = RowOutcome::Unchanged;
  const auto clamp = [&](double v) { return std::clamp(v, min, kMaxValue); };
  const auto editor = [&](Ui& right) {
    pennox::Response toggle;
    if (!context.plain_numbers_only) {
      toggle = chrome::expression_toggle_button(right, binding != nullptr);
      widgets::register_widget(right, "button", std::string(context.bind_button) + std::string(key), toggle,
                               binding != nullptr);
    }
    if (binding) {
      const std::optional<double> result =
          context.app ? app::evaluate_in_part(*context.app, binding->expression) : std::nullopt;
      std::string text = binding->expression;
      const pennox::Id id = pennox::hash_id(right.id(), key);
      const chrome::ExpressionFieldOutput out = chrome::expression_field(right, id, text, context.names, 90.0f, key);
      if (!out.candidates.empty()) context.candidates = out.candidates;
      if (context.app)
        chrome::expression_result_label(right, expr::evaluate_expression_text(context.app->parameter_values->values,
                                                                              binding->expression));
      if (toggle.clicked) {
        // Switched off, the number keeps the expression's last value.
        if (result) value = clamp(*result);
        context.changes.push_back({std::string(key), std::nullopt});
        outcome = RowOutcome::Edited;
        return;
      }
      // The first change since the field took the keyboard makes a step, the rest of the typing joins it.
      bool& stepped = right.ctx().memory().get<bool>(id, false);
      const pennox::Response* before = right.ctx().memory().previous(id);
      if (!before || !before->held) stepped = false;
      if (!out.changed) return;
      context.changes.push_back({std::string(key), text});
      if (const auto v = app::evaluate_in_part(*context.app, text)) value = clamp(*v);
      outcome = stepped ? RowOutcome::Editing : RowOutcome::Edited;
      stepped = true;
      return;
    }
    // The number drags by the row's step as its label does; a click types, and what is typed may be an
    // expression.
    widgets::DragFieldOptions options;
    options.speed = step;
    options.min = min;
    options.max = kMaxValue;
    options.decimals = 3;
    options.typed_text = true;
    // A parameter name begun where a number stood: Tab completes it, as in the expression field.
    options.complete = [&](std::string_view text) {
      const std::vector<std::string> found = expr::expression_completions(text, context.names);
      return found.empty() ? std::string() : expr::apply_completion(text, found.front());
    };
    const widgets::DragFieldResponse field = widgets::drag_field(right, key, value, kit::kDialogFieldWidth, options);
    if (field.editing && !plain_number(field.typing))
      if (auto found = expr::expression_completions(field.typing, context.names); !found.empty())
        context.candidates = std::move(found);
    if (field.drag_started) outcome = RowOutcome::Edited;
    else if (field.changed) outcome = RowOutcome::Editing;
    if (field.typed) {
      bool changed = false;
      if (const auto number = plain_number(*field.typed)) {
        const double v = clamp(*number);
        changed = v != value;
        value = v;
      } else if (context.app && !field.typed->empty()) {
        // An expression typed where a number stood binds the field. One that does not evaluate keeps the
        // number and is still kept as typed: the field then shows it with its error, rather than losing it.
        context.changes.push_back({std::string(key), *field.typed});
        if (const auto v = app::evaluate_in_part(*context.app, *field.typed)) {
          value = clamp(*v);
          changed = true;
        }
      }
      if (changed) outcome = RowOutcome::Edited;
    }
    if (toggle.clicked) {
      context.changes.push_back({std::string(key), i18n::format_trimmed(value)});
      outcome = RowOutcome::Edited;
    }
    widgets::register_widget(right, "number-field", key, field, field.active || field.dragging);
  };
  // A label too long to stand beside the value gets a line of its own above it.
  const float beside = binding ? 90.0f + 70.0f + 30.0f : kit::kDialogFieldWidth + 30.0f;
  std::string_view row_label = label;
  if (ui.text_size(widgets::font(ui, theme::PROPORTIONAL, 12.0f), label).x + beside + 12.0f > ui.available_size().x) {
    kit::labelled_row(ui, label, [](Ui&) {});
    row_label = {};
  }
  context.candidates.clear();
  if (binding) {
    kit::labelled_row(ui, row_label, editor);
  } else {
    // A number stands alone: its label drags it, the drag's first change a step and the rest joining it.
    const kit::DraggedRow drag = kit::dragged_row(ui, row_label, key, value, step, min, kMaxValue, editor);
    if (drag.changed && outcome == RowOutcome::Unchanged)
      outcome = drag.first_move ? RowOutcome::Edited : RowOutcome::Editing;
  }
  // The names that complete what this row's field holds, on the line under it.
  chrome::completion_hint(ui, context.candidates);
  context.candidates.clear();
  return outcome;
}

RowOutcome drag_value(Ui& ui, std::string_view key, double& value, float width, const widgets::DragFieldOptions& options) {
  const widgets::DragFieldResponse r = widgets::drag_field(ui, key, value, width, options);
  if (!r.changed) return RowOutcome::Unchanged;
  return r.dragging && !r.drag_started ? RowOutcome::Editing : RowOutcome::Edited;
}

}  // namespace vx::gui::dialogs
