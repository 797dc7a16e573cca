/*
 * Draws one numeric setting as a plain number field or, when a binding exists for its key, as that
 * binding's expression with its result. The number is written straight to the caller's value,
 * while changes to the binding are queued in the context's edits, so one frame may yield a code,
 * an edit or both.
 */
#include "gui/simulation/pick_list_field.hpp"

#include <algorithm>
#include <optional>

#include "doc-model/document/document.hpp"
#include "expr/eval.hpp"
#include "gui/chrome/expression_field.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::simulation {
namespace {

using pennox::Rect;
using pennox::Ui;

constexpr float kFieldWidth = 90.0f;
constexpr double kMaximum = 1'000'000.0;

// The first binding with feature number 0 and this key wins. The pointer leads into the context's
// span, so it holds just as long as that list stays unchanged.
const doc::Binding* part_binding(const BindingFieldContext& context, std::string_view key) {
  if (context.expressions_disabled) return nullptr;
  const auto found = std::ranges::find_if(
      context.bindings, [&](const doc::Binding& b) { return doc::id_number(b.feature) == 0 && b.field == key; });
  return found == context.bindings.end() ? nullptr : &*found;
}

// Without a value table the text is evaluated against an empty one, static so that it outlives the
// call.
std::expected<double, expr::ExprError> evaluated(const BindingFieldContext& context, std::string_view text) {
  static const expr::ValueMap kNone;
  return expr::evaluate_expression_text(expr::Lookup(context.values ? *context.values : kNone), text);
}

// A text sets the expression and nullopt takes it away. Without a list the edit is dropped.
void add_edit(BindingFieldContext& context, std::string_view key, std::optional<std::string> expression, bool typed) {
  if (context.edits) context.edits->push_back({std::string(key), std::move(expression), typed});
}

}  // namespace

// Codes other than 1 and 2 count as Changed.
app::SectionChange field_change(std::uint8_t code) {
  return code == 2 ? app::SectionChange::Unchanged
         : code == 1 ? app::SectionChange::Mergeable
                     : app::SectionChange::Changed;
}

std::uint8_t pick_list_field(BindingFieldContext& context, Ui& pane, std::string_view label, std::string_view key,
                             double& value, double minimum) {
  // Typing in an expression leaves this at 2: that change travels through the edits, not through
  // value.
  std::uint8_t code = 2;
  std::vector<std::string> candidates;
  const doc::Binding* binding = part_binding(context, key);
  const pennox::FontId body = pane.style().font("Body");
  const pennox::Color secondary = theme::active_palette().text_secondary();
  // A label too long to stand beside the value gets a line of its own above it.
  const float room_needed = pane.text_size(body, label).x + kFieldWidth + (binding ? 96.0f : 40.0f);
  // A label 120 wide needs 120 + 90 + 40 = 250 points without a binding and 306 with one, so in a
  // pane of 280 switching the expression on moves the label to its own line.
  const bool beside = room_needed <= pane.available_size().x;
  const auto line_of = [&](const auto& draw) {
    const Rect room = pane.available_rect();
    Ui line = pane.child({room.x0, room.y0, room.x1, room.y0 + 26.0f}, pennox::Layout::row());
    draw(line);
    pane.take(line);
  };
  if (!beside) line_of([&](Ui& line) { (void)line.label(label, body, secondary); });
  line_of([&](Ui& line) {
    if (beside) (void)line.label(label, body, secondary);
    Ui right = line.child(line.available_rect(), pennox::Layout::rtl());
    bool toggled = false;
    if (!context.expressions_disabled) {
      const pennox::Response button = chrome::expression_toggle_button(right, binding != nullptr);
      widgets::register_widget(right, "button", std::string("\u0192x:") + std::string(key), button, binding != nullptr);
      toggled = button.clicked;
    }
    if (!binding) {
      widgets::NumberFieldOptions options;
      options.min = minimum;
      options.max = kMaximum;
      options.decimals = 3;
      // Runs before the switch is acted on, so a number typed in the same frame is the one the
      // expression starts from.
      if (widgets::number_field(right, key, value, kFieldWidth, options).changed) code = 1;
      // The expression starts as the value it takes over.
      if (toggled) add_edit(context, key, widgets::trimmed_number(value, 6), false);
    } else {
      const std::expected<double, expr::ExprError> result = evaluated(context, binding->expression);
      chrome::expression_result_label(right, result);
      std::string text = binding->expression;
      // Hashed from the key alone, not from the pane: two fields with the same key would share an
      // id.
      const pennox::Id id = pennox::hash_id(pennox::hash_id(0, std::string_view("expr")), key);
      const chrome::ExpressionFieldOutput out = chrome::expression_field(right, id, text, context.names, kFieldWidth, key);
      if (out.changed) add_edit(context, key, text, true);
      candidates = out.candidates;
      if (toggled) {
        // Switched off, the setting keeps the expression's last value.
        if (result) {
          value = *result;
          code = 0;
        }
        // Queued even when the evaluation failed; value then keeps its number and the answer stays
        // 2.
        add_edit(context, key, std::nullopt, false);
      }
    }
    line.take(right);
  });
  chrome::completion_hint(pane, candidates);
  return code;
}

}  // namespace vx::gui::simulation
