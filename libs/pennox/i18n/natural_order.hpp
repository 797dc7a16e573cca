#pragma once
// Unicode lower-casing of names and the natural name order of the file dialog's listings
// (pennox/file_dialog/order.hpp compare_names).
#include <compare>
#include <string>
#include <string_view>

namespace vx::i18n {

// Full Unicode lower-casing (root locale) of UTF-8 text.
std::string to_lower_utf8(std::string_view text);

// Case-insensitive order in which runs of ASCII digits compare as numbers: "file2" < "file10".
std::strong_ordering natural_name_cmp(std::string_view a, std::string_view b);

}  // namespace vx::i18n
