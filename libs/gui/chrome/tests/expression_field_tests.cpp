/*
 * Types into expression fields through a test harness and checks the bound strings, the completion
 * candidates and where the focus goes, then the texts of the hint and result labels. Frames are
 * drawn after each input so that the fields can act on it before anything is read.
 */
#include "gui/chrome/expression_field.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "expr/eval.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

// A field and a second one after it, to see where Tab sends the focus.
struct Fields {
  pennox::Harness h{{600.0f, 200.0f}};
  std::string first, second;
  // Both names start with "w", so "wi" leaves only "width" as a candidate.
  std::vector<std::string> names{"width", "wall"};
  ExpressionFieldOutput out;
  Fields() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui column = root.child(root.max_rect(), pennox::Layout::column());
      // Only the first field's output is kept, so `out` speaks of that field even when the focus
      // is in the second.
      out = expression_field(column, 11, first, names, 90.0f);
      (void)expression_field(column, 12, second, names, 90.0f);
    });
  }
  void focus_first() {
    frames(1);
    const auto* field = h.widget("text-field", "expr");
    ASSERT_TRUE(field);
    h.click(field->rect.center());
    frames(2);
  }
};

TEST(ExpressionField, TabCompletesTheNameBeingTypedAndKeepsTheFocus) {
  Fields f;
  f.focus_first();
  f.h.type("2*wi");
  f.frames(2);
  EXPECT_EQ(f.first, "2*wi");
  EXPECT_EQ(f.out.candidates, (std::vector<std::string>{"width"}));
  f.h.key(GLFW_KEY_TAB);
  f.frames(2);
  // Only the name under the caret is replaced: "wi" becomes "width" and the "2*" before it stays.
  EXPECT_EQ(f.first, "2*width");
  // The caret at the end and the focus kept: typing goes on after the name.
  f.h.type("+1");
  f.frames(2);
  EXPECT_EQ(f.first, "2*width+1");
  EXPECT_TRUE(f.second.empty());
}

TEST(ExpressionField, WithoutCandidatesTabMovesTheFocus) {
  Fields f;
  f.focus_first();
  // The trailing space ends the word, so there is nothing to complete and Tab is free to move on.
  // The "4" typed next lands in the second field.
  f.h.type("3 ");
  f.frames(2);
  EXPECT_TRUE(f.out.candidates.empty());
  f.h.key(GLFW_KEY_TAB);
  f.frames(2);
  f.h.type("4");
  f.frames(2);
  EXPECT_EQ(f.first, "3 ");
  EXPECT_EQ(f.second, "4");
}

TEST(ExpressionField, HintAndResultTexts) {
  const std::vector<std::string> seven{"a1", "a2", "a3", "a4", "a5", "a6", "a7"};
  // At most five names are listed: a6 and a7 are dropped without a mark.
  EXPECT_EQ(completion_hint_text(seven), "Tab \u2192 a1 \u00b7 a2 \u00b7 a3 \u00b7 a4 \u00b7 a5");
  EXPECT_EQ(completion_hint_text(std::vector<std::string>{"sin", "sqrt"}), "Tab \u2192 sin \u00b7 sqrt");
  i18n::LanguageScope french(false);
  pennox::Harness h({400.0f, 100.0f});
  h.frame([&](Ui& root) {
    Ui row = root.child(root.max_rect(), pennox::Layout::row());
    expression_result_label(row, 1234.5);
    expression_result_label(row, -2.0);
  });
  // French text takes a decimal comma and three decimals, with no thousands separator; the
  // negative value below uses the true minus sign, not a hyphen.
  EXPECT_TRUE(h.widget("label", "= 1234,500"));
  EXPECT_TRUE(h.widget("label", "= \u22122,000"));

  // An error: a mark whose hover text says what went wrong.
  const auto error = [&](Ui& root) {
    Ui row = root.child(root.max_rect(), pennox::Layout::row());
    // The value map is empty, so "largeur" is unknown and the evaluation gives an error instead of
    // a number.
    expression_result_label(row, expr::evaluate_expression_text(expr::ValueMap{}, "largeur*2"));
  };
  h.frame(error);
  const pennox::WidgetInfo* mark = h.widget("label", "!");
  ASSERT_TRUE(mark);
  // The message must be absent until the pointer is over the mark.
  EXPECT_FALSE(h.widget("tooltip", "parametre inconnu \u00ab largeur \u00bb"));
  h.move(mark->rect.center());
  h.frames(3, error);
  EXPECT_TRUE(h.widget("tooltip", "parametre inconnu \u00ab largeur \u00bb"));
}

}  // namespace
}  // namespace vx::gui::chrome
