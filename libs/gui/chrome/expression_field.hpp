#pragma once
// The widgets of a value that a parameter expression may drive: the field with name completion on Tab,
// the hint of what Tab would complete to, the evaluated value or the error marker, and the "ƒx" switch.
// They evaluate nothing; the owner of the value does, each frame.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expr/error.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::chrome {

struct ExpressionFieldOutput {
  std::vector<std::string> candidates;  // empty while the field does not hold the keyboard
  bool changed = false;                 // typed into, or completed by Tab, this frame
  bool active = false;                  // holds the keyboard
};

// A one-line field on `text` under `id`. While names extend the one being typed at the end, Tab
// replaces it by the first of them (the caret then at the end) instead of moving the focus. `name` is
// its label in the widget registry.
ExpressionFieldOutput expression_field(pennox::Ui& ui, pennox::Id id, std::string& text,
                                       std::span<const std::string> names, float width,
                                       std::string_view name = "expr");

// "Tab → " and the first five candidates joined by " · "; nothing without candidates.
void completion_hint(pennox::Ui& ui, std::span<const std::string> candidates);
std::string completion_hint_text(std::span<const std::string> candidates);

// "= 1234,500" (3 decimals, the interface's number form), or "!" with the error's text on hover.
void expression_result_label(pennox::Ui& ui, const std::expected<double, expr::ExprError>& result);

// The small "ƒx" button, selected while the value is driven.
pennox::Response expression_toggle_button(pennox::Ui& ui, bool driven);

}  // namespace vx::gui::chrome
