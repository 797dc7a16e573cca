/*
 * Prints doubles two ways: with fixed decimals for display, where minus and decimal mark are
 * swapped in afterwards, and as the shortest digits that read back to the same value, with ASCII
 * minus and point.
 */
#include "pennox/i18n/number.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "pennox/i18n/float_digits.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::i18n {

std::string format_number_in(double value, int decimals, bool english) {
  if (decimals < 0) decimals = 0;
  std::string fixed;
  if (std::isnan(value)) {
    fixed = "NaN";
  } else if (std::isinf(value)) {
    fixed = value < 0 ? "-inf" : "inf";
  } else {
    // The largest double has 309 integer digits. On the stack for the usual few decimals: labels are
    // formatted by the hundred every frame.
    constexpr std::size_t room = 360;
    char held[room];
    std::vector<char> large;
    // 330 covers the sign, the point and 309 integer digits, so up to 30 decimals fit on the stack
    // and 31 need the vector.
    const std::size_t size = static_cast<std::size_t>(decimals) + 330;
    char* buf = held;
    if (size > room) {
      large.resize(size);
      buf = large.data();
    }
    auto [end, ec] = std::to_chars(buf, buf + size, value, std::chars_format::fixed, decimals);
    fixed.assign(buf, ec == std::errc{} ? end : buf);
  }
  std::string out;
  out.reserve(fixed.size() + 2);
  // Infinity passes through here too, so "-inf" also gets the U+2212 minus.
  for (char c : fixed) {
    if (c == '-') {
      out += "\u2212";
    } else if (c == '.' && !english) {
      out += ',';
    } else {
      out += c;
    }
  }
  return out;
}

std::string format_number(double value, int decimals) {
  return format_number_in(value, decimals, ui_english());
}

std::string plain_number(double v) {
  std::string out;
  if (detail::non_finite(out, v)) return out;
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // 1500 gives digits "15" and exponent 3, which layout pads with zeros to "1500".
  detail::layout(out, detail::shortest_digits(v), false, false);
  return out;
}

}  // namespace vx::i18n
