// The chrome's two small text styles as the harness paints them.
#include "gui/kit/text_styles.hpp"

#include <gtest/gtest.h>

#include "pennox/core/harness.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

using pennox::ShapeKind;

// Paints one styled text per test in a harness 240 points wide under the Night theme, then reads
// back the recorded text shapes to check their colour, font and extent. Shape recording is
// switched on in the setup, after the theme, and p() asks for the active palette at each call, so
// expectations follow the theme applied there.
class TextStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Night});
    h.ctx().set_record_shapes(true);
  }
  const theme::Palette& p() const { return theme::active_palette(); }
  pennox::Harness h{{240.0f, 300.0f}};
};

TEST_F(TextStyles, MonoTextIsDrawnInTheMonospacedMediumFaceAtElevenPointsInItsColour) {
  const StyledText styled = mono_text("12:04:31", p().danger());
  EXPECT_EQ(styled.family, theme::GEIST_MONO_MEDIUM);
  h.frame([&](pennox::Ui& ui) { (void)styled_label(ui, styled); });
  const auto texts = h.shapes(ShapeKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "12:04:31");
  EXPECT_EQ(texts[0].color, p().danger());
  EXPECT_EQ(texts[0].font, theme::font(h.ctx(), theme::GEIST_MONO_MEDIUM, 11.0f));
  // Tells the two faces apart at the same size; if both names gave one font, the check above would
  // prove little.
  EXPECT_NE(texts[0].font, theme::font(h.ctx(), theme::PROPORTIONAL, 11.0f));
}

TEST_F(TextStyles, AMutedLabelWrapsToTheRoomLeftAndKeepsTheMutedColourOnEveryLine) {
  const std::string text = "The profile crosses itself near the third corner of the sketch";
  h.frame([&](pennox::Ui& ui) { (void)muted_label(ui, text); });
  const auto lines = h.shapes(ShapeKind::Text);
  // More than one line is needed here, or the checks on each line would say nothing about
  // wrapping.
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const auto& line : lines) {
    EXPECT_EQ(line.color, p().text_muted());
    EXPECT_LE(line.rect.x1, 240.0f);
    // A break takes the place of a space, so one is put back between lines; the joined text then
    // matches only if no word was lost, split or reordered.
    joined += (joined.empty() ? "" : " ") + line.text;
  }
  EXPECT_EQ(joined, text);
  EXPECT_NE(p().text_muted(), p().text());
}

}  // namespace
}  // namespace vx::kit
