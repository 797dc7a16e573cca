#pragma once
// The small widgets of the sketch workspace's panels: a key chip, a legend dot, the active tool's
// heading (with the way back to selection in the floating tool area), a constraint's two-colour glyph,
// the legend of the constraint colours, and the inspector's heading, count and number rows.
#include <cstdint>
#include <optional>
#include <string>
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
// A count as decimal digits at 11 in the muted text colour, the right-hand part of a row that counts.
pennox::Response count_label(pennox::Ui& ui, std::uint64_t count);
// A section heading with, when given, its `count_label` at the right end of its row.
void inspector_heading_row(pennox::Ui& ui, std::string_view title, std::optional<std::size_t> count);
// A row at least 28 high: the label at the left, at the right a 96-wide field dragged 0.1 a point, held
// to [min, max]; `id` names the field.
void inspector_count_row(pennox::Ui& ui, std::string_view id, std::string_view label, std::uint32_t& value,
                         std::uint32_t min, std::uint32_t max);
// The same row on a number dragged `speed` a point, at most 3 decimals, the unit after a blank when there
// is one; no range of its own (the panel keeps its values in range). A change this frame sets `changed`.
void inspector_number_row(pennox::Ui& ui, std::string_view id, std::string_view label, double& value, double speed,
                          std::string_view unit, bool& changed);
// What a constraint row shows of its title in `room`: the whole title when it fits, else the kind's
// `name` alone (the tooltip has the items); only a name wider than the room is cut.
std::string constraint_title_shown(const pennox::Ui& ui, pennox::FontId font, std::string_view title,
                                   std::string_view name, float room);
// The constraint kind's glyph in a square: its outline layer muted, its mark in `colour`.
void paint_constraint_glyph(pennox::Ui& ui, pennox::Rect square, std::size_t kind, pennox::Color colour);

}  // namespace vx::gui::sketch
