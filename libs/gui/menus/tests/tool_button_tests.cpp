#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gui/menus/tablet.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::menus {
namespace {

using pennox::ShapeKind;
using pennox::Ui;

// The touch layouts' tool tiles: a caption wider than its tile goes on to a second line at a space in a
// tile tall enough for two, so "Rectangular pattern" reads whole; what still does not fit ends with "…"
// inside the tile, as the other chrome labels do; one that fits stays whole on one line.
TEST(ToolButton, ACaptionTooWideForItsTileWrapsOrEndsWithAnEllipsisInsideIt) {
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  struct Case {
    std::string_view label;
    float width, height;
    std::vector<std::string_view> lines;  // a line ending "…" is a cut one: its kept part is checked
  };
  for (const Case& c : {Case{"Rectangular pattern", 80.0f, 84.0f, {"Rectangular", "pattern"}},
                        Case{"Reseau rectangulaire", 80.0f, 84.0f, {"Reseau", "rectangulaire"}},
                        Case{"Rectangular pattern", 80.0f, 56.0f, {"Rectangul…"}},
                        Case{"Rectangularpattern", 80.0f, 84.0f, {"Rectangul…"}},
                        Case{"Plus", 80.0f, 84.0f, {"Plus"}}, Case{"Extrusion", 72.0f, 84.0f, {"Extrusion"}}}) {
    SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(c.width) + " x " + std::to_string(c.height));
    pennox::Rect tile;
    h.frames(2, [&](Ui& root) {
      Ui dock = root.child({300, 700, 300 + c.width, 700 + c.height}, pennox::Layout::row());
      tile = tool_button(dock, {.icon = "box", .label = c.label, .width = c.width, .height = c.height}).rect;
    });
    const auto texts = h.shapes(ShapeKind::Text);
    ASSERT_EQ(texts.size(), c.lines.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const pennox::Shape& caption = texts[k];
      const std::string_view want = c.lines[k];
      if (want.ends_with("…")) {
        ASSERT_TRUE(caption.text.ends_with("…")) << caption.text;
        const std::string kept = caption.text.substr(0, caption.text.size() - std::string_view("…").size());
        EXPECT_FALSE(kept.empty());
        EXPECT_NE(c.label.find(kept), std::string_view::npos) << caption.text;
      } else {
        EXPECT_EQ(caption.text, want);
      }
      EXPECT_GE(caption.rect.x0, tile.x0 + 2.0f - 1e-3f) << "inside the tile, 2 points in";
      EXPECT_LE(caption.rect.x1, tile.x1 - 2.0f + 1e-3f);
      EXPECT_LE(caption.rect.y1, tile.y1 + 1e-3f) << caption.text;
      if (k > 0) {
        EXPECT_GE(caption.rect.y0, texts[k - 1].rect.y1 - 1.0f) << "the second line under the first";
      }
    }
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
