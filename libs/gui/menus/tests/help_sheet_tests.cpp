// The help sheet window in the toolkit's harness: a tool's request opens it under (or above) its button
// in the context of the workspace, its drawing moves, and it closes by Escape, its button or a press
// elsewhere once the opening press is over.
#include "gui/menus/help_sheet.hpp"
#include "gui/menus/tablet.hpp"

#include <gtest/gtest.h>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::menus {
namespace {

using namespace std::chrono_literals;
using pennox::Ui;

struct Sheet {
  pennox::Harness h;
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  Sheet() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void frames(int n) {
    h.frames(n, [&](Ui& root) { help_sheet_step(app, root.ctx()); });
  }
  void ask(std::string label, pennox::Rect at) {
    chrome::help_request(h.ctx(), {.label = std::move(label), .icon = "box", .rect = at});
    frames(3);
  }
  const pennox::WidgetInfo* window() const { return h.widget("window", "vextrel-help"); }
  std::string text() const {
    for (const pennox::WidgetInfo& w : h.ctx().widgets())
      if (w.role == "help-text") return w.label;
    return {};
  }
};

TEST(HelpSheet, ARequestOpensTheSheetOfItsContextUnderTheButtonAndEscapeClosesIt) {
  i18n::LanguageScope english(true);
  Sheet s;
  s.ask("Extrude", {200, 90, 254, 144});
  ASSERT_TRUE(s.window());
  EXPECT_NEAR(s.window()->rect.x0, 200.0f, 1.0f);
  EXPECT_NEAR(s.window()->rect.y0, 150.0f, 1.0f);
  EXPECT_NE(s.text().find("Gives a sketch profile a thickness"), std::string::npos) << s.text();
  EXPECT_TRUE(s.h.widget("help-illustration", "0"));

  // The language changes the text on the next frame, the context stays the one it opened in.
  s.app.part_workspace_tab = app::PartWorkspaceTab::Surface;
  {
    i18n::LanguageScope french(false);
    s.frames(1);
    EXPECT_NE(s.text().find("Donne une epaisseur"), std::string::npos) << s.text();
  }
  s.h.key(256);
  s.frames(2);
  EXPECT_FALSE(s.window());
  EXPECT_FALSE(s.app.menus->help_sheet);

  // Opened from the surface tab: its own sheet.
  s.ask("Extrude", {200, 90, 254, 144});
  EXPECT_NE(s.text().find("without thickness"), std::string::npos) << s.text();
}

TEST(HelpSheet, APressOutsideClosesItOnlyAfterTheOpeningPressAndTheDrawingMoves) {
  i18n::LanguageScope english(true);
  Sheet s;
  s.ask("Frobnicate", {1240, 90, 1270, 120});
  ASSERT_TRUE(s.window());
  EXPECT_NEAR(s.window()->rect.x0, 1280.0f - 330.0f, 1.0f) << "pulled in from the right edge";
  EXPECT_EQ(s.text(), "No sheet for this tool yet: its name shows on hover.");
  EXPECT_TRUE(s.h.widget("help-illustration", "36"));

  s.h.click({20, 600});  // 3 frames after opening: the opening press
  s.frames(2);
  ASSERT_TRUE(s.window()) << "too soon after opening";
  const pennox::Rect inside = s.window()->rect;
  s.h.advance(1s);
  s.h.click(inside.center());
  s.frames(2);
  ASSERT_TRUE(s.window()) << "a press inside keeps it";
  s.h.click({20, 600});
  s.frames(2);
  EXPECT_FALSE(s.window());
}

TEST(HelpSheet, ADockToolsSheetOpensAboveItAndANewRequestReplacesTheOpenOne) {
  i18n::LanguageScope english(true);
  Sheet s;
  s.ask("Extrude", {300, 700, 380, 784});
  ASSERT_TRUE(s.window());
  const double first = s.app.menus->help_sheet->opened_at;
  s.frames(2);  // measured once: placed above the button, 6 px clear
  EXPECT_NEAR(s.window()->rect.y1, 694.0f, 1.0f);
  EXPECT_GE(s.window()->rect.y0, 0.0f);

  s.h.advance(2s);
  s.ask("Fillet", {100, 90, 154, 144});
  ASSERT_TRUE(s.app.menus->help_sheet);
  EXPECT_EQ(s.app.menus->help_sheet->request.name, "Fillet");
  EXPECT_NEAR(s.window()->rect.y0, 150.0f, 1.0f);
  EXPECT_GE(s.app.menus->help_sheet->opened_at - first, 2.0) << "its own opening time: the drawing starts again";

  const auto* close = s.h.widget("button", "help-close");
  ASSERT_TRUE(close);
  s.h.move(close->rect.center());  // the pointer comes onto the sheet first, as a hand brings it
  s.frames(1);
  s.h.click(close->rect.center());
  s.frames(3);  // pressed, released (the click), then a frame without the sheet
  EXPECT_FALSE(s.window());
}

// A finger held on a dock tool opens its sheet above the dock, as a secondary click does; lifting the
// finger leaves it open.
TEST(HelpSheet, ALongPressOnADockToolOpensItsSheet) {
  using enum pennox::TouchPhase;
  i18n::LanguageScope english(true);
  Sheet s;
  pennox::Rect tool;
  const auto frames = [&](int n) {
    s.h.frames(n, [&](Ui& root) {
      Ui dock = root.child({300, 700, 380, 784}, pennox::Layout::row());
      tool = tool_button(dock, {.icon = "box", .label = "Extrude"}).rect;
      help_sheet_step(s.app, root.ctx());
    });
  };
  frames(2);
  s.h.touch(1, Start, tool.center());
  frames(1);
  s.h.advance(400ms);
  frames(1);
  EXPECT_FALSE(s.window()) << "not held long enough yet";
  s.h.advance(400ms);
  frames(3);
  ASSERT_TRUE(s.window());
  EXPECT_EQ(s.app.menus->help_sheet->request.name, "Extrude");
  EXPECT_NEAR(s.window()->rect.y1, tool.y0 - 6.0f, 1.0f);
  s.h.touch(1, End, tool.center());
  frames(2);
  EXPECT_TRUE(s.window());
}

}  // namespace
}  // namespace vx::gui::menus
