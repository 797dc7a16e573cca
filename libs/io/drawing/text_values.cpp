/*
 * Cuts and converts pieces of text. The trimmed and shortened results are views into the caller's
 * text and live only as long as it does. The number parsers accept a text only when it is consumed
 * to its last byte and do no trimming themselves, so padded values have to be trimmed first.
 * Digits are converted by std::from_chars, which does not depend on the locale.
 */
#include "io/drawing/text_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "expr/chars.hpp"

namespace vx::io::detail {

namespace {

bool ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The start of the character that ends just before `end`.
std::size_t char_start_before(std::string_view text, std::size_t end) {
  // Steps back over continuation bytes (10xxxxxx), at most three of them, so malformed text cannot
  // send it far.
  std::size_t at = end - 1;
  while (at > 0 && end - at < 4 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// Compares without regard to ASCII case; b has to be given in lower case, since only a is folded.
bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    const auto c = static_cast<unsigned char>(text[begin]);
    if (c < 0x80) {
      if (!ascii_space(c)) break;
      ++begin;
      continue;
    }
    std::size_t next = begin;
    const char32_t u = expr::detail::next_char(text.substr(0, end), next);
    if (!expr::detail::is_white_space(u)) break;
    begin = next;
  }
  while (end > begin) {
    const auto c = static_cast<unsigned char>(text[end - 1]);
    if (c < 0x80) {
      if (!ascii_space(c)) break;
      --end;
      continue;
    }
    std::size_t start = std::max(char_start_before(text, end), begin);
    std::size_t probe = start;
    const char32_t u = expr::detail::next_char(text.substr(0, end), probe);
    // The decoded character must finish exactly at end; otherwise these bytes are not one whole
    // character and trimming stops.
    if (probe != end || !expr::detail::is_white_space(u)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::int32_t> parse_i32(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_f64(std::string_view text) {
  bool negative = false;
  // The sign is taken off here because from_chars refuses a leading plus. It is put back at the
  // end: "-.5" is read as 0.5 and returned as -0.5.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  if (ieq(text, "inf") || ieq(text, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (ieq(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  const char c = text[0];
  if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;  // no second sign, no "inf" forms here
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text refuses the number: "1.5mm" stops at the first m.
  if (end != text.data() + text.size()) return std::nullopt;
  // Out of range: the nearest value, as a standard parser rounds (zero or infinity).
  if (ec == std::errc::result_out_of_range) {
    bool big = false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == 'e' || text[i] == 'E') big = text.substr(i + 1).find('-') == std::string_view::npos;
    value = big ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{}) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  // Past this test text[bytes] exists. With "aé" (three bytes) and a limit of 2, byte 2 is a
  // continuation byte, so the cut moves back to 1 and gives "a".
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

}  // namespace vx::io::detail
