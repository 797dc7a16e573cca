#pragma once
// The settings menu's theme and language entries and its external-control button as plain rows: what
// each shows and what choosing it does. The window draws them; the choices go through the switches.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::app {

struct MenuRow {
  std::string icon;
  std::string text;
  bool checked = false;
  bool operator==(const MenuRow&) const = default;
};

// "Theme : {name of the current theme}", icon "palette".
MenuRow theme_menu_entry(const AppState& app);
// The six themes in menu order, the current one checked.
std::vector<MenuRow> theme_menu_rows(const AppState& app);
// Sets the theme of that row in the settings; the frame applies and saves it. Other rows: nothing.
void choose_theme_row(AppState& app, std::size_t row);

// "Langue : Français" / "Language : English", icon "languages".
MenuRow language_menu_entry();
// "Français" and "English", icon "globe", the interface language checked.
std::vector<MenuRow> language_menu_rows();
// Row 0 French, row 1 English, through `set_language`.
void choose_language_row(AppState& app, std::size_t row);

struct ControlButton {
  std::string icon;
  std::string tooltip;
  bool highlighted = false;
  bool operator==(const ControlButton&) const = default;
};
// What the control server shows of itself: its request count, and the MCP endpoint's port when it
// listens, else why it does not.
struct ControlServerView {
  std::uint64_t requests = 0;
  std::optional<std::uint16_t> mcp_port;
  std::string mcp_explanation;
};
// Off: "unplug" and how to turn it on; on: "plug", highlighted, the request count and the MCP address.
ControlButton external_control_button(const std::optional<ControlServerView>& server);
// The running server as the button shows it; none while it is off.
std::optional<ControlServerView> control_server_view(const AppState& app);

// The command bar's theme and language entries and control button, each kept with what it was made
// from (the theme, the language, the server's state, request count and MCP address), so that a frame
// remakes one only when one of those changed.
struct SettingsEntriesMemory {
  struct {
    bool made = false;
    doc::ThemeChoice theme{};
    bool english = false;
    MenuRow row;
  } theme;
  struct {
    bool made = false;
    bool english = false;
    MenuRow row;
  } language;
  struct {
    bool made = false;
    bool english = false;
    std::optional<ControlServerView> server;
    ControlButton button;
  } control;
};
// The entries as theme_menu_entry, language_menu_entry and external_control_button make them; each
// reference lasts until the next call with the same memory.
const MenuRow& kept_theme_menu_entry(const AppState& app, SettingsEntriesMemory& memory);
const MenuRow& kept_language_menu_entry(SettingsEntriesMemory& memory);
const ControlButton& kept_external_control_button(const AppState& app, SettingsEntriesMemory& memory);
// The button's click: a running server stops (waiting clients are told); otherwise one starts, its
// error text shown as Critical when it cannot. Either way the `control` preference records what was
// asked.
void toggle_external_control(AppState& app);

}  // namespace vx::app
