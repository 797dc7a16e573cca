#pragma once
// Membership in the lists of entity names that the feature dialogs keep (sections, rails, profiles).
#include <span>
#include <string>
#include <string_view>

namespace vx::app {

// Exact text comparison.
bool name_in_list(std::string_view name, std::span<const std::string> names);

}  // namespace vx::app
