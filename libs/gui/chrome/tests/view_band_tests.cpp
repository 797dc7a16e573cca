#include "gui/chrome/view_band.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"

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
  // The menu takes its least width, 240, its rows as wide inside its margins.
  const auto* planes = t.h.widget("menu_check", "Construction planes");
  ASSERT_TRUE(planes);
  const pennox::Margin margin = t.h.ctx().style().spacing.menu_margin;
  EXPECT_NEAR(planes->rect.width() + margin.left + margin.right, 240.0f, 2.0f);
  t.press("menu_check", "Construction planes");
  EXPECT_EQ(t.seen, app::ViewCommand(vc::ToggleVisibility{4}));
  EXPECT_FALSE(t.h.widget("view-band", "measure"));
  EXPECT_FALSE(t.h.widget("view-band", "section"));
  t.in.measure = 1;
  t.draw(2);
  EXPECT_TRUE(t.h.widget("view-band", "measure")->selected);
}

// The floating band's frame: outlined a point wide in the soft border colour, over the floating panels'
// shadow, whose outermost layer reaches the blur's width about the frame.
TEST(ViewBand, TheFloatingBandIsOutlinedSoftlyOverAShadow) {
  Band t;
  const pennox::Rect room{40, 20, 1240, 190};
  t.h.frames(3, [&](Ui& root) { (void)floating_view_band(root, room, "part", t.in); });
  const theme::Palette& p = theme::active_palette();
  const auto outlines = t.h.shapes(pennox::ShapeKind::Stroke, p.border());
  const auto frame = std::ranges::find_if(outlines, [](const pennox::Shape& s) { return s.rect.width() > 200.0f; });
  ASSERT_NE(frame, outlines.end());
  EXPECT_FLOAT_EQ(frame->width, 1.0f);
  EXPECT_TRUE(t.h.shapes(pennox::ShapeKind::Stroke, p.separator()).empty()) << "not the separators' colour";
  const pennox::ShadowStyle& cast = t.h.ctx().style().visuals.popup_shadow;
  const pennox::Rect reach = widgets::soft_shadow_reach(frame->rect, {cast.offset.x, cast.offset.y, cast.blur});
  EXPECT_TRUE(std::ranges::any_of(t.h.shapes(pennox::ShapeKind::Fill),
                                  [&](const pennox::Shape& s) { return s.rect == reach; }));
}

// The floating band at rest is given again from its record as it was drawn; each change of what it reads,
// and the pointer over it or its menu open, draws it again and shows the change in every frame after.
TEST(ViewBand, AtRestItIsGivenAgainAndEachChangeDrawsItAgain) {
  i18n::LanguageScope english(true);
  const pennox::Rect room{40, 20, 1240, 190};
  const auto floating = [&](Band& t, int frames) {
    t.h.frames(frames, [&](Ui& root) {
      if (auto command = floating_view_band(root, room, "part", t.in)) t.seen = command;
    });
  };
  const auto selected = [](Band& t, std::string_view role, std::string_view label) {
    const pennox::WidgetInfo* w = t.h.widget(role, label);
    return w != nullptr && w->selected;
  };
  {
    Band t;
    t.h.move({600, 5});  // over the view, off the band
    floating(t, 8);  // placed and measured
    std::vector<std::pair<pennox::Id, pennox::Rect>> before;
    for (const pennox::WidgetInfo& w : t.h.ctx().widgets()) before.emplace_back(w.id, w.rect);
    const std::size_t shapes = t.h.ctx().shapes().size();
    floating(t, 3);
    std::vector<std::pair<pennox::Id, pennox::Rect>> after;
    for (const pennox::WidgetInfo& w : t.h.ctx().widgets()) after.emplace_back(w.id, w.rect);
    EXPECT_EQ(after, before);
    EXPECT_EQ(t.h.ctx().shapes().size(), shapes);
  }
  struct Change {
    const char* what;
    std::function<void(Band&)> make;
    std::function<bool(Band&)> shown;
  };
  const std::vector<Change> changes{
      {"grid", [](Band& t) { t.grid = false; }, [&](Band& t) { return !selected(t, "view-band", "grid"); }},
      {"pan", [](Band& t) { t.pans = true; }, [&](Band& t) { return selected(t, "view-band", "pan"); }},
      {"display mode", [](Band& t) { t.mode = render::DisplayMode::Wireframe; },
       [&](Band& t) { return selected(t, "segment", "Wireframe"); }},
      {"projection", [](Band& t) { t.in.orthographic = true; }, [&](Band& t) { return selected(t, "segment", "Orthographic"); }},
      {"kinds", [](Band& t) { t.in.kinds = {{2, true}, {4, true}}; },
       [&](Band& t) { return t.h.widget("view-band", "visibility") && !selected(t, "view-band", "visibility"); }},
      {"measure", [](Band& t) { t.in.measure = 1; }, [&](Band& t) { return selected(t, "view-band", "measure"); }},
      {"section", [](Band& t) { t.in.section = 0; }, [](Band& t) { return t.h.widget("view-band", "section") != nullptr; }},
      {"language", [](Band&) { i18n::set_english(false); }, [](Band& t) { return t.h.widget("segment", "Filaire") != nullptr; }},
      {"theme", [](Band& t) { theme::apply_theme(t.h.ctx(), theme::Settings{theme::ThemeChoice::Night}); },
       [](Band& t) {
         const theme::Palette& night = theme::palette(theme::palette_index_for(theme::ThemeChoice::Night));
         return !t.h.shapes(pennox::ShapeKind::Stroke, night.border()).empty();
       }},
      {"pointer over it",
       [](Band& t) { t.h.move(t.h.widget("view-band", "grid")->rect.center()); },
       [](Band& t) { return t.h.widget("tooltip", "Grid") != nullptr; }},
      {"its menu open",
       [&](Band& t) {
         t.h.click(t.h.widget("view-band", "visibility")->rect.center());
         floating(t, 2);
         t.h.move({600, 5});
       },
       [](Band& t) { return t.h.widget("menu_check", "Construction planes") != nullptr; }},
  };
  for (const Change& change : changes) {
    i18n::set_english(true);
    Band t;
    t.h.move({600, 5});
    floating(t, 8);
    ASSERT_FALSE(change.shown(t)) << change.what;
    change.make(t);
    for (int i = 0; i < 3; ++i) {
      floating(t, 1);
      EXPECT_TRUE(change.shown(t)) << change.what << ", frame " << i;
    }
  }
}

