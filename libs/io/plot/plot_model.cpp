#include "io/plot/plot_model.hpp"

#include <charconv>
#include <cmath>

#include "expr/chars.hpp"

namespace vx::io {

void append_plot_number(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // Most drawing numbers are small: scaled to an integer of ten-thousandths, their rounding is exact
  // unless the product lies within its own error of a half, which the exact path below settles.
  const double r = value * 10000.0;
  if (std::abs(r) < 1e9) {
    const double f = r - std::floor(r);
    if (std::abs(f - 0.5) > 1e-6) {
      const long long n = static_cast<long long>(std::floor(r + 0.5));
      if (n == 0) {
        out += '0';
        return;
      }
      unsigned long long m = n < 0 ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
      char digits[24];
      char* p = digits + sizeof digits;
      unsigned frac = static_cast<unsigned>(m % 10000);
      unsigned long long whole = m / 10000;
      int frac_digits = 4;
      while (frac_digits > 0 && frac % 10 == 0) {
        frac /= 10;
        --frac_digits;
      }
      for (int i = 0; i < frac_digits; ++i) {
        *--p = static_cast<char>('0' + frac % 10);
        frac /= 10;
      }
      if (frac_digits > 0) *--p = '.';
      do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
      } while (whole);
      if (n < 0) *--p = '-';
      out.append(p, digits + sizeof digits);
      return;
    }
  }
  // Fixed notation of a double never needs more than 309 digits before the point.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
  if (ec != std::errc{}) {  // cannot happen with this buffer; keep the text well-formed anyway
    out += "0";
    return;
  }
  char* p = end;
  while (p > buf && p[-1] == '0') --p;
  while (p > buf && p[-1] == '.') --p;
  if (p - buf == 2 && buf[0] == '-' && buf[1] == '0') {
    out += '0';
    return;
  }
  out.append(buf, p);
}

std::string format_plot_number(double value) {
  std::string out;
  append_plot_number(out, value);
  return out;
}

namespace {

char windows_1252_byte(char32_t c) {
  if (c == 0x0A || c == 0x0D) return static_cast<char>(c);
  if (c >= 0x20 && c <= 0x7E) return static_cast<char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(static_cast<unsigned char>(c));
  switch (c) {
    case 0x2013: return static_cast<char>(150);
    case 0x2014: return static_cast<char>(151);
    case 0x2019: return static_cast<char>(146);
    case 0x2026: return static_cast<char>(133);
    case 0x20AC: return static_cast<char>(128);
    default: return '?';
  }
}

}  // namespace

std::string to_windows_1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {  // the common case, without the decoder
      out += windows_1252_byte(c);
      ++i;
      continue;
    }
    out += windows_1252_byte(expr::detail::next_char(text, i));
  }
  return out;
}

}  // namespace vx::io
