/*
 * Checks the messages for expression errors in French and English. One table drives each error
 * through the current language setting and through the call that returns both texts at once; a
 * second test switches the setting between two calls.
 */
#include <gtest/gtest.h>

#include "expr/error.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::expr {
namespace {

// Arity carries its expected count as text, so an open-ended "1+" goes into the same sentence as a
// plain "2".
TEST(ExprErrorText, EveryVariantInBothLanguages) {
  const struct {
    ExprError error;
    const char* french;
    const char* english;
  } cases[] = {
      {ExprError::empty(), "expression vide", "empty expression"},
      {ExprError::unexpected_char("="), "caractere inattendu \u00ab = \u00bb",
       "unexpected character \"=\""},
      {ExprError::missing_paren(), "parenthese manquante", "missing parenthesis"},
      {ExprError::unknown_parameter("largeur"), "parametre inconnu \u00ab largeur \u00bb",
       "unknown parameter \"largeur\""},
      {ExprError::unknown_function("foo"), "fonction inconnue \u00ab foo \u00bb",
       "unknown function \"foo\""},
      {ExprError::arity("pow", "2"), "pow attend 2 argument(s)", "pow expects 2 argument(s)"},
      {ExprError::arity("max", "1+"), "max attend 1+ argument(s)", "max expects 1+ argument(s)"},
      {ExprError::non_finite(), "resultat non fini", "non-finite result"},
      {ExprError::circular_dependency("a -> b -> a"), "dependance circulaire : a -> b -> a",
       "circular dependency: a -> b -> a"},
      {ExprError::invalid_name("2x"), "nom invalide \u00ab 2x \u00bb", "invalid name \"2x\""},
      {ExprError::duplicate_name("a"), "nom en double \u00ab a \u00bb", "duplicate name \"a\""},
      {ExprError::too_deep(), "expression trop imbriquee", "expression nested too deeply"},
      // Carried texts are inserted as they are, braces included.
      {ExprError::unknown_parameter("{}"), "parametre inconnu \u00ab {} \u00bb",
       "unknown parameter \"{}\""},
  };
  for (const auto& c : cases) {
    {
      // False selects French and true English; the inner braces end this scope before the next
      // begins, so the two never overlap.
      i18n::LanguageScope fr(false);
      EXPECT_EQ(expression_error_text(c.error), c.french);
    }
    {
      i18n::LanguageScope en(true);
      EXPECT_EQ(expression_error_text(c.error), c.english);
    }
    // Made after both scopes have ended; the pair holds French first.
    EXPECT_EQ(expression_error_texts(c.error), (i18n::TextPair{c.french, c.english}));
  }
}

TEST(ExprErrorText, FollowsTheModelFlagAtEachCall) {
  const ExprError error = ExprError::missing_paren();
  i18n::LanguageScope fr(false);
  // The flag is written directly while the scope stays open, so a text cached for this error at
  // the first call would fail the second check.
  i18n::MODEL_ENGLISH = 1;
  EXPECT_EQ(expression_error_text(error), "missing parenthesis");
  i18n::MODEL_ENGLISH = 0;
  EXPECT_EQ(expression_error_text(error), "parenthese manquante");
}

}  // namespace
}  // namespace vx::expr