// Over a narrow view the band compacts until it fits, its display modes in a drop-down and then its
// projection as one button; over a wide one it is drawn in full; too narrow for any, its left end stays in.
TEST(ViewBand, TheFloatingBandCompactsToStayInsideItsView) {
  i18n::LanguageScope french(false);
  Band t;
  const auto band_over = [&](float width) {
    const pennox::Rect room{40, 20, 40 + width, 190};
    t.h.frames(6, [&](Ui& root) {
      if (auto command = floating_view_band(root, room, "part", t.in)) t.seen = command;
    });
    const auto* area = t.h.widget("area", "view-tools-part");
    EXPECT_TRUE(area) << width;
    return area ? area->rect : pennox::Rect{};
  };
  const auto level = [&] {
    if (t.h.widget("segment", "Filaire")) return 0;
    return t.h.widget("segment", "Orthogonale") ? 1 : 2;
  };
  const float full = band_over(1240).width();
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(band_over(full + 17).width(), full);
  EXPECT_EQ(level(), 0);
  const float display_menu = band_over(full + 15).width();
  EXPECT_EQ(level(), 1) << "the display modes in a drop-down";
  EXPECT_TRUE(t.h.widget("drop-down", "view-display-mode"));
  EXPECT_LT(display_menu, full);
  const pennox::Rect two = band_over(display_menu - 1);
  EXPECT_EQ(level(), 2) << "the projection as one button too";
  EXPECT_GE(two.x0, 40 + 8 - 0.5f);
  EXPECT_LE(two.x1, 40 + display_menu - 1 - 8 + 0.5f);
  EXPECT_NEAR(band_over(100).x0, 48.0f, 0.5f) << "too narrow for any: the left end in the view";
  EXPECT_EQ(band_over(1240).width(), full) << "wide again: in full";

  band_over(100);
  t.seen.reset();
  const auto* projection = t.h.widget("view-band", "projection");
  ASSERT_TRUE(projection);
  t.h.click(projection->rect.center());
  band_over(100);
  EXPECT_EQ(t.seen, app::ViewCommand(vc::SetOrthographic{true}));
}

