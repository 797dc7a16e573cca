// The touch layouts' tool tiles: a caption wider than its tile ends with "…" inside it, as the other chrome
// labels do, at both tile widths; one that fits stays whole.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gui/menus/tablet.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::menus {
namespace {

using pennox::ShapeKind;
using pennox::Ui;

TEST(ToolButton, ACaptionTooWideForItsTileEndsWithAnEllipsisInsideIt) {
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  struct Case {
    std::string_view label;
    float width;
    bool cut;
  };
  for (const Case& c : {Case{"Reseau rectangulaire", 80.0f, true}, Case{"Reseau rectangulaire", 72.0f, true},
                        Case{"Rectangular pattern", 80.0f, true}, Case{"Plus", 80.0f, false},
                        Case{"Extrusion", 72.0f, false}}) {
    SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(c.width));
    pennox::Rect tile;
    h.frames(2, [&](Ui& root) {
      Ui dock = root.child({300, 700, 300 + c.width, 784}, pennox::Layout::row());
      tile = tool_button(dock, {.icon = "box", .label = c.label, .width = c.width}).rect;
    });
    const auto texts = h.shapes(ShapeKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    const pennox::Shape& caption = texts.front();
    if (c.cut) {
      ASSERT_TRUE(caption.text.ends_with("…")) << caption.text;
      const std::string kept = caption.text.substr(0, caption.text.size() - std::string_view("…").size());
      EXPECT_FALSE(kept.empty());
      EXPECT_TRUE(c.label.starts_with(kept)) << caption.text;
    } else {
      EXPECT_EQ(caption.text, c.label);
    }
    EXPECT_GE(caption.rect.x0, tile.x0 + 2.0f - 1e-3f) << "inside the tile, 2 points in";
    EXPECT_LE(caption.rect.x1, tile.x1 - 2.0f + 1e-3f);
  }
}

// An emphasised tile's caption stands on the accent in the surface colour, in the palettes where the
// surface and the tile background differ too.
TEST(ToolButton, AnEmphasisedCaptionTakesTheSurfaceColour) {
  for (const theme::ThemeChoice choice : {theme::ThemeChoice::Oscilloscope, theme::ThemeChoice::Lab,
                                          theme::ThemeChoice::Draft}) {
    pennox::Harness h;
    theme::apply_theme(h.ctx(), theme::Settings{choice});
    h.frames(2, [&](Ui& root) {
      Ui dock = root.child({300, 700, 380, 784}, pennox::Layout::row());
      (void)tool_button(dock, {.icon = "box", .label = "Plus", .emphasised = true});
    });
    const theme::Palette& p = theme::active_palette();
    ASSERT_NE(p.panel(), p.window());
    const auto texts = h.shapes(ShapeKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front().color, p.panel());
  }
}

}  // namespace
}  // namespace vx::gui::menus
