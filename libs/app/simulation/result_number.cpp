#include "app/simulation/result_number.hpp"

#include <charconv>
#include <cmath>

#include "pennox/i18n/number.hpp"

namespace vx::app {

std::string format_result_number(double v) {
  const double a = std::fabs(v);
  if (v == 0.0 || (a >= 0.001 && a < 100000.0)) return i18n::format_number(v, a >= 100.0 ? 1 : 4);
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buffer[64];
  // to_chars rounds the exact binary value to nearest, ties to even.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 3);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string exponent = text.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
  const std::size_t digits = exponent.find_first_not_of('0');
  exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
  return text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

}  // namespace vx::app
