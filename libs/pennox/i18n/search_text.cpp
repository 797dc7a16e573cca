/*
 * Turns labels and typed queries into one comparable form, so that a search is a plain substring
 * test. Text is decoded one code point at a time, lower-cased, stripped of the French accents and
 * encoded again as UTF-8. Lower-casing has to come first, as the accent table lists small letters
 * only.
 */
#include "pennox/i18n/search_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/ustring.h>

#include <array>

#include "pennox/i18n/utf8.hpp"

namespace vx::i18n {
namespace {

char32_t folded(char32_t c) {
  switch (c) {
    case U'à': case U'â': case U'ä': return U'a';
    case U'ç': return U'c';
    case U'è': case U'é': case U'ê': case U'ë': return U'e';
    case U'î': case U'ï': return U'i';
    case U'ô': case U'ö': return U'o';
    case U'ù': case U'û': case U'ü': return U'u';
    default: return c;
  }
}

// Decodes the code point at `at` and moves past it; false, with `at` unchanged, on a malformed sequence.
bool next_code_point(std::string_view text, std::size_t& at, char32_t& out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  // The high bits of the lead byte give the length; 0 marks a continuation byte or an impossible
  // lead. 0xC3 is 110 in its top three bits, hence 2 bytes.
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || at + len > text.size()) return false;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past Unicode's end: C0 80 decodes to 0, below
  // the 0x80 that two bytes must reach.
  if (c < smallest[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  at += len;
  out = c;
  return true;
}

void append_lower(std::string& out, char32_t c) {
  // There are no capitals between U+0080 and U+00BF, so below U+00C0 the ASCII shift is enough and
  // ICU is not called.
  if (c < 0xC0) {
    fold_accent(out, c >= U'A' && c <= U'Z' ? c + 32 : c);
    return;
  }
  std::array<UChar, 2> src{};
  std::int32_t n = 0;
  UBool error = false;
  U16_APPEND(src.data(), n, 2, static_cast<UChar32>(c), error);
  std::array<UChar, 8> dst{};
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t m = u_strToLower(dst.data(), static_cast<std::int32_t>(dst.size()), src.data(), n, "", &status);
  if (U_FAILURE(status) || error) {
    fold_accent(out, c);
    return;
  }
  // One capital can become several code points (U+0130 gives "i" and U+0307), so each is read back
  // and folded by itself.
  for (std::int32_t i = 0; i < m;) {
    UChar32 l = 0;
    U16_NEXT(dst.data(), i, m, l);
    fold_accent(out, static_cast<char32_t>(l));
  }
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

void fold_accent(std::string& out, char32_t c) { append_utf8(out, folded(c)); }

std::string normalize_search_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    if (next_code_point(text, at, c)) {
      append_lower(out, c);
    } else {
      // Only one byte is skipped, so decoding resumes at the very next one: in FF 41 the FF is
      // copied and the "A" is still lower-cased.
      out += text[at];
      ++at;
    }
  }
  return out;
}

std::string search_query(std::string_view typed) {
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  return normalize_search_text(typed);
}

// The label is normalised at each call, the query is taken as it is. An empty query is found in
// every label.
bool search_matches(std::string_view label, std::string_view query) {
  return normalize_search_text(label).find(query) != std::string::npos;
}

}  // namespace vx::i18n
