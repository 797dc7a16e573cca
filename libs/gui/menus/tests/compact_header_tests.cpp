// The phone's top bar and the tablet's document header in the toolkit's harness: where the user is, the
// workspace over the document or the edited feature over its editor, and what the workspace holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/document/titles.hpp"
#include "app/settings/settings_menus.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/phone.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/menus/display_menu.hpp"
#include "gui/menus/phone.hpp"
#include "gui/menus/tablet.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/icons/icon_set.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "render/viewport.hpp"

namespace vx::gui::menus {
namespace {

using pennox::Ui;

// A part holding one sketch, "Outline", which the editors below open.
app::AppState with_sketch() {
  doc::Document d = doc::new_document();
  d.parts[0].features.push_back(
      doc::Feature{doc::FeatureId{40}, "Outline", false, doc::feature_kind::Sketch{}, std::nullopt});
  return app::init_app_state(doc::Settings{}, std::move(d));
}

std::string label_of(const pennox::Harness& h, std::string_view role) {
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == role) return w.label;
  return "<none>";
}

TEST(CompactHeader, ThePhoneBarNamesTheWorkspaceOrTheEditedFeature) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{400.0f, 800.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  const auto frames = [&] { h.frames(2, [&](Ui& root) { phone_panels(app, root, false); }); };
  frames();
  EXPECT_EQ(label_of(h, "phone-title"), "Solid");

  app.edit_mode = app::EditMode::Sketch;
  app.editing_feature = doc::FeatureId{40};
  frames();
  EXPECT_EQ(label_of(h, "phone-title"), "Outline") << "the feature, over \"Editing sketch\"";
  app.editing_feature.reset();
  frames();
  EXPECT_EQ(label_of(h, "phone-title"), "Editing sketch") << "no edited feature: the editor alone";
}

TEST(CompactHeader, TheTabletHeaderShowsTheDocumentsFileOverTheWorkspaceSummary) {
  i18n::LanguageScope english(true);
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  const auto frames = [&] { h.frames(2, [&](Ui& root) { tablet_panels(app, root, false); }); };
  frames();
  EXPECT_EQ(label_of(h, "tablet-title"), "Untitled.vxtl");
  EXPECT_EQ(label_of(h, "tablet-summary"), "Part · 0 bodies · saved");
  {
    i18n::LanguageScope french(false);
    frames();
    EXPECT_EQ(label_of(h, "tablet-summary"), "Piece · 0 corps · enregistre");
  }

  app.edit_mode = app::EditMode::Form;
  app.editing_feature = doc::FeatureId{40};
  frames();
  EXPECT_EQ(label_of(h, "tablet-title"), "Untitled.vxtl *") << "an open editor's changes are not saved yet";
  EXPECT_EQ(label_of(h, "tablet-summary"), "Editing form");
}

// The phone sheet: its header 20 below the sheet's top with the title 16 in from its edge, and the page
// 6 under the header, inset 12 on both sides.
TEST(CompactHeader, ThePhoneSheetsHeaderAndPageKeepTheirMargins) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{400.0f, 800.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  app.menus->phone_sheet = app::kToolsSheet;
  h.frames(3, [&](Ui& root) { phone_overlays(app, root.ctx(), false); });
  const pennox::WidgetInfo* sheet = h.widget("sheet", "phone-sheet");
  const pennox::WidgetInfo* close = h.widget("dock-button", "x");
  const pennox::WidgetInfo* page = h.widget("scroll-area", "phone-tools-scroll");
  ASSERT_TRUE(sheet && close && page);
  const pennox::Shape* title = nullptr;
  for (const pennox::Shape& shape : h.ctx().shapes())
    if (shape.kind == pennox::ShapeKind::Text && shape.text == "Workspaces and tools") title = &shape;
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->rect.x0, sheet->rect.x0 + 16.0f);
  EXPECT_FLOAT_EQ(close->rect.y0, sheet->rect.y0 + 20.0f) << "the header row, as tall as its buttons";
  EXPECT_NEAR(title->rect.center().y, close->rect.center().y, 0.5f);
  EXPECT_FLOAT_EQ(page->rect.y0, close->rect.y1 + 6.0f);
  EXPECT_FLOAT_EQ(page->rect.x0, sheet->rect.x0 + 12.0f);
  EXPECT_LE(page->rect.x1, sheet->rect.x1 - 12.0f);
}

