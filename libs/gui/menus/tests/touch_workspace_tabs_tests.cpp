// The touch layouts' workspace tabs: a framed row of 40-point chips, the current one marked, in the
// tablet's top bar and in its portrait strip.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/commands/workspace_tabs.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/menus/tablet.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::menus {
namespace {

using pennox::Rect;
using pennox::Ui;

// The workspace chips as copies, in the order they were registered, which the tests take as left
// to right.
std::vector<pennox::WidgetInfo> chips(const pennox::Harness& h) {
  std::vector<pennox::WidgetInfo> out;
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == "workspace-tab") out.push_back(w);
  return out;
}

// One harness and one app with the tabs drawn alone, outside any bar. `chosen` outlives the
// frames, so a tap handled in one of them can still be read after draw returns.
struct Row {
  pennox::Harness h{{1000.0f, 300.0f}};
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  std::optional<app::WorkspaceTab> chosen;
  Row() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  // The row in a room 60 points high at (20, 30): the chips and the frame's margin.
  void draw(int n = 2) {
    // The room's 60 points are exactly a 40-point chip with the frame's margin of 10 above and
    // below. The chips therefore start at x 20 + 10 = 30 and y 30 + 10 = 40.
    h.frames(n, [&](Ui& root) {
      Ui room = root.child(Rect{20.0f, 30.0f, 980.0f, 90.0f}, pennox::Layout::row());
      touch_workspace_tabs(app, room, chosen);
    });
  }
};

TEST(TouchWorkspaceTabs, OneChipPerWorkspaceInAFrameTheCurrentOneMarked) {
  i18n::LanguageScope english(true);
  Row t;
  t.draw();
  const std::vector<pennox::WidgetInfo> row = chips(t.h);
  const std::vector<std::string> labels{"Solid", "Surface", "Form", "Sketch", "Inspect", "Render", "Simulation"};
  ASSERT_EQ(row.size(), labels.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(row[i].label, labels[i]);
    // A new document opens in the solid workspace, so the first chip is the marked one.
    EXPECT_EQ(row[i].selected, i == 0);
    EXPECT_FLOAT_EQ(row[i].rect.height(), 40.0f);
    EXPECT_GT(row[i].rect.width(), 28.0f);
    if (i > 0) {
      EXPECT_NEAR(row[i].rect.x0 - row[i - 1].rect.x1, 2.0f, 0.01f);
    }
  }
  // Inside the frame's margin of 10.
  EXPECT_NEAR(row[0].rect.x0, 30.0f, 0.01f);
  EXPECT_NEAR(row[0].rect.y0, 40.0f, 0.01f);

  // The position comes from the frames already drawn; the tap is handled in the frames that
  // follow.
  t.h.click(row[1].rect.center());
  t.draw(3);
  // The tap is only reported through `chosen`. The app's current tab stays as it was until a
  // caller acts on the report, so both are checked.
  EXPECT_EQ(t.chosen, app::WorkspaceTab::Surface);
  EXPECT_EQ(app::current_workspace_tab(t.app), app::WorkspaceTab::Solid) << "the caller switches";
}

TEST(TouchWorkspaceTabs, TheModeChoosesTheChipsAndTheMarkedOne) {
  i18n::LanguageScope french(false);
  struct Case {
    app::EditMode mode;
    std::vector<std::string> labels;
    std::string marked;
  };
  const Case cases[] = {
      {app::EditMode::Drawing, {"Mise en plan"}, "Mise en plan"},
      {app::EditMode::Sketch3d, {"Solide", "Surface", "Forme", "Esquisse", "Inspecter", "Rendu", "Simulation"}, "Esquisse"},
      {app::EditMode::Assembly, {"Assemblage", "Rendu", "Simulation"}, "Assemblage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    // A new row for each mode, so nothing from the previous case carries over.
    Row t;
    t.app.edit_mode = c.mode;
    t.draw();
    // Collecting every marked label, not just finding the expected one, also proves that exactly
    // one chip is marked.
    std::vector<std::string> labels, marked;
    for (const pennox::WidgetInfo& w : chips(t.h)) {
      labels.push_back(w.label);
      if (w.selected) marked.push_back(w.label);
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(marked, std::vector<std::string>{c.marked});
  }
}

// The bars of the tablet are lower than the chips with their full margin: the chips stay 40 points high
// and inside the bar, centred on it.
TEST(TouchWorkspaceTabs, TheTabletBarsHoldTheChips) {
  i18n::LanguageScope english(true);
  struct Case {
    pennox::Vec2 screen;
    bool portrait;
    float top, bottom;  // of the bar that holds them
  };
  // With its full margin a chip needs 10 + 40 + 10 = 60 points, but these bars are 56 and 52 high.
  // Centred, the chips run from 8 to 48 in the top bar (middle 28) and from 62 to 102 in the
  // portrait strip (middle 82).
  const Case cases[] = {{{1280.0f, 800.0f}, false, 0.0f, 56.0f}, {{768.0f, 1024.0f}, true, 56.0f, 108.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.portrait);
    pennox::Harness h{c.screen};
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
    h.frames(3, [&](Ui& root) { tablet_panels(app, root, c.portrait); });
    const std::vector<pennox::WidgetInfo> row = chips(h);
    // The part view's seven workspaces must all be there on the 768-point screen as well.
    ASSERT_EQ(row.size(), 7u);
    for (const pennox::WidgetInfo& w : row) {
      EXPECT_FLOAT_EQ(w.rect.height(), 40.0f) << w.label;
      EXPECT_GE(w.rect.y0, c.top) << w.label;
      EXPECT_LE(w.rect.y1, c.bottom) << w.label;
      // One point of tolerance leaves room for rounding of the position.
      EXPECT_NEAR(w.rect.center().y, 0.5f * (c.top + c.bottom), 1.0f) << w.label;
    }
  }
}

}  // namespace
}  // namespace vx::gui::menus
