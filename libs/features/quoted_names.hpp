#pragma once
// The names a feature's message quotes between « and », for the panel and the viewport to highlight.
#include <string>
#include <string_view>
#include <vector>

namespace vx::features {

// In text order, duplicates and empty names kept; an opening « without a closing » gives nothing.
std::vector<std::string> quoted_names(std::string_view text);

}  // namespace vx::features
