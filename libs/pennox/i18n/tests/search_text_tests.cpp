/*
 * Checks the normalisation by itself, then the query and label matching built on it. Non-ASCII
 * bytes that matter are written as escapes, so that malformed input and combining marks stay
 * visible.
 */
#include "pennox/i18n/search_text.hpp"

#include <gtest/gtest.h>

namespace vx::i18n {
namespace {

TEST(SearchText, CaseAndTheFrenchAccentsFoldOtherLettersStay) {
  struct Case {
    std::string_view text, normalized;
  };
  const Case cases[] = {
      {"Éléphant", "elephant"},
      {"ÇA", "ca"},
      {"Año", "año"},                         // ñ is no French accent
      {"\xC4\xB0", "i\xCC\x87"},              // capital I with dot: the full mapping, two code points
      {"Straße", "straße"},
      {"dépouille", "depouille"},
      {"DEPOUILLE", "depouille"},
      {"Dépouille à l'ÂME", "depouille a l'ame"},
      {"ÿ œ Ø å", "ÿ œ ø å"},
      {"Ùû Üü Ôö Îï Èêë", "uu uu oo ii eee"},
      {"\xFF" "A\xC3", "\xFF" "a\xC3"},       // bytes that are not UTF-8 stay
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_search_text(c.text), c.normalized) << c.text;
}

// Called directly, without lower-casing, the fold leaves a capital É as it is; ÿ stays too, being
// absent from the table.
TEST(SearchText, FoldAccentTakesLowerCaseLettersOnly) {
  std::string out = "x";
  for (char32_t c : {U'é', U'É', U'ÿ', U'ç', U'a'}) fold_accent(out, c);
  EXPECT_EQ(out, "xeÉÿca");
}

// A query of blanks alone trims to nothing, and "Pouil" shows that a match may begin inside the
// label. "dépouillée" fails because its folded form has one more "e" than the label.
TEST(SearchText, AQueryIsTrimmedAndFindsTheLabelWhateverItsCaseAndAccents) {
  EXPECT_EQ(search_query("  \tDÉPouille \n"), "depouille");
  EXPECT_TRUE(search_query("   ").empty());
  for (std::string_view typed : {"dépouille", "DEPOUILLE", "depouille", "Pouil"})
    EXPECT_TRUE(search_matches("Depouille", search_query(typed))) << typed;
  EXPECT_TRUE(search_matches("Congé", search_query("CONGE")));
  EXPECT_FALSE(search_matches("Depouille", search_query("dépouillée")));
}

}  // namespace
}  // namespace vx::i18n