// Too narrow for the band on one row even compacted (a phone held upright, a small window), it takes two:
// the camera's controls over the display's, inside the view, and still answers its commands.
TEST(ViewBand, ANarrowViewGetsTheBandOnTwoRows) {
  i18n::LanguageScope english(true);
  Band t;
  const auto band_over = [&](float width) {
    const pennox::Rect room{40, 20, 40 + width, 190};
    t.h.frames(6, [&](Ui& root) {
      if (auto command = floating_view_band(root, room, "part", t.in)) t.seen = command;
    });
    const auto* area = t.h.widget("area", "view-tools-part");
    return area ? area->rect : pennox::Rect{};
  };
  const float one_row = band_over(1240).height();
  const pennox::Rect two = band_over(330);
  const auto* fit = t.h.widget("view-band", "fit");
  const auto* grid = t.h.widget("view-band", "grid");
  ASSERT_TRUE(fit && grid);
  EXPECT_GT(grid->rect.y0, fit->rect.y1) << "the display's controls under the camera's";
  EXPECT_GT(two.height(), one_row);
  EXPECT_GE(two.x0, 40 + 8 - 0.5f);
  EXPECT_LE(two.x1, 40 + 330 - 8 + 0.5f) << "inside the view";
  t.seen.reset();
  t.h.click(grid->rect.center());
  band_over(330);
  EXPECT_FALSE(t.grid) << "the second row's buttons work";
  const auto* top = t.h.widget("view-band", "top");
  ASSERT_TRUE(top);
  t.h.click(top->rect.center());
  band_over(330);
  EXPECT_EQ(t.seen, app::ViewCommand(vc::SetView{app::StandardView::Top, "Top"}));
}

// A phone's view beside its properties (200 wide) is too narrow even for two rows: the band takes four,
// every control inside the view and still answering.
TEST(ViewBand, APhonesViewGetsTheBandOnFourRowsEveryControlInside) {
  i18n::LanguageScope english(true);
  Band t;
  t.in.measure = 0;
  t.in.section = 0;
  constexpr float kWidth = 200.0f;
  const auto band_over = [&] {
    const pennox::Rect room{40, 0, 40 + kWidth, 190};
    t.h.frames(6, [&](Ui& root) {
      if (auto command = floating_view_band(root, room, "part", t.in)) t.seen = command;
    });
    const auto* area = t.h.widget("area", "view-tools-part");
    return area ? area->rect : pennox::Rect{};
  };
  const pennox::Rect band = band_over();
  EXPECT_GE(band.x0, 40 + 8 - 0.5f);
  EXPECT_LE(band.x1, 40 + kWidth - 8 + 0.5f) << "inside the view";
  std::vector<float> rows;
  for (const pennox::WidgetInfo& w : t.h.ctx().widgets()) {
    if (w.role != "view-band" && w.label != "view-display-mode") continue;
    EXPECT_GE(w.rect.x0, band.x0) << w.label;
    EXPECT_LE(w.rect.x1, band.x1) << w.label;
    if (std::ranges::find(rows, w.rect.y0) == rows.end()) rows.push_back(w.rect.y0);
  }
  EXPECT_EQ(rows.size(), 4u);
  for (const auto& [key, command] : {std::pair{"right", app::ViewCommand(vc::SetView{app::StandardView::Right, "Right"})},
                                     {"fit", app::ViewCommand(vc::Fit{})}, {"section", app::ViewCommand(vc::SectionView{})}}) {
    t.seen.reset();
    const auto* w = t.h.widget("view-band", key);
    ASSERT_TRUE(w) << key;
    t.h.click(w->rect.center());
    band_over();
    EXPECT_EQ(t.seen, command) << key;
  }
}

// A language switch measures the band anew: the very frame that follows it, with no input after it to
// draw another, shows the band inside its view, as does the one after a narrowing. The band ran over the
// tree until something redrew the window.
TEST(ViewBand, ABandMeasuredAnewFitsItsViewInTheSameFrame) {
  Band t;
  const auto band_over = [&](float width, int frames) {
    const pennox::Rect room{40, 20, 40 + width, 190};
    t.h.frames(frames, [&](Ui& root) { (void)floating_view_band(root, room, "part", t.in); });
    const auto* area = t.h.widget("area", "view-tools-part");
    EXPECT_TRUE(area) << width;
    return area ? area->rect : pennox::Rect{};
  };
  const auto inside = [](const pennox::Rect& band, float width) {
    return band.x0 >= 40 + 8 - 0.5f && band.x1 <= 40 + width - 8 + 0.5f;
  };
  float full = 0.0f, display_menu = 0.0f;
  {
    i18n::LanguageScope french(false);
    full = band_over(1240, 6).width();
    display_menu = band_over(full + 15, 6).width();
  }
  ASSERT_LT(display_menu, full);
  // Room for the band with its display modes in a drop-down, in either language.
  const float narrow = display_menu + 40.0f;
  {
    i18n::LanguageScope french(false);
    band_over(1240, 6);
    EXPECT_TRUE(inside(band_over(narrow, 1), narrow)) << "narrowed";
  }
  i18n::LanguageScope english(true);
  const pennox::Rect after = band_over(narrow, 1);
  EXPECT_TRUE(inside(after, narrow)) << "just after the switch: " << after.x0 << " to " << after.x1;
}

}  // namespace
}  // namespace vx::gui::chrome
