#pragma once
// Unicode lower-casing of names, for the comparisons and sorts that ignore letter case. The natural name
// order of the file dialog's listings is pennox/file_dialog/order.hpp compare_names.
#include <string>
#include <string_view>

namespace vx::i18n {

// Full Unicode lower-casing (root locale) of UTF-8 text.
std::string to_lower_utf8(std::string_view text);

}  // namespace vx::i18n
