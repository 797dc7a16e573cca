/*
 * Turns strings, numbers and names into text that can be pasted into generated Python and VBA
 * source. Both number writers rely on shortest_text, which returns the digits and tells whether it
 * used an exponent, and each then settles exponents and non-finite values by the rules of its
 * language. The Python literal is built byte by byte, while the VBA text and the folder name are
 * read one character at a time.
 */
#include "io/cad_export/script_text.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "expr/chars.hpp"

namespace vx::io {

namespace {

// The shortest round-trip text in the style both scripts read: fixed with ".0" on whole numbers in
// [1e-4, 1e16), otherwise a plain exponent without "+" or leading zeros. Empty for values not finite.
std::string shortest_text(double value, bool& exponent) {
  exponent = false;
  if (!std::isfinite(value)) return {};
  char buf[64];
  const double mag = std::abs(value);
  // Zero needs its own test because it lies below 1e-4 and would otherwise be written with an
  // exponent. The upper limit also keeps the fixed text short enough for the buffer.
  if (mag == 0.0 || (mag >= 1e-4 && mag < 1e16)) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, end);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
  }
  exponent = true;
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string s(buf, end);
  const std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  std::string_view exp(s.c_str() + e + 1);
  const bool negative = !exp.empty() && exp[0] == '-';
  // to_chars writes a sign and at least two exponent digits, so 1e-05 becomes 1e-5 and 1.5e+16
  // becomes 1.5e16. The loop after this line always leaves one digit.
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.remove_prefix(1);
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  return mantissa + "e" + (negative ? "-" : "") + std::string(exp);
}

}  // namespace

std::string python_point_name(std::optional<std::uint64_t> index) {
  return index ? python_string_literal("P" + std::to_string(*index)) : "None";
}

std::string python_string_literal(std::string_view text) {
  std::string out = "'";
  // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so they match no case and are
  // copied unchanged.
  for (char c : text) {
    switch (c) {
      case '\r': break;
      case '\n': out += "\\n"; break;
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      default:
        // A raw control character (NUL above all) would leave a script that does not compile.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
          out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else
          out += c;
    }
  }
  out += '\'';
  return out;
}

std::string python_number_text(double value) {
  bool exponent = false;
  std::string s = shortest_text(value, exponent);
  return s.empty() ? "0.0" : s;
}

std::string vba_number_text(double value) {
  bool exponent = false;
  std::string s = shortest_text(value, exponent);
  if (s.empty()) return "0";
  // Small values lose digits here: 1e-5 becomes 0.000010000000, and magnitudes under half of 1e-12
  // come out as zeros.
  if (exponent) return fmt::format("{:.12f}", value);
  return s;
}

std::string vba_ascii_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // next_char moves i past the character it reads, which is why the loop has no increment of its
    // own.
    const char32_t c = expr::detail::next_char(text, i);
    char b = '_';
    switch (c) {
      case U'"': b = '\''; break;
      case U'À': case U'Â': b = 'A'; break;
      case U'Ç': b = 'C'; break;
      case U'È': case U'É': case U'Ê': b = 'E'; break;
      case U'à': case U'â': case U'ä': b = 'a'; break;
      case U'ç': b = 'c'; break;
      case U'è': case U'é': case U'ê': case U'ë': b = 'e'; break;
      case U'î': case U'ï': b = 'i'; break;
      case U'ô': case U'ö': b = 'o'; break;
      case U'ù': case U'û': case U'ü': b = 'u'; break;
      default:
        if (c >= 0x20 && c <= 0x7E) b = static_cast<char>(c);
    }
    out += b;
  }
  return out;
}

std::string script_folder_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = i;
    const char32_t c = expr::detail::next_char(text, i);
    // U+FFFD is the Unicode replacement character, so it becomes an underscore too. Kept
    // characters are copied as their original bytes, from the saved start up to i, so accented
    // letters survive.
    if (c != U'_' && c != 0xFFFD && expr::detail::is_name_char(c))
      out.append(text.substr(from, i - from));
    else
      out += '_';
  }
  return out;
}

}  // namespace vx::io
