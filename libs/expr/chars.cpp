/*
 * Decodes UTF-8 one code point at a time and classifies it, settling most ASCII with range tests
 * and asking ICU about the rest. Forward scans go through next_char, which advances the caller's
 * offset; backward scans share trailing_run_start, which takes the class as a function pointer. No
 * state is kept between calls.
 */
#include "expr/chars.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace vx::expr::detail {
namespace {

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool alphabetic(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

}  // namespace

// ICU's decoding macros take 32-bit offsets; a window of at most four bytes (the longest sequence)
// keeps texts of any size within them.
char32_t next_char(std::string_view text, std::size_t& i) {
  // `i` must be below text.size(): the macro reads its first byte without checking the length, and
  // a larger `i` would wrap the subtraction below.
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data()) + i;
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - i, 4));
  std::int32_t at = 0;
  UChar32 c = 0;
  U8_NEXT_OR_FFFD(s, at, length, c);
  // At least one byte is consumed even for a malformed sequence, so a loop over a text moves
  // forward and ends.
  i += static_cast<std::size_t>(at);
  return static_cast<char32_t>(c);
}

bool is_white_space(char32_t c) {
  // Visible ASCII is never white space; everything else is asked of the character database.
  if (c > 0x20 && c < 0x7F) return false;
  return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool is_visible_char(char32_t c) {
  if (c > 0x20 && c < 0x7F) return true;
  const auto code = static_cast<UChar32>(c);
  if (c == 0x2800 || u_isUWhiteSpace(code) || u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return false;
  // One bit per general category, so a single AND tests all seven. Spacing combining marks (Mc)
  // are not among them and count as visible.
  constexpr std::uint32_t unseen = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_MN_MASK | U_GC_ME_MASK | U_GC_ZL_MASK |
                                   U_GC_ZP_MASK | U_GC_ZS_MASK;
  return (U_GET_GC_MASK(code) & unseen) == 0;
}

bool has_visible_char(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (is_visible_char(next_char(text, i))) return true;
  return false;
}

bool is_name_start(char32_t c) {
  if (c < 0x80) return ascii_letter(c) || c == '_';
  return c >= 0xAA && alphabetic(c);
}

bool is_name_char(char32_t c) {
  if (c < 0x80) return ascii_letter(c) || ascii_digit(c) || c == '_';
  // Number is wider than the decimal digits: a superscript two is accepted, so "x²" is one name.
  return alphabetic(c) || (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool is_numeric_char(char32_t c) {
  if (c < 0x80) return ascii_digit(c);
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

namespace {

// Where the run of characters of one class at the end of `text` begins.
std::size_t trailing_run_start(std::string_view text, bool (*in_class)(char32_t)) {
  std::size_t at = text.size();
  while (at > 0) {
    const std::size_t window = std::min<std::size_t>(at, 4);
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data()) + (at - window);
    auto before = static_cast<std::int32_t>(window);
    UChar32 c = 0;
    U8_PREV_OR_FFFD(s, 0, before, c);
    if (!in_class(static_cast<char32_t>(c))) break;
    // `before` is now the character's offset in the window. For "2*é" (4 bytes) it goes from 4 to
    // 2, so `at` becomes 2; the next step reads "*" and stops there.
    at -= window - static_cast<std::size_t>(before);
  }
  return at;
}

}  // namespace

std::size_t trailing_name_start(std::string_view text) { return trailing_run_start(text, is_name_char); }
std::size_t trailing_numeric_start(std::string_view text) { return trailing_run_start(text, is_numeric_char); }

}  // namespace vx::expr::detail