// The tablet's browser tab on the left edge: 40 × 128 against it, its name on hover, and a tap brings
// the browser back.
TEST(CompactHeader, TheBrowserTabNamesItselfAndBringsTheBrowserBack) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{800.0f, 600.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  app.browser_visible = false;
  const auto frames = [&](int n) {
    h.frames(n, [&](Ui& root) {
      tablet_browser_tab_area(app, root.ctx());
    });
  };
  frames(3);
  const pennox::WidgetInfo* tab = h.widget("browser-tab", "Browser");
  ASSERT_TRUE(tab);
  EXPECT_FLOAT_EQ(tab->rect.x0, 0.0f);
  EXPECT_FLOAT_EQ(tab->rect.x1 - tab->rect.x0, 40.0f);
  EXPECT_FLOAT_EQ(tab->rect.y1 - tab->rect.y0, 128.0f);
  const pennox::Vec2 centre = tab->rect.center();
  h.move(centre);
  frames(3);
  EXPECT_TRUE(h.widget("tooltip", "Browser"));
  h.click(centre);
  frames(2);
  EXPECT_TRUE(app.browser_visible);
}

// The tablet's main menu: the file commands, then the five settings (the language and the theme as
// side-by-side choices), and the recent files last.
TEST(CompactHeader, TheTabletMenuListsItsSettingsBeforeTheRecentFiles) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{800.0f, 1400.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  app.recent_files = {"/tmp/drawer/bracket.vxtl"};
  app.menus->main_menu_open = true;
  h.frames(3, [&](Ui& root) { tablet_overlays(app, root.ctx()); });
  const pennox::WidgetInfo* french = h.widget("segment", "Français");
  const pennox::WidgetInfo* english_choice = h.widget("segment", "English");
  ASSERT_TRUE(french && english_choice);
  EXPECT_TRUE(english_choice->selected);
  EXPECT_FALSE(french->selected);
  for (const app::MenuRow& row : app::theme_menu_rows(app)) {
    const pennox::WidgetInfo* button = h.widget("button", row.text);
    ASSERT_TRUE(button) << row.text;
    EXPECT_EQ(button->selected, row.checked) << row.text;
  }
  const pennox::WidgetInfo* ortho = h.widget("segment", "Orthographic");
  const pennox::WidgetInfo* recent = h.widget("menu_item", "bracket.vxtl");
  const pennox::WidgetInfo* open = h.widget("menu_item", "Open...");
  ASSERT_TRUE(ortho && recent && open);
  EXPECT_LT(open->rect.y1, french->rect.y0) << "the commands first";
  EXPECT_GT(recent->rect.y0, ortho->rect.y1) << "the recent files after the settings";
  // The drawer's own file rows, in its order, without the desktop menu's script exports.
  float above = 0.0f;
  for (const char* title : {"New", "Open...", "Save", "Save as...", "Import...", "Export...", "Demo part",
                            "Check for updates..."}) {
    const pennox::WidgetInfo* row = h.widget("menu_item", title);
    ASSERT_TRUE(row) << title;
    EXPECT_GT(row->rect.y0, above) << title;
    above = row->rect.y0;
  }
  EXPECT_FALSE(h.widget("menu_item", "Export to Fusion 360 (script)..."));
  // The rows span the drawer less 8 on each side (and the scroll bar's room when the list overflows).
  const pennox::WidgetInfo* drawer = h.widget("sheet", "tablet-menu");
  ASSERT_TRUE(drawer);
  EXPECT_FLOAT_EQ(open->rect.x0, drawer->rect.x0 + 8.0f);
  EXPECT_LE(open->rect.x1, drawer->rect.x1 - 8.0f);
  bool formats = false;
  // The drawer's hints are in the muted colour, where the desktop File menu's are in the secondary one.
  for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_muted()))
    formats = formats || shape.text == "STEP \u00B7 IGES \u00B7 STL";
  EXPECT_TRUE(formats) << "the import's hint, muted";
  // One line between the file rows and the settings, then the five section headings with none between
  // them; the recent files have their own line after the last.
  const auto text_top = [&](std::string_view text) {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == text) return shape.rect.y0;
    ADD_FAILURE() << text;
    return 0.0f;
  };
  const float settings_top = h.widget("menu_item", "Check for updates...")->rect.y1;
  const float settings_end = ortho->rect.y1;
  std::vector<float> lines;
  for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Line, theme::active_palette().separator()))
    if (shape.rect.y0 > settings_top && shape.rect.y0 < settings_end) lines.push_back(shape.rect.y0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(lines.front(), text_top("Interface"));
  float heading = lines.front();
  for (const char* title : {"Interface", "Language", "Theme", "Realistic quality", "Projection"}) {
    EXPECT_GT(text_top(title), heading) << title;
    heading = text_top(title);
  }
}

