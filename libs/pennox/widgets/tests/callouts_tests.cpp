/*
 * Checks callouts, chips, sort headers, the progress bar and empty states by what they leave in a
 * headless harness. Each test draws a frame and then looks at the recorded shapes, by kind and
 * exact colour, or at the widgets registered by role and name. The colours are literal values of
 * the Paper theme, so a change to that palette has to be followed here.
 */
#include <gtest/gtest.h>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/callouts.hpp"

namespace vx::widgets {
namespace {

using pennox::Harness;
using pennox::ShapeKind;

// Applies the theme and draws an empty frame before the test's own first frame.
struct Kit : Harness {
  Kit() : Harness({600, 400}) {
    theme::apply_theme(ctx(), theme::Settings{theme::ThemeChoice::Paper});
    frame([](Ui&) {});
  }
  // True when at least one shape of the last drawing has this kind and exactly this RGBA colour.
  bool has(ShapeKind kind, std::uint32_t rgba) const { return !shapes(kind, Color::hex(rgba)).empty(); }
};

TEST(Callouts, KindsTakeTheirPaletteColours) {
  struct Case {
    StatusKind kind;
    std::uint32_t text, fill, border;
  };
  for (const Case c : {Case{StatusKind::Neutral, 0x5A6072FF, 0xF6F7FAFF, 0xDDE1EBFF},
                       Case{StatusKind::Info, 0x1E3A8AFF, 0xEDF1FAFF, 0xD9E1F5FF},
                       Case{StatusKind::Critical, 0xC8322AFF, 0xFBEEECFF, 0xF8D9D6FF},
                       Case{StatusKind::Ok, 0x137A4EFF, 0xD3EBDDFF, 0xD3EBDDFF}}) {
    // A new harness for each kind, so no shape of an earlier case can satisfy the checks.
    Kit h;
    h.frame([&](Ui& ui) { (void)show_callout(ui, c.kind, "Cliquer des faces dans la vue (Ctrl : plusieurs)"); });
    EXPECT_TRUE(h.has(ShapeKind::Fill, c.fill)) << int(c.kind);
    EXPECT_TRUE(h.has(ShapeKind::Stroke, c.border)) << int(c.kind);
    EXPECT_TRUE(h.has(ShapeKind::Text, c.text)) << int(c.kind);
  }
  Kit h;  // a long text wraps inside a narrow column instead of running past it
  h.frame([&](Ui& ui) {
    Ui narrow = ui.child({0, 0, 160, 400}, pennox::Layout::column());
    (void)show_callout(narrow, StatusKind::Info, "Cliquer des faces dans la vue (Ctrl : plusieurs)");
  });
  const auto lines = h.shapes(ShapeKind::Text);
  EXPECT_GE(lines.size(), 2u);
  // The column ends at 160 and the callout keeps 12 points free on its right, so a line may reach
  // 148; the half point allows for rounding.
  for (const auto& t : lines) EXPECT_LE(t.rect.x1, 160.0f - 12.0f + 0.5f) << t.text;
}

TEST(Callouts, ChipSortHeaderBarAndEmptyState) {
  Kit h;
  std::optional<Response> action, none;
  h.frame([&](Ui& ui) {
    (void)status_chip(ui, StatusKind::Info, "no-such-icon", "*.step");
    (void)sort_header(ui, "Taille", true, false);
    (void)sort_header(ui, "Nom", false, true);
    slim_progress_bar(ui, 2.0f, 40, 4, Color::hex(0x137A4EFF));
    Ui left = ui.child({0, 200, 300, 400}, pennox::Layout::column());
    // Without a button label there is no response to return, while the call below passes one and
    // must hand back the button's response.
    none = empty_state(left, "folder", std::nullopt, "Ce dossier est vide");
    Ui right = ui.child({300, 200, 600, 400}, pennox::Layout::column());
    action = empty_state(right, "folder", std::nullopt, "Dossier introuvable", "/nope", "Réessayer");
  });
  // The chip is found by the fill of the Info kind, the same value the callout table above
  // expects.
  const auto chip = h.shapes(ShapeKind::Fill, Color::hex(0xEDF1FAFF));
  ASSERT_FALSE(chip.empty());
  EXPECT_EQ(chip.front().radius, 9.0f);
  EXPECT_FALSE(h.shapes(ShapeKind::Image).empty()) << "an unknown icon still shows one";
  // The name carries a prefix before the label, and only the first flag marks a header as
  // selected: "Nom" has just the second one set and must not be.
  EXPECT_TRUE(h.widget("button", "pennox_sort:Taille")->selected);
  EXPECT_FALSE(h.widget("button", "pennox_sort:Nom")->selected);
  const auto bar = h.shapes(ShapeKind::Fill, Color::hex(0x137A4EFF));
  // The one fill in this colour is the filled part of the bar; its radius is half the height of 4.
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar.front().rect.width(), 40.0f) << "a fraction above 1 fills the whole track";
  EXPECT_EQ(bar.front().radius, 2.0f);
  EXPECT_FALSE(none);
  ASSERT_TRUE(action);
  EXPECT_TRUE(h.widget("button", "Réessayer"));
}

}  // namespace
}  // namespace vx::widgets
