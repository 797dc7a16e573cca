/*
 * Checks the theme code from the palette values and the zoom arithmetic up to whole frames drawn
 * with an applied theme. Tests that need a context drive a pennox::Harness: input is queued first,
 * then a frame runs a callback that reads it or measures text, and the expectations compare what
 * the callback stored. The active palette index and the environment are shared by the whole
 * process, so a test sets the values it relies on itself. Backdrops are checked without a context,
 * by counting and inspecting the shapes they append.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pennox/core/harness.hpp"
#include "pennox/theme/backdrop.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::theme {
namespace {

using pennox::Color;

// Writes the channels in the order red, green, blue, alpha, as the table below spells them. Eight
// digits and the terminating zero fill the nine bytes exactly.
std::string hex(Color c) {
  char b[9];
  std::snprintf(b, sizeof b, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return b;
}

// Pins the colours as literal text, so an edit to a palette has to be repeated here on purpose. A
// row is a slot and a column a palette index.
TEST(Palettes, EverySlotOfTheFivePalettes) {
  // Slot by slot, Paper, Night, Oscilloscope, Lab, Draft.
  const char* table[48][5] = {
      {"1E3A8AFF", "6CA8FFFF", "3DFF6EFF", "123F8CFF", "2C4A7AFF"},
      {"137A4EFF", "53E08AFF", "FFE14AFF", "0B6F57FF", "744628FF"},
      {"C98A00FF", "F5C242FF", "4AD9FFFF", "9C4508FF", "446636FF"},
      {"3B62C4FF", "5AD6E8FF", "FF6AD5FF", "5E36A4FF", "84364EFF"},
      {"9E2820FF", "FF8A82FF", "B6FF3AFF", "0A647CFF", "514C76FF"},
      {"3E8860FF", "B99BF5FF", "FF9F45FF", "276B27FF", "396872FF"},
      {"3A3F4EFF", "C6CEE0FF", "7EE8FFFF", "9C243EFF", "84661CFF"},
      {"6C8BDAFF", "FFA55AFF", "D0FF8AFF", "606810FF", "664574FF"},
      {"FDFCFAFF", "0C0E14FF", "07110BFF", "EDF2EAFF", "EFE8D8FF"},
      {"F7F5F0FF", "12141CFF", "0B1810FF", "E3EBE1FF", "E7DFCBFF"},
      {"FDFCFAFF", "0C0E14FF", "102217FF", "FBFDF8FF", "F9F5EAFF"},
      {"F6F7FAFF", "10121AFF", "040D08FF", "F5F9F3FF", "FBF8EFFF"},
      {"FAFBFCFF", "0E1017FF", "091409FF", "F3F7F1FF", "F4EFE2FF"},
      {"F1F3F7FF", "171923FF", "173021FF", "DBE6DAFF", "E1D7BEFF"},
      {"E9ECF2FF", "262A36FF", "1F4A30FF", "CDDCD0FF", "D8CCB2FF"},
      {"E9ECF2FF", "171923FF", "143322FF", "CDDCD0FF", "D8CCB2FF"},
      {"DDE1EBFF", "1E212BFF", "1F5136FF", "A9C2AFFF", "B8A98BFF"},
      {"A4AAB8FF", "3A3F4EFF", "2F6B48FF", "7DA086FF", "9A8B6EFF"},
      {"7D8394FF", "5A6072FF", "4F9E6AFF", "7DA086FF", "B0A288FF"},
      {"0C0E14FF", "F1F3F7FF", "BCF5C9FF", "1B2A1EFF", "24303FFF"},
      {"3A3F4EFF", "C9CEDAFF", "8FD4A2FF", "3A4A3DFF", "4A4F58FF"},
      {"5A6072FF", "7D8394FF", "5CA876FF", "536357FF", "6B6255FF"},
      {"A4AAB8FF", "3A3F4EFF", "2F5C40FF", "A9C2AFFF", "B8A98BFF"},
      {"1E3A8AFF", "5B84E8FF", "2FD866FF", "1A6E52FF", "3F5A8FFF"},
      {"152E6BFF", "7398EEFF", "5AE887FF", "12573FFF", "2F4777FF"},
      {"3B62C4FF", "6C8BDAFF", "3DFF6EFF", "2A8A68FF", "5A74A8FF"},
      {"EDF1FAFF", "16203AFF", "102A1AFF", "D7E8DFFF", "DDE2EFFF"},
      {"D9E1F5FF", "1D2C50FF", "1F5136FF", "B5D3C3FF", "C3CCE2FF"},
      {"FDFCFAFF", "0C0E14FF", "031409FF", "FFFFFFFF", "F9F5EAFF"},
      {"C8322AFF", "E85147FF", "FF5A4AFF", "B0301FFF", "B83628FF"},
      {"FBEEECFF", "2B1715FF", "2A100CFF", "F6E1DCFF", "F3DCD4FF"},
      {"F8D9D6FF", "4F2420FF", "5A2018FF", "ECC2B8FF", "E6B9AEFF"},
      {"FFF3F1FF", "FFF3F1FF", "031409FF", "FFFFFFFF", "F9F5EAFF"},
      {"137A4EFF", "3FB07CFF", "3DFF6EFF", "276B27FF", "446636FF"},
      {"D3EBDDFF", "12291EFF", "102A1AFF", "DCEBD9FF", "E0E8D4FF"},
      {"C98A00FF", "E5A93BFF", "FFD24AFF", "9C6A08FF", "84661CFF"},
      {"FBF3DEFF", "2A2113FF", "2A2410FF", "F6EDD6FF", "F2E8CCFF"},
      {"F7E7BBFF", "4A3A1BFF", "5A4A18FF", "EAD7A8FF", "E0CF9CFF"},
      {"0203051A", "00000078", "0000008C", "0203051A", "0203051A"},
      {"FDFCFAFF", "0C0E14FF", "040D08FF", "FCFDF8FF", "F7F2E6FF"},
      {"5A6072FF", "A4AAB8FF", "4F9E6AFF", "536357FF", "6B6255FF"},
      {"0C0E14FF", "E9ECF2FF", "C8FFD4FF", "1B2A1EFF", "24303FFF"},
      {"C8322AFF", "DA4C43FF", "FFD24AFF", "B03A00FF", "B83628FF"},
      {"C9CEDAFF", "3A3F4EFF", "1F6B3EFF", "7DA086FF", "B0A288FF"},
      {"E9ECF2FF", "1A1D27FF", "113A24FF", "C6DCCBFF", "DDD2BAFF"},
      {"A4AAB8FF", "3A3F4EFF", "1A5833FF", "8FB097FF", "C0B39AFF"},
      {"0F763CFF", "53E08AFF", "3DFF6EFF", "0F763CFF", "0F763CFF"},
      {"C02822FF", "FF8A82FF", "FF6A5AFF", "C02822FF", "C02822FF"},
  };
  // Slots count from 1 and rows from 0: slot 18 of palette 0 is row 17, column 0, A4AAB8FF, which
  // is also what border_hover() has to return further down.
  for (std::size_t n = 1; n <= 48; ++n)
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(hex(palette(k).slot(n)), table[n - 1][k]) << "slot " << n << " palette " << k;
  EXPECT_EQ(palette(1).dark, 1);
  EXPECT_EQ(palette(2).backdrop, 1);
  EXPECT_EQ(palette(3).backdrop, 2);
  EXPECT_EQ(palette(4).backdrop, 3);
  // Comparing addresses shows that an index past the last palette yields the Paper object itself
  // and not a copy with equal colours.
  EXPECT_EQ(&palette(7), &palette(0));
  EXPECT_EQ(palette(0).border_hover(), Color::hex(0xA4AAB8FF));
}

// Exact float comparison works here because the zoom functions return a constant from their step
// table or a fixed limit, not a computed value.
TEST(Theme, ClampsAndZoomSteps) {
  EXPECT_EQ(clamp_font_size(30), 24);
  EXPECT_EQ(clamp_font_size(5), 9);
  EXPECT_EQ(clamp_scale(0.4f), 0.5f);
  EXPECT_EQ(clamp_scale(2.5f), 2.0f);
  EXPECT_EQ(clamp_scale(std::numeric_limits<float>::quiet_NaN()), 1.0f);
  // Infinity is not clamped to the upper limit of 2.0: a scale that is not finite falls back to
  // 1.0, as NaN does.
  EXPECT_EQ(clamp_scale(std::numeric_limits<float>::infinity()), 1.0f);
  EXPECT_EQ(zoom_in(1.0f), 1.1f);
  // A scale between two steps goes to the next one up: 1.09 plus the 0.001 margin is 1.091, and
  // the first step above that is 1.1.
  EXPECT_EQ(zoom_in(1.09f), 1.1f);
  EXPECT_EQ(zoom_in(2.0f), 2.0f);
  EXPECT_EQ(zoom_out(1.0f), 0.9f);
  EXPECT_EQ(zoom_out(0.5f), 0.5f);
}

// Covers both results of a zoom key, since a key can be taken without changing anything:
// Ctrl+Equal at the top step of 2.0 and Ctrl+0 at 1.0 leave the scale alone and report false.
TEST(Theme, ZoomShortcutsConsumeTheirKeysAndReportChanges) {
  pennox::Harness h;
  // Gives the input queue the zoom chords before the first key is queued.
  h.ctx().input().set_shortcuts(zoom_chords());
  struct Case {
    float scale;
    int key;
    float after;
    bool changed;
  } cases[] = {{1.0f, GLFW_KEY_EQUAL, 1.1f, true}, {2.0f, GLFW_KEY_EQUAL, 2.0f, false},
               {1.0f, GLFW_KEY_MINUS, 0.9f, true}, {1.0f, GLFW_KEY_0, 1.0f, false},
               {1.5f, GLFW_KEY_0, 1.0f, true}};
  for (const Case& c : cases) {
    Settings s;
    s.scale = c.scale;
    bool changed = false;
    // The key is queued before the frame that reads it, because zoom_shortcuts looks at the input
    // of the running frame.
    h.key(c.key, GLFW_MOD_CONTROL);
    h.frame([&](pennox::Ui& ui) { changed = zoom_shortcuts(ui.ctx(), s); });
    EXPECT_EQ(s.scale, c.after) << c.scale << " key " << c.key;
    EXPECT_EQ(changed, c.changed) << c.scale << " key " << c.key;
    h.frame([](pennox::Ui&) {});
  }
}

// Ctrl must be held and Shift or Alt may be besides (Ctrl+Shift+= is Ctrl+Plus on most keyboards);
// Super, or no Ctrl, is no zoom key.
TEST(Theme, ZoomKeysLetShiftAndAltBeHeldWithCtrl) {
  // Calls zoom_shortcut directly, so the kind of key found is checked apart from its effect on a
  // scale.
  pennox::Harness h;
  h.ctx().input().set_shortcuts(zoom_chords());
  constexpr int kCtrl = GLFW_MOD_CONTROL, kShift = GLFW_MOD_SHIFT, kAlt = GLFW_MOD_ALT;
  struct Case {
    int key, mods;
    std::optional<ZoomShortcut> found;
  } cases[] = {{GLFW_KEY_0, kCtrl | kShift, ZoomShortcut::Reset},
               {GLFW_KEY_0, kCtrl | kAlt, ZoomShortcut::Reset},
               {GLFW_KEY_EQUAL, kCtrl | kShift, ZoomShortcut::In},
               {GLFW_KEY_KP_ADD, kCtrl | kShift | kAlt, ZoomShortcut::In},
               {GLFW_KEY_MINUS, kCtrl | kShift, ZoomShortcut::Out},
               {GLFW_KEY_MINUS, kCtrl | kAlt, ZoomShortcut::Out},
               {GLFW_KEY_EQUAL, kShift, std::nullopt},
               {GLFW_KEY_0, kCtrl | GLFW_MOD_SUPER, std::nullopt}};
  for (const Case& c : cases) {
    std::optional<ZoomShortcut> found;
    h.key(c.key, c.mods);
    h.frame([&](pennox::Ui& ui) { found = zoom_shortcut(ui.ctx()); });
    // The optional is compared whole, so the rows holding nullopt require that no kind was found
    // at all.
    EXPECT_EQ(found, c.found) << "key " << c.key << " mods " << c.mods;
    h.frame([](pennox::Ui&) {});
  }
}

// A frame holding both zeros and a minus: one reset, both zeros taken, the minus left for what reads the
// input next.
TEST(Theme, ZoomTakesEveryPressOfTheKindFoundFirstAndNoOther) {
  pennox::Harness h;
  pennox::InputQueue& in = h.ctx().input();
  in.set_shortcuts(zoom_chords());
  const int keys[] = {GLFW_KEY_0, GLFW_KEY_KP_0, GLFW_KEY_MINUS};
  // The presses go straight into the queue, so that all three arrive in the same frame.
  for (const int key : keys) in.key(key, true, GLFW_MOD_CONTROL);
  std::optional<ZoomShortcut> first, second;
  std::vector<int> left;
  h.frame([&](pennox::Ui& ui) {
    first = zoom_shortcut(ui.ctx());
    // Collects the key presses still unconsumed between the two calls. It has to run before the
    // second call, which takes the minus as well.
    for (const pennox::InputEvent& e : ui.ctx().frame_input().events())
      if (e.kind == pennox::EventKind::Key && e.down && !e.consumed) left.push_back(e.key);
    second = zoom_shortcut(ui.ctx());
  });
  EXPECT_EQ(first, ZoomShortcut::Reset);
  EXPECT_EQ(left, std::vector<int>{GLFW_KEY_MINUS});
  // The same frame answers Out on the second call: the zeros are consumed by then, so the search
  // gets past Reset and In to the minus that was left.
  EXPECT_EQ(second, ZoomShortcut::Out);
  // Releases the keys and lets a frame take the releases in.
  for (const int key : keys) in.key(key, false, 0);
  h.frame([](pennox::Ui&) {});
}

// What the desktop's tools print, as the System theme reads it.
TEST(Theme, TheDesktopsColourSchemeAsItsToolsPrintIt) {
  // The last row stops right after "uint32 ". The match is at 3 and 3 + 7 = 10 equals the text's
  // length, so no digit is read; the search for the GNOME words then finds none and the answer is
  // Unknown.
  const std::pair<std::string_view, SystemTheme> cases[] = {
      {"(<<uint32 1>>,)\n", SystemTheme::Dark},     {"(<<uint32 2>>,)\n", SystemTheme::Light},
      {"(<<uint32 0>>,)\n", SystemTheme::Unknown},  {"'prefer-dark'\n", SystemTheme::Dark},
      {"'prefer-light'\n", SystemTheme::Light},     {"'default'\n", SystemTheme::Unknown},
      {"", SystemTheme::Unknown},                     {"(<<uint32 ", SystemTheme::Unknown},
  };
  for (const auto& [text, theme] : cases) EXPECT_EQ(color_scheme_answer(text), theme) << text;
}

TEST(Theme, AppliedSettingsSystemThemeAndTheBackgroundUnderPatterns) {
  // The variable is read on each call and comes before the desktop's answer, so these lines do not
  // depend on the machine's own setting.
  setenv("VEXTREL_SYSTEM_THEME", "dark", 1);
  EXPECT_EQ(palette_index_for(ThemeChoice::System), 1);
  setenv("VEXTREL_SYSTEM_THEME", "light", 1);
  EXPECT_EQ(palette_index_for(ThemeChoice::System), 0);
  unsetenv("VEXTREL_SYSTEM_THEME");
  // Without the variable the desktop's answer counts, and it is Unknown until the background
  // thread has stored one. Unknown selects Paper, just as Light does.
  EXPECT_EQ(palette_index_for(ThemeChoice::System), 0);

  pennox::Harness h;
  // Font size and scale are both out of range on purpose: 30 has to arrive as 24 and 2.5 as a zoom
  // of 2.0.
  Settings s{ThemeChoice::Oscilloscope, 30.0f, ButtonStyle::Hairline, 2.5f};
  apply_theme(h.ctx(), s);
  EXPECT_EQ(PALETTE_INDEX, 2);
  EXPECT_TRUE(h.ctx().dark());
  EXPECT_EQ(h.ctx().zoom(), 2.0f);
  const pennox::Visuals& v = h.ctx().style().visuals;
  // The Oscilloscope palette has a backdrop pattern, so the deepest background must let it
  // through, while text fields keep their own fill.
  EXPECT_EQ(v.extreme_bg, pennox::kTransparent);
  EXPECT_EQ(v.text_edit_bg, palette(2).field());
  EXPECT_EQ(v.inactive.bg_fill, pennox::kTransparent);
  EXPECT_EQ(v.inactive.bg_stroke, (pennox::StrokeStyle{1.0f, palette(2).border()}));
  EXPECT_EQ(h.ctx().style().font("Body").size, 24.0f);
  // The record holds the settings as given, 30 and 2.5, not their clamped values. Recording the
  // clamped ones would make this comparison differ each time and apply the theme again on each
  // call.
  EXPECT_FALSE(reapply_theme_if_changed(h.ctx(), s));
  s.theme = ThemeChoice::Paper;
  h.ctx().set_zoom(1.25f);  // a zoom not asked for again is left alone
  EXPECT_TRUE(reapply_theme_if_changed(h.ctx(), s));
  // Paper has no pattern, so the deepest background is the opaque field colour again.
  EXPECT_EQ(h.ctx().style().visuals.extreme_bg, palette(0).field());
  EXPECT_EQ(h.ctx().zoom(), 1.25f);
  PALETTE_INDEX = 4;  // changed behind its back
  // The record and the settings both say palette 0 here, so only the comparison with PALETTE_INDEX
  // can notice the change.
  EXPECT_TRUE(reapply_theme_if_changed(h.ctx(), s));
  EXPECT_EQ(PALETTE_INDEX, 0);
}

// Needs no context: a font cache with the families registered is enough to fill a style.
TEST(TextStyles, SizesAtBothEndsAndTheirFamilies) {
  pennox::FontCache fonts;
  register_fonts(fonts);
  pennox::Style st;
  // At 9 the floor holds Small at 9 instead of 7, and Monospace, which has none, goes to 8. At 24
  // the offsets of -2, +3 and -1 give 22, 27 and 23.
  struct Case {
    float s, small, body, heading, mono;
  } cases[] = {{9, 9, 9, 12, 8}, {24, 22, 24, 27, 23}};
  for (const Case& c : cases) {
    text_styles_for(fonts, c.s, st);
    // The second round fills a style that already has entries, and the count must still be six.
    EXPECT_EQ(st.text_styles.size(), 6u);
    EXPECT_EQ(st.font("Small").size, c.small);
    EXPECT_EQ(st.font("Body").size, c.body);
    EXPECT_EQ(st.font("Button").size, c.body);
    EXPECT_EQ(st.font("Heading").size, c.heading);
    EXPECT_EQ(st.font("Monospace").size, c.mono);
    EXPECT_EQ(st.font("micro").size, 10.0f);
  }
  EXPECT_EQ(st.font("Heading").family, *fonts.family(GEIST_SEMIBOLD));
  EXPECT_EQ(st.font("Monospace").family, *fonts.family(MONOSPACE));
  EXPECT_EQ(st.spacing.interact_size.y, 24.0f);
}

TEST(TextStyles, RealFontsBakeAndGlyphsGeistLacksComeFromTheFallback) {
  pennox::Harness h;
  apply_theme(h.ctx(), Settings{ThemeChoice::Paper});
  // An empty frame after the theme is applied, so the sizes it asked for are baked before the
  // checks below.
  h.frame([](pennox::Ui&) {});
  pennox::FontCache& fonts = h.ctx().fonts();
  const pennox::FontId body = h.ctx().style().font("Body");
  // SemiBold at 13 is one of the sizes apply_theme asks for in advance.
  const pennox::FontId semi = font(fonts, GEIST_SEMIBOLD, 13.0f);
  EXPECT_TRUE(fonts.baked(body.family, 13));
  // SemiBold is wider than Regular for the same text.
  h.frame([&](pennox::Ui&) {
    EXPECT_GT(fonts.measure(semi, "Modifier").x, fonts.measure(body, "Modifier").x);
    // "⌀" (U+2300) is not in Geist: DejaVu gives it an advance.
    EXPECT_GT(fonts.measure(body, "\u2300").x, 1.0f);
  });
}

// A pass's measures are expected in the last pass's order: whatever comes in a text's place (another
// text of its length, its size or spacing changed, a text too long to be kept that way) is measured for
// itself, and a size first asked for (the atlas built again before the next frame) leaves nothing behind
// that points into the fonts built before.
TEST(TextStyles, EachMeasureOfAPassAnswersForItsOwnText) {
  // The scale multiplies the Body size and the spacing is handed to the measure, so a row can
  // differ from its neighbour in text, size or spacing alone.
  struct Ask {
    std::string text;
    float scale = 1.0f, spacing = 0.0f;
  };
  // Each ask comes in the place of the one before it in the last pass, from which it differs in one way.
  const std::vector<Ask> asks = {{"Esquisse", 2.0f},
                                 {"Esquisse"},
                                 {"Esquisse", 1.0f, 2.0f},
                                 {"Esquisse"},
                                 {"Esqu\xc3\xa9se"},  // the same length and ends, one glyph fewer
                                 {std::string(31, 'm')},
                                 {std::string(30, 'm') + "i"},
                                 {std::string(32, 'm')},
                                 {"Cotes"}};
  const auto size_of = [](pennox::Ui& ui, const Ask& a) {
    const pennox::FontId body = ui.style().font("Body");
    return ui.text_size({body.family, body.size * a.scale}, a.text, a.spacing);
  };
  // The reference sizes: each text is measured in a harness of its own, where no other text of
  // this list can have taken its place in an earlier pass.
  std::vector<pennox::Vec2> alone;
  for (const Ask& a : asks) {
    pennox::Harness fresh;
    apply_theme(fresh.ctx(), Settings{ThemeChoice::Paper});
    pennox::Vec2 s;
    // The callback overwrites s each time, so the third frame's measure is the one kept, after the
    // size has been baked.
    fresh.frames(3, [&](pennox::Ui& ui) { s = size_of(ui, a); });
    alone.push_back(s);
  }
  pennox::Harness h;
  apply_theme(h.ctx(), Settings{ThemeChoice::Paper});
  // With nine asks there are 18 frames and shift / 2 is the ask a frame starts with: frames 4 and
  // 5 both run 2, 3 … 8, 0, 1. The first frame of a pair meets another order in the pass before
  // it, the second meets its own.
  for (std::size_t shift = 0; shift < 2 * asks.size(); ++shift) {
    std::vector<pennox::Vec2> seen(asks.size());
    h.frame([&](pennox::Ui& ui) {
      for (std::size_t k = 0; k < asks.size(); ++k) {
        const std::size_t i = (k + shift / 2) % asks.size();  // each order twice, then the next
        seen[i] = size_of(ui, asks[i]);
      }
      // A size never drawn before: the atlas is built again before the next frame.
      if (shift == asks.size()) (void)ui.text_size({ui.style().font("Body").family, 37.0f}, "Cotes");
    });
    if (shift < 2) continue;  // the sizes asked for are baked by the second frame
    // Sizes are compared exactly, not within a tolerance, because a measure answered from an
    // earlier pass must equal one made afresh.
    for (std::size_t i = 0; i < asks.size(); ++i) {
      EXPECT_EQ(seen[i].x, alone[i].x) << "ask " << i << ", order " << shift;
      EXPECT_EQ(seen[i].y, alone[i].y) << "ask " << i << ", order " << shift;
    }
  }
}

TEST(Backdrop, PatternsTheirThresholdsAndRectanglesThatAreNotFinite) {
  // Returns how many shapes a backdrop appends to an empty list. The expected sums below start
  // with 1 for the fill and then add the lines of the pattern.
  auto count = [](std::size_t index, pennox::Rect r) {
    pennox::ShapeList out;
    paint_theme_backdrop(index, out, r);
    return out.shapes.size();
  };
  EXPECT_EQ(count(3, {0, 0, 19, 100}), 1u);  // the grid needs 20 px: fill only
  EXPECT_EQ(count(2, {0, 0, 23, 100}), 1u);  // the graticule 24 px
  EXPECT_EQ(count(0, {0, 0, 500, 500}), 1u);
  EXPECT_EQ(count(3, {0, 0, 20, 20}), 1u + 5u + 5u);
  EXPECT_EQ(count(4, {0, 0, 100, 44}), 1u + 2u + 1u);  // rulings at 22 and 44, the margin
  EXPECT_EQ(count(2, {0, 0, 100, 80}), 1u + 9u + 7u + 2u + 51u + 41u);
  const float inf = std::numeric_limits<float>::infinity();
  // A coordinate that is not finite leaves the list empty, without even the fill. The huge but
  // finite rectangle below still gets its fill.
  EXPECT_EQ(count(2, {0, 0, inf, 100}), 0u);
  EXPECT_EQ(count(3, {0, std::nanf(""), 100, 100}), 0u);
  EXPECT_EQ(count(3, {0, 0, 1e30f, 1e30f}), 1u);  // too many lines to draw: the fill alone

  pennox::ShapeList grid;
  paint_theme_backdrop(3, grid, {0, 0, 60, 60});
  // The fill comes first in the list, so the lines are drawn over it.
  EXPECT_EQ(grid.shapes[0].color, palette(3).backdrop_color());
  EXPECT_EQ(grid.shapes[1].color, palette(3).backdrop_major().scaled(0.75f));
  EXPECT_EQ(grid.shapes[2].color, palette(3).backdrop_minor().scaled(0.55f));
  EXPECT_EQ(grid.shapes[6].color, palette(3).backdrop_minor());
  pennox::ShapeList scope;
  // A height of 24 is the smallest that still gets the graticule, which leaves its ticks the least
  // room.
  paint_theme_backdrop(2, scope, {0, 0, 100, 24});
  for (const pennox::Shape& s : scope.shapes) {  // the ticks stay inside
    EXPECT_GE(s.rect.y0, 0.0f);
    EXPECT_LE(s.rect.y1, 24.0f);
  }
}

}  // namespace
}  // namespace vx::theme
