// The touch layouts' small widgets in the widget harness: what each paints at rest, under the pointer and
// when disabled or active, and the sizes they keep.
#include "gui/kit/touch_widgets.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

using pennox::Color;
using pennox::Rect;
using pennox::ShapeKind;

// Paints the touch widgets in a 600 by 400 harness under the Paper theme and compares the recorded
// shapes and widget rectangles with the palette and with fixed sizes. A test draws a frame to
// learn where a widget lies, moves or clicks the pointer there, then draws again before reading
// the result, since input only shows in frames drawn after it. The shapes read are those of the
// latest drawing, so each check belongs right after its frame.
class TouchWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    h.ctx().set_record_shapes(true);
  }
  const theme::Palette& p() const { return theme::active_palette(); }
  pennox::Harness h{{600.0f, 400.0f}};
};

TEST_F(TouchWidgets, ADockButtonWithoutFillShowsTheHoverFillOnlyUnderThePointerAndSuccessHasNoOutline) {
  const auto frame = [&](Color fill) { h.frame([&](pennox::Ui& ui) { (void)tinted_dock_button(ui, "box", fill, p().text()); }); };
  frame(pennox::kTransparent);
  EXPECT_TRUE(h.shapes(ShapeKind::Fill).empty());
  ASSERT_EQ(h.shapes(ShapeKind::Stroke, p().border()).size(), 1u);
  const auto* button = h.widget("dock-button", "box");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->rect.width(), 48.0f);
  h.move(button->rect.center());
  frame(pennox::kTransparent);
  frame(pennox::kTransparent);
  ASSERT_EQ(h.shapes(ShapeKind::Fill).size(), 1u);
  EXPECT_EQ(h.shapes(ShapeKind::Fill)[0].color, p().hover_fill());
  // The pointer is still on the button, so this also shows that a fill of its own wins over the
  // hover fill.
  frame(p().success());
  ASSERT_EQ(h.shapes(ShapeKind::Fill).size(), 1u);
  EXPECT_EQ(h.shapes(ShapeKind::Fill)[0].color, p().success());
  EXPECT_TRUE(h.shapes(ShapeKind::Stroke).empty());
}

TEST_F(TouchWidgets, ADisabledTileNeverClicksAndAnActiveOneKeepsItsFillUnderThePointer) {
  struct Case {
    const char* name;
    bool active, enabled;
    bool clicks;
  };
  for (const Case c : {Case{"plain", false, true, true}, Case{"disabled", false, false, false},
                       Case{"active", true, true, true}}) {
    SCOPED_TRACE(c.name);
    // A harness for each case, so that the pointer position and the click of one tile don't carry
    // over into the next.
    pennox::Harness local{{600.0f, 400.0f}};
    theme::apply_theme(local.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    local.ctx().set_record_shapes(true);
    bool clicked = false;
    const auto frame = [&] {
      local.frame([&](pennox::Ui& ui) {
        // The result is gathered over all frames, as a click may be reported in one of them only.
        // The tile stands left of the || so that it is still drawn once clicked is true.
        clicked = touch_tile(ui, {96.0f, 72.0f, "box", "", "Boite", c.active, c.enabled}).clicked || clicked;
      });
    };
    frame();
    const auto* tile = local.widget("touch-tile", "Boite");
    ASSERT_TRUE(tile);
    local.move(tile->rect.center());
    frame();
    frame();
    const auto fills = local.shapes(ShapeKind::Fill);
    ASSERT_FALSE(fills.empty());
    // The pointer is over the tile in all three cases: active comes before hover, and a disabled
    // tile keeps the panel colour.
    const Color want = c.active ? p().accent_soft() : c.enabled ? p().hover_fill() : p().panel();
    EXPECT_EQ(fills[0].color, want);
    const auto texts = local.shapes(ShapeKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, !c.enabled ? p().text_disabled() : c.active ? p().accent() : p().text());
    EXPECT_NEAR(texts[0].rect.y0, tile->rect.y0 + 41.0f, 0.01f);
    local.click(tile->rect.center());
    frame();
    frame();
    EXPECT_EQ(clicked, c.clicks);
  }
}

TEST_F(TouchWidgets, ALongTileLabelWrapsInsideTheTileLessEight) {
  h.frame([&](pennox::Ui& ui) {
    (void)touch_tile(ui, {80.0f, 90.0f, "box", "", "Congé de raccordement variable le long des arêtes", false, true});
  });
  const auto texts = h.shapes(ShapeKind::Text);
  ASSERT_GE(texts.size(), 2u);
  const auto* tile = h.widget("touch-tile", "Congé de raccordement variable le long des arêtes");
  ASSERT_TRUE(tile);
  for (const auto& t : texts) {
    // The tile is 80 wide, less 8: 72 for each line, with a hundredth for rounding.
    EXPECT_LE(t.rect.width(), 72.0f + 0.01f);
    EXPECT_NEAR(t.rect.center().x, tile->rect.center().x, 0.5f);
  }
}

TEST_F(TouchWidgets, TheFinishButtonKeepsItsSizeInANarrowLayoutAndTheSheetItsHandle) {
  h.frame([&](pennox::Ui& ui) {
    // Only 40 by 20 points are on offer, less than the 96 by 44 expected below, so the button has
    // to hold its size against the layout.
    pennox::Ui narrow = ui.child({0, 0, 40, 20}, pennox::Layout::column());
    (void)finish_button(narrow);
  });
  const auto* finish = h.widget("finish-button", "Terminer");
  ASSERT_TRUE(finish);
  EXPECT_GE(finish->rect.width(), 96.0f);
  EXPECT_GE(finish->rect.height(), 44.0f);

  const Rect sheet{100, 200, 500, 400};
  h.frame([&](pennox::Ui& ui) { sheet_backdrop(ui, sheet); });
  const auto handles = h.shapes(ShapeKind::Fill, p().border());
  ASSERT_EQ(handles.size(), 1u);
  // The handle is 44 by 5, centred on the sheet's middle at x 300 (278 to 322) and starting 7.5
  // below its top at 200.
  EXPECT_EQ(handles[0].rect, (Rect{278, 207.5f, 322, 212.5f}));
  const auto fills = h.shapes(ShapeKind::Fill, p().panel());
  ASSERT_EQ(fills.size(), 2u);  // the rounded sheet, and its lower part squared
  // The squared part starts 18 below the top and runs to the sides and bottom edge, which leaves
  // only the upper corners round.
  EXPECT_EQ(fills[1].rect, (Rect{100, 218, 500, 400}));
}

}  // namespace
}  // namespace vx::kit
