#pragma once
// The framework's rows: command items of the command bar, menu rows, menu rows with a check mark,
// navigation rows of side lists, and menu captions. Each paints its own frame and colours itself from its
// response of the previous frame, so hover shows one frame late. Rows with equal keys in one frame stay
// distinct widgets: a repeated key is salted with its occurrence.
#include <optional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

Response command_item(Ui& ui, std::string_view icon, std::string_view label, std::string_view hint, bool selected);
// The command bar's button: a command item whose shortcut text is left out when empty; a primary one is
// filled with the accent.
Response command_button(Ui& ui, std::string_view icon, std::string_view label, std::string_view shortcut,
                        bool primary);
Response menu_item(Ui& ui, std::string_view icon, std::string_view label,
                   std::optional<std::string_view> shortcut = std::nullopt,
                   std::optional<Color> colour = std::nullopt);
Response menu_check(Ui& ui, std::string_view icon, std::string_view label, bool checked);
Response nav_item(Ui& ui, std::string_view icon, std::string_view label, bool selected);
void menu_caption(Ui& ui, std::string_view text);
// A list's group heading: its text as written, muted, standing where a row would, never chosen.
void menu_heading(Ui& ui, std::string_view text);

}  // namespace vx::widgets
