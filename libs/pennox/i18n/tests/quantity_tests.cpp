#include "pennox/i18n/quantity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <limits>

#include "pennox/i18n/text.hpp"

namespace vx::i18n {
namespace {

struct Both {
  std::string english;
  std::string french;
};

void expect_both(const std::function<std::string()>& make, const Both& want) {
  {
    LanguageScope english(true);
    EXPECT_EQ(make(), want.english);
  }
  LanguageScope french(false);
  EXPECT_EQ(make(), want.french);
}

TEST(QuantityTexts, MassesInGramsBelowOneKilogram) {
  const struct {
    double kg;
    Both text;
  } cases[] = {
      {0.5, {"500.00 g", "500,00 g"}},
      {1.0, {"1.000 kg", "1,000 kg"}},
      {0.9999, {"999.90 g", "999,90 g"}},
      {-0.2, {"\u2212200.00 g", "\u2212200,00 g"}},
      {std::nan(""), {"NaN kg", "NaN kg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kg);
    expect_both([&] { return format_mass(c.kg); }, c.text);
  }
}

TEST(QuantityTexts, AutomaticFormByMagnitude) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    Both text;
  } cases[] = {
      {0.0, {"0.0000", "0,0000"}},
      {99.99, {"99.9900", "99,9900"}},
      {100.0, {"100.0", "100,0"}},
      {12.5, {"12.5000", "12,5000"}},
      {-0.001, {"\u22120.0010", "\u22120,0010"}},
      // The scientific form is the same in both languages, with plain signs.
      {0.0009, {"9.000e-4", "9.000e-4"}},
      {100000.0, {"1.000e5", "1.000e5"}},
      {12345678.0, {"1.235e7", "1.235e7"}},
      {0.00001234, {"1.234e-5", "1.234e-5"}},
      {-0.00004, {"-4.000e-5", "-4.000e-5"}},
      {inf, {"inf", "inf"}},
      {std::nan(""), {"NaN", "NaN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    expect_both([&] { return format_auto(c.value); }, c.text);
  }
}

TEST(QuantityTexts, PointsAndVectors) {
  expect_both([] { return format_vec3(1, -2, 3, 2); }, {"1.00 ; \u22122.00 ; 3.00", "1,00 ; \u22122,00 ; 3,00"});
  // A plain point keeps the sign of a coordinate that rounds to zero; a measured one (a centre of mass, a
  // box corner a rounding error below zero) reads 0.00, not "-0.00", and keeps real negatives.
  expect_both([] { return format_vec3(-1e-12, -0.004, 0, 2); },
              {"\u22120.00 ; \u22120.00 ; 0.00", "\u22120,00 ; \u22120,00 ; 0,00"});
  expect_both([] { return format_measured_vec3(-1e-17, -0.004, -0.0, 2); }, {"0.00 ; 0.00 ; 0.00", "0,00 ; 0,00 ; 0,00"});
  expect_both([] { return format_measured_vec3(-0.006, -2, 1e-17, 2); },
              {"\u22120.01 ; \u22122.00 ; 0.00", "\u22120,01 ; \u22122,00 ; 0,00"});
  expect_both([] { return format_point_auto(1.5, 2, 3); },
              {"(1.5000, 2.0000, 3.0000)", "(1,5000, 2,0000, 3,0000)"});
}

TEST(QuantityTexts, TrimmedStartOfAnExpression) {
  LanguageScope french(false);  // never a decimal comma: the expression language reads it back
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.5, "2.5"}, {10, "10"}, {100, "100"}, {0.0000004, "0"}, {-0.0000004, "-0"},
      {1.0 / 3.0, "0.333333"}, {-12.25, "-12.25"}, {0.0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_trimmed(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace vx::i18n
