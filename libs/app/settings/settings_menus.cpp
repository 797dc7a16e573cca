/*
 * Builds the rows and button of the settings menu from the current state and carries out what a
 * click on them asks for. Plain builders make each row afresh, while the kept variants wrap them
 * and remake an entry only when an input of its text has changed. Rows are chosen by index, so the
 * functions that list rows and those that act on a choice must agree on the order. Choosing a
 * theme only changes the settings in memory, whereas language and external control go through
 * functions that also handle the preference.
 */
#include "app/settings/settings_menus.hpp"

#include <array>

#include <fmt/format.h>

#include "app/base/status.hpp"
#include "app/settings/settings.hpp"
#include "control/control_server.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/preferences.hpp"

namespace vx::app {
namespace {

struct Names {
  std::string_view fr, en;
  // The language is looked up at each call, so the constant table below follows a language switch.
  std::string_view ui() const { return i18n::ui(fr, en); }
};

struct ThemeRow {
  doc::ThemeChoice theme;
  std::string_view icon;
  Names name;
};

// The position here is both the menu order and the row index that `choose_theme_row` receives;
// entry 1 is also the fallback name in `theme_name`.
constexpr std::array<ThemeRow, 6> kThemes = {{
    {doc::ThemeChoice::System, "sun-moon", {"Système", "System"}},
    {doc::ThemeChoice::Paper, "sun", {"Molvane Papier", "Molvane Paper"}},
    {doc::ThemeChoice::Night, "moon", {"Molvane Nuit", "Molvane Night"}},
    {doc::ThemeChoice::Oscilloscope, "moon", {"Oscilloscope", "Oscilloscope"}},
    {doc::ThemeChoice::Lab, "sun", {"Laboratoire (papier millimétré)", "Lab (graph paper)"}},
    {doc::ThemeChoice::Draft, "sun", {"Brouillon (manuscrit)", "Draft (handwritten)"}},
}};

std::string_view theme_name(doc::ThemeChoice theme) {
  for (const ThemeRow& row : kThemes)
    if (row.theme == theme) return row.name.ui();
  // A theme absent from the table is named as Paper, though `theme_menu_rows` then checks no row.
  return kThemes[1].name.ui();
}

}  // namespace

MenuRow theme_menu_entry(const AppState& app) {
  return {"palette", fmt::format("Theme : {}", theme_name(app.settings.theme)), false};
}

std::vector<MenuRow> theme_menu_rows(const AppState& app) {
  std::vector<MenuRow> rows;
  for (const ThemeRow& row : kThemes)
    rows.push_back({std::string(row.icon), std::string(row.name.ui()), row.theme == app.settings.theme});
  return rows;
}

void choose_theme_row(AppState& app, std::size_t row) {
  if (row < kThemes.size()) app.settings.theme = kThemes[row].theme;
}

MenuRow language_menu_entry() {
  return {"languages", i18n::ui_english() ? "Language : English" : "Langue : Français", false};
}

std::vector<MenuRow> language_menu_rows() {
  const bool english = i18n::ui_english();
  return {{"globe", "Français", !english}, {"globe", "English", english}};
}

void choose_language_row(AppState& app, std::size_t row) {
  // Row 1 gives true (English) and row 0 false (French); row 2 and beyond change nothing.
  if (row < 2) set_language(app, row == 1);
}

ControlButton external_control_button(const std::optional<ControlServerView>& server) {
  if (!server)
    return {"unplug",
            std::string(i18n::ui("Pilotage externe arrete. Cliquer pour l'activer (MCP, vextrel-cli)",
                                 "External control off. Click to turn it on (MCP, vextrel-cli)")),
            false};
  // Without a port, the explanation takes the address's place in the tooltip.
  const std::string mcp =
      server->mcp_port ? fmt::format("http://127.0.0.1:{}/mcp", *server->mcp_port) : server->mcp_explanation;
  return {"plug",
          i18n::ui_english()
              ? fmt::format("External control on, {} request(s). MCP: {}. Click to stop it", server->requests, mcp)
              : fmt::format("Pilotage externe actif, {} requete(s). MCP : {}. Cliquer pour l'arreter", server->requests,
                            mcp),
          true};
}

std::optional<ControlServerView> control_server_view(const AppState& app) {
  if (!app.control_server) return std::nullopt;
  ControlServerView view;
  view.requests = app.control_server->requests();
  const auto& mcp = app.control_server->mcp_endpoint();
  if (mcp) view.mcp_port = *mcp;
  else view.mcp_explanation = mcp.error();
  return view;
}

const MenuRow& kept_theme_menu_entry(const AppState& app, SettingsEntriesMemory& memory) {
  auto& kept = memory.theme;
  const bool english = i18n::ui_english();
  // `made` forces the first build: in French, `english` already equals its initial false, and a
  // matching theme would return the blank row. The language counts because the theme's name is
  // translated.
  if (!kept.made || kept.theme != app.settings.theme || kept.english != english) {
    kept.row = theme_menu_entry(app);
    kept.made = true;
    kept.theme = app.settings.theme;
    kept.english = english;
  }
  return kept.row;
}

const MenuRow& kept_language_menu_entry(SettingsEntriesMemory& memory) {
  auto& kept = memory.language;
  const bool english = i18n::ui_english();
  if (!kept.made || kept.english != english) {
    kept.row = language_menu_entry();
    kept.made = true;
    kept.english = english;
  }
  return kept.row;
}

const ControlButton& kept_external_control_button(const AppState& app, SettingsEntriesMemory& memory) {
  auto& kept = memory.control;
  const bool english = i18n::ui_english();
  // The server's state compared where it stands: its explanation is copied only when it changed.
  const auto same_server = [&] {
    // With either side absent, the states match only if both are.
    if (!app.control_server || !kept.server) return !app.control_server && !kept.server;
    const auto& mcp = app.control_server->mcp_endpoint();
    // A request count going from 4 to 5 is enough to remake the button, since the tooltip shows
    // it.
    return kept.server->requests == app.control_server->requests() &&
           (mcp ? kept.server->mcp_port == *mcp : !kept.server->mcp_port && kept.server->mcp_explanation == mcp.error());
  };
  if (!kept.made || kept.english != english || !same_server()) {
    // The snapshot is stored first because the button is built from it and the next call compares
    // against it.
    kept.server = control_server_view(app);
    kept.button = external_control_button(kept.server);
    kept.made = true;
    kept.english = english;
  }
  return kept.button;
}

void toggle_external_control(AppState& app) {
  // Read before starting or stopping, which change the pointer; the preference below needs the
  // earlier state.
  const bool was_on = app.control_server != nullptr;
  if (was_on) {
    stop_control_service(app);
  } else {
    // Without persistence the file is not read and the flag is false, as when the preference is
    // unset.
    const bool mcp_http_open = app.persist_preferences && persist::load_preferences().mcp_http_open.value_or(false);
    if (auto started = start_control_service(app, mcp_http_open); !started)
      set_status_owned(app.status, std::move(started.error()), StatusKind::Critical);
  }
  update_preference(app, [on = !was_on](persist::Preferences& p) { p.control = on; });
}

}  // namespace vx::app