// A double tap on a file row of the tablet's drawer: the first closes the drawer and does the row's
// command, the second lands where the drawer was and reaches nothing there, as in a menu.
TEST(CompactHeader, TheSecondTapOfADoubleTapOnADrawersFileRowReachesNothingUnderIt) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{800.0f, 1400.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  app.menus->main_menu_open = true;
  pennox::Rect under;
  int reached = 0;
  const auto build = [&](Ui& root) {
    if (root.interact(under, 11, pennox::Sense::Click).clicked) ++reached;
    const bool open = app.menus->main_menu_open;
    tablet_overlays(app, root.ctx());
    // The command's window, had it one, measures itself in a pass of its own.
    if (open && !app.menus->main_menu_open) root.ctx().request_pass();
  };
  h.frames(3, build);
  const pennox::WidgetInfo* row = h.widget("menu_item", "Export...");
  ASSERT_TRUE(row);
  under = row->rect;
  h.frames(2, build);
  h.click(under.center());
  h.click(under.center());
  h.frames(5, build);
  EXPECT_FALSE(app.menus->main_menu_open);
  EXPECT_EQ(reached, 0) << "the second tap went through the drawer";
}

// The display and export popup of the touch headers names its icons by the application's names ("t-fit"),
// which the framework's rows know only through their aliases: none may fall back to the question mark.
TEST(CompactHeader, TheDisplayMenusIconsAllExist) {
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  const std::uint64_t before = icons::fallback_count();
  h.frames(2, [&](Ui& root) { display_menu(app, root); });
  ASSERT_TRUE(h.widget("menu-row", "fit-view"));
  EXPECT_EQ(icons::fallback_count(), before);
}

// Its "show in the view" rows are the visibility menu's: every kind, checked while shown; a tap toggles it.
TEST(CompactHeader, TheDisplayMenuShowsTheVisibilityKinds) {
  i18n::LanguageScope english(true);
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto draw = [&] { h.frames(2, [&](Ui& root) { display_menu(app, root); }); };
  draw();
  for (const char* kind : {"Sketches", "3D sketches", "Construction axes", "Construction points", "Construction planes",
                           "Coordinate systems", "Base planes (XY, XZ, YZ)", "Pinned measures"})
    EXPECT_TRUE(h.widget("shown-kind", kind)) << kind;
  const bool shown = app::object_kind_visible(*app.tree_view, doc::ObjectKind::BasePlanes);
  EXPECT_EQ(h.widget("shown-kind", "Base planes (XY, XZ, YZ)")->selected, shown);
  h.click(h.widget("shown-kind", "Base planes (XY, XZ, YZ)")->rect.center());
  draw();
  EXPECT_NE(app::object_kind_visible(*app.tree_view, doc::ObjectKind::BasePlanes), shown);
}

