/*
 * Checks number formatting in both languages, and that language flags are read when a text is used
 * rather than when it is built. The flags belong to the whole process, so each test changes them
 * under a LanguageScope, whose destructor puts the earlier values back even after direct writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::i18n {
namespace {

struct NumberCase {
  double value;
  int decimals;
  const char* english;
  const char* french;
};

// Each value is formatted under both languages in turn. The inner blocks end one scope before the
// next begins, so that the flags are restored between the two.
TEST(FormatNumber, BothLanguages) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {1234.5, 2, "1234.50", "1234,50"},
      {-0.004, 2, "\u22120.00", "\u22120,00"},  // the sign of a value rounded to zero stays
      {-0.0, 1, "\u22120.0", "\u22120,0"},
      {-0.006, 2, "\u22120.01", "\u22120,01"},
      {2.5, 0, "2", "2"},                         // ties to even
      {3.5, 0, "4", "4"},
      {0.125, 2, "0.12", "0,12"},
      {-3.0, 1, "\u22123.0", "\u22123,0"},
      {1e21, 0, "1000000000000000000000", "1000000000000000000000"},  // never an exponent
      {0.1, 20, "0.10000000000000000555", "0,10000000000000000555"},   // the exact binary value
      {std::nan(""), 2, "NaN", "NaN"},
      {inf, 2, "inf", "inf"},
      {-inf, 0, "\u2212inf", "\u2212inf"},
  };
  for (const auto& c : cases) {
    {
      LanguageScope en(true);
      EXPECT_EQ(format_number(c.value, c.decimals), c.english) << c.value;
    }
    {
      LanguageScope fr(false);
      EXPECT_EQ(format_number(c.value, c.decimals), c.french) << c.value;
    }
  }
}

// A text already made keeps its decimal comma after the switch; only the later call sees the new
// flag.
TEST(FormatNumber, FollowsTheFlagAtEachCall) {
  LanguageScope fr(false);
  const std::string before = format_number(1.5, 1);
  set_english(true);
  EXPECT_EQ(format_number(1.5, 1), "1.5");
  EXPECT_EQ(before, "1,5");
}

// Writing UI_ENGLISH alone moves `ui` to English while `model` stays French, which shows that
// neither reads the other's flag.
TEST(TextPair, PicksTheHalfAtUse) {
  const TextPair pair{"Esquisse", "Sketch"};
  LanguageScope fr(false);
  EXPECT_EQ(pair.ui(), "Esquisse");
  EXPECT_EQ(model("Piece", "Part"), "Piece");
  UI_ENGLISH = 1;
  EXPECT_EQ(pair.ui(), "Sketch");
  EXPECT_EQ(pair.model(), "Esquisse");  // the flags are separate; only set_english writes both
  UI_ENGLISH = 2;                       // anything but 1 is French
  EXPECT_EQ(ui("Oui", "Yes"), "Oui");
}

}  // namespace
}  // namespace vx::i18n
