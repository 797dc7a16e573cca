#include "app/settings/settings_menus.hpp"

#include <gtest/gtest.h>

#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(SettingsMenus, ThemeRowsInMenuOrderWithTheCurrentOneChecked) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.settings.theme = doc::ThemeChoice::Lab;
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(theme_menu_entry(app), (MenuRow{"palette", "Theme : Laboratoire (papier millimétré)", false}));
    const auto rows = theme_menu_rows(app);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (MenuRow{"sun-moon", "Système", false}));
    EXPECT_EQ(rows[3], (MenuRow{"moon", "Oscilloscope", false}));
    EXPECT_EQ(rows[4], (MenuRow{"sun", "Laboratoire (papier millimétré)", true}));
  }
  i18n::LanguageScope english(true);
  choose_theme_row(app, 2);
  EXPECT_EQ(app.settings.theme, doc::ThemeChoice::Night);
  EXPECT_EQ(theme_menu_entry(app).text, "Theme : Molvane Night");
  EXPECT_EQ(theme_menu_rows(app)[5].text, "Draft (handwritten)");
  choose_theme_row(app, 6);  // past the rows: nothing
  EXPECT_EQ(app.settings.theme, doc::ThemeChoice::Night);
}

TEST(SettingsMenus, LanguageRowsSwitchTheLanguage) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  i18n::LanguageScope french(false);
  EXPECT_EQ(language_menu_entry(), (MenuRow{"languages", "Langue : Français", false}));
  EXPECT_EQ(language_menu_rows(), (std::vector<MenuRow>{{"globe", "Français", true}, {"globe", "English", false}}));
  choose_language_row(app, 1);
  EXPECT_TRUE(i18n::ui_english());
  EXPECT_EQ(language_menu_entry().text, "Language : English");
  EXPECT_TRUE(language_menu_rows()[1].checked);
  wait_for_rebuild(app);
}

TEST(SettingsMenus, TheControlButtonSaysWhetherTheServerRunsAndWhereMcpListens) {
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(external_control_button(std::nullopt),
              (ControlButton{"unplug", "Pilotage externe arrete. Cliquer pour l'activer (MCP, vextrel-cli)", false}));
    EXPECT_EQ(external_control_button(ControlServerView{3, 8765, ""}).tooltip,
              "Pilotage externe actif, 3 requete(s). MCP : http://127.0.0.1:8765/mcp. Cliquer pour l'arreter");
  }
  i18n::LanguageScope english(true);
  EXPECT_EQ(external_control_button(std::nullopt).tooltip,
            "External control off. Click to turn it on (MCP, vextrel-cli)");
  EXPECT_EQ(external_control_button(ControlServerView{0, std::nullopt, "VEXTREL_MCP_PORT not set"}),
            (ControlButton{"plug", "External control on, 0 request(s). MCP: VEXTREL_MCP_PORT not set. Click to stop it",
                           true}));
}

}  // namespace
}  // namespace vx::app
