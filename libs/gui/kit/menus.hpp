#pragma once
// The top bar's theme and language menus: check rows, then the interface size buttons under the themes.
#include <optional>
#include <span>
#include <string>

#include "pennox/core/ui.hpp"

namespace vx::kit {

struct CheckRow {
  std::string icon;
  std::string text;
  bool checked = false;
};

// The menu's rows; the clicked row's index.
std::optional<std::size_t> check_menu(pennox::Ui& ui, std::span<const CheckRow> rows);

// The size buttons "A−" and "A+" with the scale between them: the requested new scale.
std::optional<float> size_buttons(pennox::Ui& ui, float scale);

inline constexpr float THEME_MENU_WIDTH = 230.0f;
inline constexpr float LANGUAGE_MENU_WIDTH = 180.0f;

}  // namespace vx::kit
