// The help sheet window's rules without a window: the text and drawing chosen, where the sheet opens and
// when it closes.
#include <gtest/gtest.h>

#include "app/help/help_window.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(HelpWindow, ADescribedButtonSplitsAtTheFirstDashSeparator) {
  // The text after the first separator is kept whole, so a second dash stays in the hover text.
  const HelpAsk both = described_help("Parallel \u2014 Two lines \u2014 or edges", "g/par-a", {1, 2, 3, 4});
  EXPECT_EQ(both.name, "Parallel");
  EXPECT_EQ(both.hover, "Two lines \u2014 or edges");
  EXPECT_EQ(both.icon, "g/par-a");
  const HelpAsk plain = described_help("Grid", "grid", {});
  EXPECT_EQ(plain.name, "Grid");
  // Without a separator the hover text is absent, not an empty string.
  EXPECT_FALSE(plain.hover);
  // The escape takes exactly four hex digits, so the final b is a letter of its own, right after
  // the dash with no blank between.
  EXPECT_FALSE(described_help("a-b \u2014b", "", {}).hover) << "the dash needs its blanks";
}

TEST(HelpWindow, TheBodyIsTheSheetTheDescriptionOrTheNoSheetText) {
  i18n::LanguageScope english(true);
  const std::string extrude = "Gives a sketch profile a thickness along its normal: distance, two sides, symmetric or up to "
                              "a face. Join, cut or new body.";
  const std::string no_sheet = "No sheet for this tool yet: its name shows on hover.";
  struct Case {
    const char* name;
    std::optional<std::string> hover;
    std::string text;
    HelpIllustration illustration;
  };
  const Case cases[] = {
      {"Extrude", std::nullopt, extrude, 0},
      {"Extrude", "two sides", extrude, 0},  // already in the sheet's text
      {"Extrude", "Pulls a profile", extrude + "\nPulls a profile", 0},
      {"Frobnicate", "Turns the knob", "Turns the knob", kRipplesIllustration},
      {"Frobnicate", std::nullopt, no_sheet, kRipplesIllustration},
  };
  // A hover text is added on a new line below the sheet's text unless that text already contains
  // it. With no sheet it becomes the whole body, and with neither the fixed sentence is shown. The
  // ripples stand in for the drawing whenever no sheet is found.
  for (const Case& c : cases) {
    const HelpSheetContent got = help_sheet_content({.name = c.name, .hover = c.hover}, kHelpSolid);
    EXPECT_EQ(got.text, c.text) << c.name;
    EXPECT_EQ(got.illustration, c.illustration) << c.name;
  }
  // The surface tab has its own Extrude; the text follows the language on every call.
  EXPECT_NE(help_sheet_content({.name = "Extrude"}, kHelpSurface).text, extrude);
  // Opened while the English scope is still alive; the two end in reverse order, so the inner
  // language is undone first.
  i18n::LanguageScope french(false);
  EXPECT_EQ(help_sheet_content({.name = "Frobnicate"}, kHelpSolid).text,
            "Pas encore de fiche pour cet outil : son nom s'affiche au survol.");
  EXPECT_EQ(help_sheet_content({.name = "Extrude"}, kHelpSolid).text.substr(0, 16), "Donne une epaiss");
}

TEST(HelpWindow, TheSheetOpensUnderItsButtonPulledInFromTheRightAndAboveWhenItWouldPassTheBottom) {
  // Boxes are left, top, right, bottom. The sheet is 330 wide, which is where the 950 below comes
  // from.
  const HelpBox window{0, 0, 1280, 800};
  struct Case {
    HelpBox button;
    float height;
    std::array<float, 2> origin;
  };
  // In the dock case the place below would end at 784 + 6 + 260 = 1050, past 800, so the sheet
  // goes above: 700 - 6 - 260 = 434. For the tallest sheet that gives 30 - 6 - 790 = -766, which
  // is held at 4.
  const Case cases[] = {
      {{100, 80, 154, 134}, 260, {100, 140}},     // under the button, 6 below
      {{1200, 80, 1254, 134}, 260, {950, 140}},   // 1280 - 330
      {{-50, 80, 4, 134}, 260, {4, 140}},         // never left of the window's edge + 4
      {{500, 700, 580, 784}, 260, {500, 434}},    // a dock tool: above it, 6 px clear
      {{500, 30, 580, 60}, 790, {500, 4}},        // taller than both sides: kept inside at the top
  };
  for (const Case& c : cases) {
    const auto origin = help_sheet_origin(c.button, window, c.height);
    EXPECT_FLOAT_EQ(origin[0], c.origin[0]);
    EXPECT_FLOAT_EQ(origin[1], c.origin[1]);
  }
  // A content rectangle narrower than the sheet keeps the left rule.
  EXPECT_FLOAT_EQ(help_sheet_origin({10, 10, 20, 20}, {0, 0, 200, 800}, 100)[0], 4.0f);
}

TEST(HelpWindow, TheDrawingLoopsEveryTwoPointEightSeconds) {
  EXPECT_FLOAT_EQ(help_sheet_phase(10.0, 10.0), 0.0f);
  EXPECT_NEAR(help_sheet_phase(11.4, 10.0), 0.5f, 1e-6f);
  // 4.2 s after the opening is one full loop and a half: 4.2 - 2.8 = 1.4, and 1.4 / 2.8 = 0.5.
  EXPECT_NEAR(help_sheet_phase(12.8 + 1.4, 10.0), 0.5f, 1e-6f);
  // A hair before a loop ends, the fraction is so near 1 that narrowing it to float could round it
  // up; the phase must still stay below 1.
  EXPECT_LT(help_sheet_phase(10.0 + 2.8 * 1000 - 1e-12, 10.0), 1.0f);
  EXPECT_FLOAT_EQ(help_sheet_phase(9.0, 10.0), 0.0f) << "a clock behind the opening";
}

TEST(HelpWindow, ClosesOnEscapeItsButtonOrAPressOutsideOnceTheOpeningPressIsOver) {
  // Times in the cases count from this opening at 100 s.
  const OpenHelpSheet open{.opened_at = 100.0};
  const HelpBox sheet{100, 100, 420, 400};
  struct Case {
    HelpCloseInput in;
    bool stays;
  };
  // The press that opened the sheet may still be reported just after, so an outside press is
  // ignored at 0.1 s and closes the sheet at 0.3 s. Escape and the close button have no such delay
  // and work at 0.05 s. A press with no known pointer position cannot be called outside, so the
  // sheet stays.
  const Case cases[] = {
      {{.sheet = sheet, .now = 105.0}, true},
      {{.close_clicked = true, .sheet = sheet, .now = 100.05}, false},
      {{.escape = true, .sheet = sheet, .now = 100.05}, false},
      {{.pointer_pressed = true, .pointer = std::array<float, 2>{50, 50}, .sheet = sheet, .now = 100.1}, true},
      {{.pointer_pressed = true, .pointer = std::array<float, 2>{50, 50}, .sheet = sheet, .now = 100.3}, false},
      {{.pointer_pressed = true, .pointer = std::array<float, 2>{200, 200}, .sheet = sheet, .now = 103.0}, true},
      {{.pointer_pressed = true, .sheet = sheet, .now = 103.0}, true},  // no known pointer
      {{.pointer = std::array<float, 2>{50, 50}, .sheet = sheet, .now = 103.0}, true},  // no press
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(help_sheet_stays_open(open, cases[i].in), cases[i].stays) << i;
}

}  // namespace
}  // namespace vx::app
