#pragma once
// The names a feature's message quotes between « and », for the panel and the viewport to highlight: the
// message writes them with quote_names and the panel reads them back with quoted_names.
#include <string>
#include <string_view>
#include <vector>

namespace vx::features {

// In text order, duplicates and empty names kept; an opening « without a closing » gives nothing.
std::vector<std::string> quoted_names(std::string_view text);

// Each name between « and », joined with ", ".
std::string quote_names(const std::vector<std::string>& names);

}  // namespace vx::features
