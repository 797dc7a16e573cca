#include "quorlax/solver/vtu_block.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "doc-model/records/brep_form.hpp"

namespace vx::quorlax {

std::string encode_vtu_block(std::vector<std::uint8_t> data) {
  std::string block;
  block.reserve(data.size() + 8);
  std::uint64_t n = data.size();
  for (int i = 0; i < 8; ++i) block.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  block.append(reinterpret_cast<const char*>(data.data()), data.size());
  std::vector<std::uint8_t>().swap(data);
  return doc::encode_base64(block);
}

void sanitize_array_name(std::string_view name, std::string& output) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    bool keep = false;
    if (c >= 0) {
      const std::int8_t type = u_charType(c);
      keep = c == '-' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER ||
             type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    }
    if (keep)
      output.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    else
      output.push_back('_');
  }
}

}  // namespace vx::quorlax
