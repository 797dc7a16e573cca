#pragma once
// The small widgets of the sketch workspace's panels: a key chip, a legend dot, the active tool's
// heading (with the way back to selection in the floating tool area), a constraint's two-colour glyph
// and the legend of the constraint colours.
#include <string_view>

#include "app/sketch/editor.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::sketch {

// A key's name in a rounded outline with a line along its foot, as on a key cap; clickable.
pennox::Response code_chip_button(pennox::Ui& ui, std::string_view text, std::string_view tooltip);
// A dot of `colour` and a word.
void legend_entry(pennox::Ui& ui, pennox::Color colour, std::string_view text);
void inspector_note(pennox::Ui& ui, std::string_view text);
// The four status colours of the constraint rows, on one line.
void constraint_status_legend(pennox::Ui& ui);
// The tool's icon and its name with its variant.
void tool_heading_row(pennox::Ui& ui, const app::SketchEditor& editor);
// The tool's icon and name, and at the right "Back to selection" with its Esc chip; true when clicked.
bool tool_heading_row_with_exit(pennox::Ui& ui, const app::SketchEditor& editor);
// The constraint kind's glyph in a square: its outline layer muted, its mark in `colour`.
void paint_constraint_glyph(pennox::Ui& ui, pennox::Rect square, std::size_t kind, pennox::Color colour);

}  // namespace vx::gui::sketch
