#include "gui/chrome/view_band.hpp"

#include <gtest/gtest.h>

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;
namespace vc = app::view_command;

struct Band {
  pennox::Harness h{{1280.0f, 200.0f}};
  render::DisplayMode mode = render::DisplayMode::ShadedEdges;
  bool grid = true, pans = false;
  ViewBandInputs in;
  std::optional<app::ViewCommand> seen;
  Band() {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    in.display_mode = &mode;
    in.grid = &grid;
    in.drag_pans = &pans;
    in.kinds = {{2, true}, {4, false}};
    draw(2);
  }
  void draw(int n) {
    h.frames(n, [&](Ui& root) {
      Ui row = root.child(root.max_rect(), pennox::Layout::row());
      if (auto c = view_band_contents(row, in)) seen = c;
    });
  }
  void press(std::string_view role, std::string_view label) {
    const auto* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    draw(3);
  }
};

TEST(ViewBand, ControlsWriteInPlaceOrAnswerACommand) {
  i18n::LanguageScope english(true);
  Band t;
  EXPECT_TRUE(t.h.widget("view-band", "orbit")->selected);
  t.press("view-band", "pan");
  EXPECT_TRUE(t.pans);
  EXPECT_FALSE(t.h.widget("view-band", "orbit")->selected);
  t.press("view-band", "orbit");
  EXPECT_FALSE(t.pans);
  EXPECT_FALSE(t.h.widget("view-band", "pan")->selected);  // drawn unselected in the frame of the click
  EXPECT_FALSE(t.seen);

  t.press("view-band", "top");
  EXPECT_EQ(t.seen, app::ViewCommand(vc::SetView{app::StandardView::Top, "Top"}));
  t.press("view-band", "fit");
  EXPECT_EQ(t.seen, app::ViewCommand(vc::Fit{}));
  t.press("segment", "Wireframe");
  EXPECT_EQ(t.mode, render::DisplayMode::Wireframe);
  // The projection is only asked for: the caller's camera changes it.
  t.press("segment", "Orthographic");
  EXPECT_EQ(t.seen, app::ViewCommand(vc::SetOrthographic{true}));
  t.press("view-band", "grid");
  EXPECT_FALSE(t.grid);

  // A hidden kind shows the closed eye; its menu answers the kind clicked. No tool, no button.
  EXPECT_TRUE(t.h.widget("view-band", "visibility")->selected);
  t.press("view-band", "visibility");
  t.press("menu_check", "Construction planes");
  EXPECT_EQ(t.seen, app::ViewCommand(vc::ToggleVisibility{4}));
  EXPECT_FALSE(t.h.widget("view-band", "measure"));
  EXPECT_FALSE(t.h.widget("view-band", "section"));
  t.in.measure = 1;
  t.draw(2);
  EXPECT_TRUE(t.h.widget("view-band", "measure")->selected);
}

}  // namespace
}  // namespace vx::gui::chrome
