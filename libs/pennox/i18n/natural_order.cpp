/*
 * Lower-cases through ICU's UTF-16 string and back; the root locale keeps the result independent
 * of the user's language.
 */
#include "pennox/i18n/natural_order.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vx::i18n {

std::string to_lower_utf8(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace vx::i18n