// Its two section titles are headings of the panels, not menu captions: Geist SemiBold at 10.
TEST(CompactHeader, TheDisplayMenusSectionTitlesAreHeadings) {
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    h.frames(2, [&](Ui& root) { display_menu(app, root); });
    const auto texts = h.shapes(pennox::ShapeKind::Text);
    for (const char* title : {english ? "DISPLAY" : "AFFICHAGE", english ? "SHOW IN THE VIEW" : "AFFICHER DANS LA VUE"}) {
      const auto shape = std::ranges::find_if(texts, [&](const pennox::Shape& s) { return s.text == title; });
      ASSERT_NE(shape, texts.end()) << title;
      EXPECT_EQ(shape->font, theme::font(h.ctx(), theme::GEIST_SEMIBOLD, 10.0f)) << title;
    }
  }
}

// The display modes, named as everywhere else in the interface language; a tap shows the model in one.
TEST(CompactHeader, TheDisplayMenuNamesTheModesAndATapChoosesOne) {
  i18n::LanguageScope french(false);
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto draw = [&] { h.frames(2, [&](Ui& root) { display_menu(app, root); }); };
  draw();
  for (const char* mode : {"Ombre", "Aretes", "Filaire", "Lignes cachees", "Realiste"})
    EXPECT_TRUE(h.widget("display-mode", mode)) << mode;
  h.click(h.widget("display-mode", "Filaire")->rect.center());
  draw();
  EXPECT_EQ(app.viewport.display_mode, render::DisplayMode::Wireframe);
}

// Every bar of the phone and the tablet's top bar and workspace strip is filled with the palette's panel colour and
// outlined by a 1 px stroke of its border colour, which the Oscilloscope palette tints apart from the
// separator.
TEST(CompactHeader, TheTouchBarsAreFilledAsPanelsAndOutlinedInTheBorderColour) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* bar;
    bool tablet, landscape;
  };
  for (const Case& c : {Case{"phone-top", false, false}, Case{"phone-nav", false, false},
                        Case{"phone-quick", false, false}, Case{"phone-rail", false, true},
                        Case{"tablet-workspaces", true, false}, Case{"tablet-top", true, false}}) {
    SCOPED_TRACE(c.bar);
    pennox::Harness h{c.tablet ? pennox::Vec2{768.0f, 1024.0f} : c.landscape ? pennox::Vec2{800.0f, 400.0f}
                                                                              : pennox::Vec2{400.0f, 800.0f}};
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Oscilloscope});
    h.ctx().set_record_shapes(true);
    app::AppState app = with_sketch();
    const theme::Palette& p = theme::active_palette();
    ASSERT_NE(p.border(), p.separator());
    h.frames(2, [&](Ui& root) {
      if (c.tablet) tablet_panels(app, root, true);
      else phone_panels(app, root, c.landscape);
    });
    const pennox::WidgetInfo* bar = h.widget("panel", c.bar);
    ASSERT_TRUE(bar);
    bool filled = false, outlined = false;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Fill, p.panel())) filled = filled || s.rect == bar->rect;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Stroke, p.border()))
      outlined = outlined || (s.rect == bar->rect && s.width == 1.0f);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(outlined);
  }
}

// The phone's Tools page: its rows of tiles stand 4 px apart.
TEST(CompactHeader, ThePhoneToolsRowsStandFourApart) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{400.0f, 800.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = with_sketch();
  app.menus->phone_sheet = app::kToolsSheet;
  h.frames(3, [&](Ui& root) { phone_overlays(app, root.ctx(), false); });
  std::vector<float> tops;
  float height = 0.0f;
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == "workspace-card") {
      tops.push_back(w.rect.y0);
      height = w.rect.height();
    }
  std::ranges::sort(tops);
  const auto [first, last] = std::ranges::unique(tops);
  tops.erase(first, last);
  ASSERT_GE(tops.size(), 2u) << "two rows of workspaces";
  EXPECT_NEAR(tops[1] - tops[0], height + 4.0f, 0.5f);
}

}  // namespace
}  // namespace vx::gui::menus
