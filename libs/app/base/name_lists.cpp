/*
 * Linear search by whole-text equality; an empty list gives false.
 */
#include "app/base/name_lists.hpp"

#include <algorithm>

namespace vx::app {

bool name_in_list(std::string_view name, std::span<const std::string> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace vx::app
