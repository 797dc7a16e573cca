/*
 * Pins down the text primitives of the plot model: number formatting with at most four decimals,
 * and conversion from UTF-8 to Windows-1252 bytes. A table fixes chosen numbers, then a
 * pseudo-random run compares the formatter with fmt, above all near rounding halves.
 */
#include "io/plot/plot_model.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vx::io {
namespace {

TEST(PlotNumber, FourDecimalsTrimmedAndNeverMinusZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},         {10, "10"},           {297, "297"},          {2.834645669291339, "2.8346"},
      {123.45678, "123.4568"}, {-3.14159, "-3.1416"}, {0.00004, "0"},    {-0.00004, "0"},
      {-0.0, "0"},          {1e-5, "0"},          {0.0, "0"},            {-12.5, "-12.5"},
      {1e20, "100000000000000000000"}, {0.00005, "0.0001"}, {100.10, "100.1"},
      // Round half to even on the exact binary value: 0.00015 is stored just below the half.
      {0.00015, "0.0001"},  {0.125, "0.125"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_plot_number(c.value), c.text) << c.value;
  EXPECT_EQ(format_plot_number(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(format_plot_number(-std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(format_plot_number(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(format_plot_number(-std::numeric_limits<double>::infinity()), "-inf");
  // The largest double has 309 digits before the point, and no decimals may remain.
  EXPECT_EQ(format_plot_number(std::numeric_limits<double>::max()).size(), 309u);
}

// The fast path for small numbers agrees with the correctly rounded print everywhere, halves included.
TEST(PlotNumber, AgreesWithTheExactPrint) {
  // Zeros go before the point, so "10.0000" becomes "10." and then "10"; the zero of the 10
  // survives because the first loop stops at the point.
  const auto exact = [](double v) {
    std::string s = fmt::format("{:.4f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? std::string("0") : s;
  };
  // A fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::uint64_t seed = 12345;
  const auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the upper 53 bits, which a double holds exactly; dividing by 2 to the 53rd then gives
    // a value from 0 up to but not including 1.
    return seed >> 11;
  };
  for (int i = 0; i < 200000; ++i) {
    const double scale = std::pow(10.0, static_cast<double>(next() % 12) - 6);
    double v = (static_cast<double>(next()) / 9007199254740992.0 - 0.5) * scale;
    // Multiples of 1/20000 are steps of 0.00005, so odd ones such as 0.00015 sit at a rounding
    // half.
    if (i % 3 == 0) v = std::round(v * 20000.0) / 20000.0;  // on or next to a half of the last digit
    // One double away from such a multiple, where a careless fast path would round the wrong way.
    if (i % 3 == 1) v = std::nextafter(std::round(v * 20000.0) / 20000.0, i % 2 ? 1.0 : -1.0);
    ASSERT_EQ(format_plot_number(v), exact(v)) << fmt::format("{:.17g}", v);
  }
}

TEST(Windows1252, OneBytePerCharacter) {
  EXPECT_EQ(to_windows_1252("\xC3\x98" "20\xC2\xB1"), "\xD8" "20\xB1");  // Ø20±
  EXPECT_EQ(to_windows_1252("\xE2\x82\xAC"), "\x80");                   // €
  EXPECT_EQ(to_windows_1252("a\tb"), "a?b");
  EXPECT_EQ(to_windows_1252("\xE2\x86\x92"), "?");                      // →
  EXPECT_EQ(to_windows_1252("\xE2\x80\x93\xE2\x80\x94\xE2\x80\x99\xE2\x80\xA6"), "\x96\x97\x92\x85");
  EXPECT_EQ(to_windows_1252("\xE2\x80\x9C" "x" "\xE2\x80\xA2"), "?x?");  // curly quote, bullet
  EXPECT_EQ(to_windows_1252("a\r\nb"), "a\r\nb");
  EXPECT_EQ(to_windows_1252("\x7F\xC2\x80\xC2\x9F"), "???");
  EXPECT_EQ(to_windows_1252("\xC2\xA0\xC3\xBF"), "\xA0\xFF");
  // Four bytes of input give one question mark, so replacement counts characters and not bytes.
  EXPECT_EQ(to_windows_1252("\xF0\x9F\x98\x80"), "?");  // one character outside the BMP
  EXPECT_EQ(to_windows_1252("a\xFF" "b"), "a?b");      // a malformed byte
}

}  // namespace
}  // namespace vx::io
