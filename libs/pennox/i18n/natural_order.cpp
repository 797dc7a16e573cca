#include "pennox/i18n/natural_order.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace vx::i18n {
namespace {

std::u32string lower_code_points(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  std::u32string out;
  out.reserve(static_cast<std::size_t>(s.length()));
  for (std::int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    out.push_back(static_cast<char32_t>(s.char32At(i)));
  }
  return out;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

std::string to_lower_utf8(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::strong_ordering natural_name_cmp(std::string_view a_text, std::string_view b_text) {
  const std::u32string a = lower_code_points(a_text);
  const std::u32string b = lower_code_points(b_text);
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_ascii_digit(a[i]) && is_ascii_digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && is_ascii_digit(a[ie])) ++ie;
      while (je < b.size() && is_ascii_digit(b[je])) ++je;
      std::size_t is = i, js = j;
      while (is < ie && a[is] == U'0') ++is;
      while (js < je && b[js] == U'0') ++js;
      if (auto c = (ie - is) <=> (je - js); c != 0) return c;
      for (; is < ie; ++is, ++js) {
        if (auto c = a[is] <=> b[js]; c != 0) return c;
      }
      i = ie;
      j = je;
      continue;
    }
    if (auto c = a[i] <=> b[j]; c != 0) return c;
    ++i;
    ++j;
  }
  return (a.size() - i) == 0 && (b.size() - j) == 0 ? std::strong_ordering::equal
         : i == a.size()                             ? std::strong_ordering::less
                                                     : std::strong_ordering::greater;
}

}  // namespace vx::i18n
