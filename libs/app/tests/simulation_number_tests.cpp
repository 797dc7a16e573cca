/*
 * Checks the text made for result numbers by running each table row under English and then French.
 * Fixed notation takes the language's decimal sign; scientific notation and the non-finite values
 * read the same in both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/simulation/result_number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(ResultNumber, FixedInsideTheRangeScientificOutside) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    const char* english;
    const char* french;
  };
  for (const Case& c : {
           // Zero stays fixed although it is below 0.001. The unrounded value picks the notation:
           // 0.00099999 is scientific even though it prints as 1.000e-3. Fixed negatives expect
           // U+2212, scientific ones an ASCII hyphen.
           Case{0.0, "0.0000", "0,0000"},
           Case{0.001, "0.0010", "0,0010"},
           Case{-12.34567, "\u221212.3457", "\u221212,3457"},
           Case{99.99994, "99.9999", "99,9999"},
           Case{100.0, "100.0", "100,0"},
           Case{99999.9, "99999.9", "99999,9"},
           Case{100000.0, "1.000e5", "1.000e5"},
           Case{210000.0, "2.100e5", "2.100e5"},
           Case{-123456.0, "-1.235e5", "-1.235e5"},
           Case{0.0002, "2.000e-4", "2.000e-4"},
           Case{0.00099999, "1.000e-3", "1.000e-3"},
           Case{1.0625e7, "1.062e7", "1.062e7"},  // an exact tie goes to the even digit
           Case{1.0635e-300, "1.064e-300", "1.064e-300"},
           Case{std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
           Case{inf, "inf", "inf"},
           Case{-inf, "-inf", "-inf"},
       }) {
    {
      // The inner block ends this scope before the French one starts, so the two never overlap.
      i18n::LanguageScope english(true);
      EXPECT_EQ(format_result_number(c.v), c.english) << c.v;
    }
    i18n::LanguageScope french(false);
    EXPECT_EQ(format_result_number(c.v), c.french) << c.v;
  }
}

}  // namespace
}  // namespace vx::app
