/*
 * Checks the texts, icons and check marks of the theme and language menus and of the external
 * control button, in French and in English. The theme is read from the app's settings, but the
 * language is global, so each test sets it through a LanguageScope before making an entry. Three
 * tests make entries afresh; the last goes through a SettingsEntriesMemory, which hands back kept
 * entries while their inputs stay the same.
 */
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
  // Row indexes count from 0 in menu order: Lab was row 4 above, Night is row 2 and Draft row 5,
  // so 6 is the first index out of range.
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
  // Keeps any rebuild still running after the language switch from outliving app, a local of this
  // test.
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
  // A view without a port is not the same as no view: the server runs, so the flag stays true, and
  // the view's text stands where the MCP address would.
  EXPECT_EQ(external_control_button(ControlServerView{0, std::nullopt, "VEXTREL_MCP_PORT not set"}),
            (ControlButton{"plug", "External control on, 0 request(s). MCP: VEXTREL_MCP_PORT not set. Click to stop it",
                           true}));
}

// The frame keeps the entries with what they were made from: each of those changing must remake them,
// and a call that finds none changed returns the kept text as it stands.
TEST(SettingsMenus, KeptEntriesFollowTheThemeAndTheLanguage) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.settings.theme = doc::ThemeChoice::Paper;
  i18n::LanguageScope french(false);
  SettingsEntriesMemory memory;
  struct Step {
    doc::ThemeChoice theme;
    bool english;
    std::string_view theme_text, language_text, control_text;
  };
  // From one step to the next only the theme or only the language changes, so an entry that misses
  // that change still shows the earlier step's text. The first step fills the empty memory.
  const Step steps[] = {
      {doc::ThemeChoice::Paper, false, "Theme : Molvane Papier", "Langue : Français",
       "Pilotage externe arrete. Cliquer pour l'activer (MCP, vextrel-cli)"},
      {doc::ThemeChoice::Night, false, "Theme : Molvane Nuit", "Langue : Français",
       "Pilotage externe arrete. Cliquer pour l'activer (MCP, vextrel-cli)"},
      {doc::ThemeChoice::Night, true, "Theme : Molvane Night", "Language : English",
       "External control off. Click to turn it on (MCP, vextrel-cli)"},
      {doc::ThemeChoice::Draft, true, "Theme : Draft (handwritten)", "Language : English",
       "External control off. Click to turn it on (MCP, vextrel-cli)"},
      {doc::ThemeChoice::Draft, false, "Theme : Brouillon (manuscrit)", "Langue : Français",
       "Pilotage externe arrete. Cliquer pour l'activer (MCP, vextrel-cli)"},
  };
  for (const Step& step : steps) {
    app.settings.theme = step.theme;
    i18n::LanguageScope language(step.english);
    // Comparing with a fresh entry finds a stale one; the literal text finds a mistake both would
    // share.
    EXPECT_EQ(kept_theme_menu_entry(app, memory), theme_menu_entry(app));
    EXPECT_EQ(kept_theme_menu_entry(app, memory).text, step.theme_text);
    EXPECT_EQ(kept_language_menu_entry(memory), language_menu_entry());
    EXPECT_EQ(kept_language_menu_entry(memory).text, step.language_text);
    EXPECT_EQ(kept_external_control_button(app, memory), external_control_button(std::nullopt));
    EXPECT_EQ(kept_external_control_button(app, memory).tooltip, step.control_text);
  }
  // Nothing changed: the kept texts are not made again.
  memory.theme.row.text = "kept";
  memory.language.row.text = "kept";
  memory.control.button.tooltip = "kept";
  // Only the texts were overwritten, not what they were made from. The last step was Draft in
  // French, and the theme and the test's own language scope still say so, so a remade entry would
  // show its real text instead.
  EXPECT_EQ(kept_theme_menu_entry(app, memory).text, "kept");
  EXPECT_EQ(kept_language_menu_entry(memory).text, "kept");
  EXPECT_EQ(kept_external_control_button(app, memory).tooltip, "kept");
}

}  // namespace
}  // namespace vx::app
