#include "io/plot/plot_model.hpp"

#include <cmath>
#include <limits>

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
  EXPECT_EQ(format_plot_number(std::numeric_limits<double>::max()).size(), 309u);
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
  EXPECT_EQ(to_windows_1252("\xF0\x9F\x98\x80"), "?");  // one character outside the BMP
  EXPECT_EQ(to_windows_1252("a\xFF" "b"), "a?b");      // a malformed byte
}

}  // namespace
}  // namespace vx::io
