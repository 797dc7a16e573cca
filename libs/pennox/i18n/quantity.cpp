/*
 * Builds display texts for masses, coordinates and free-ranging values by choosing a unit, a
 * number of decimals or a notation, and leaves the digits, the minus sign and the decimal mark to
 * `format_number`. The scientific and trimmed forms go straight to std::to_chars instead, so the
 * interface language does not reach them. No state is kept between calls.
 */
#include "pennox/i18n/quantity.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "pennox/i18n/number.hpp"

namespace vx::i18n {

namespace {

std::string scientific(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 3);
  const std::string text(buf, ec == std::errc{} ? end : buf);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  // std::to_chars writes 12345678 as "1.235e+07"; reading the exponent back as an integer drops
  // the plus sign and the leading zero, which gives "1.235e7".
  const int exponent = std::atoi(text.c_str() + e + 1);
  return text.substr(0, e) + "e" + std::to_string(exponent);
}

}  // namespace

std::string format_mass(double kilograms) {
  // NaN fails this comparison and takes the kilogram branch.
  if (std::abs(kilograms) < 1.0) return format_number(kilograms * 1000.0, 2) + " g";
  return format_number(kilograms, 3) + " kg";
}

std::string format_vec3(double x, double y, double z, int decimals) {
  return format_number(x, decimals) + " ; " + format_number(y, decimals) + " ; " + format_number(z, decimals);
}

std::string format_measured_vec3(double x, double y, double z, int decimals) {
  // A measured coordinate is rounded to the shown decimals first: a centre of mass at -1e-17 is rounding
  // noise of the measurement, with no sign worth showing.
  const auto shown = [decimals](double v) {
    if (!std::isfinite(v) || !std::signbit(v)) return v;
    const std::string text = format_number_in(v, decimals, true);
    // At 2 decimals -0.004 shows no digit from 1 to 9 and becomes plain zero; -0.006 shows a 1 and
    // is passed on unrounded, so that it is rounded once, for display.
    return text.find_first_of("123456789") == std::string::npos ? 0.0 : v;
  };
  return format_vec3(shown(x), shown(y), shown(z), decimals);
}

std::string format_auto(double value) {
  const double a = std::abs(value);
  // Zero needs its own test because it lies below 0.001; NaN and the infinities fail all the tests
  // and go to the scientific form.
  if (value == 0.0 || (a >= 0.001 && a < 100000.0)) return format_number(value, a >= 100.0 ? 1 : 4);
  return scientific(value);
}

std::string format_point_auto(double x, double y, double z) {
  return "(" + format_auto(x) + ", " + format_auto(y) + ", " + format_auto(z) + ")";
}

std::string format_trimmed(double value) {
  // The largest double has 309 integer digits, so this holds it with a sign, the point and six
  // decimals.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  std::string text(buf, ec == std::errc{} ? end : buf);
  // Only a fraction loses its zeros: the point stops the removal.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "-") return "0";
  return text;
}

}  // namespace vx::i18n
