#include "app/document/item_helpers.hpp"

#include <algorithm>

namespace vx::app {

bool name_in_list(std::string_view name, std::span<const std::string> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

doc::Assembly clone_assembly(const doc::Assembly& assembly) { return assembly; }

}  // namespace vx::app
