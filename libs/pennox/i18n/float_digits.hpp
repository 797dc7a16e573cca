#pragma once
// Shortest round-trip digits of a float and their layout, shared by the plain-number, JSON and text-form
// printers.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vx::i18n {

namespace detail {

// The shortest digits of v and the decimal exponent of the first one (v = d.ddd x 10^exp).
struct Digits {
  char digits[32];
  int count = 0;
  int exp = 0;
  bool negative = false;
};

template <class F>
inline Digits shortest_digits(F v) {
  Digits d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') d.digits[d.count++] = *p;
  if (p < r.ptr) {
    ++p;
    if (p < r.ptr && *p == '+') ++p;
    std::from_chars(p, r.ptr, d.exp);
  }
  return d;
}

inline void layout(std::string& out, const Digits& d, bool scientific, bool whole_point) {
  if (d.negative) out += '-';
  if (scientific) {
    out += d.digits[0];
    if (d.count > 1) {
      out += '.';
      out.append(d.digits + 1, d.count - 1);
    }
    out += 'e';
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, d.exp);
    out.append(buf, r.ptr);
    return;
  }
  if (d.exp < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exp - 1), '0');
    out.append(d.digits, d.count);
    return;
  }
  int int_digits = d.exp + 1;
  if (d.count <= int_digits) {
    out.append(d.digits, d.count);
    out.append(static_cast<std::size_t>(int_digits - d.count), '0');
    if (whole_point) out += ".0";
  } else {
    out.append(d.digits, int_digits);
    out += '.';
    out.append(d.digits + int_digits, d.count - int_digits);
  }
}

inline bool non_finite(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

}  // namespace detail

}  // namespace vx::i18n
