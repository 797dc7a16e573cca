/*
 * Applies a saved order to a list of buttons without moving those it does not name.
 */
#include "tools/workspace_lists.hpp"

#include <algorithm>


namespace vx::tools {

std::vector<std::string> reorder_by_saved_order(std::span<const std::string> buttons,
                                                std::span<const std::string> saved) {
  auto rank = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(saved.begin(), saved.end(), name) - saved.begin());
  };
  std::vector<std::string> named;
  for (const auto& b : buttons)
    if (rank(b) < saved.size()) named.push_back(b);
  std::stable_sort(named.begin(), named.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  std::vector<std::string> out;
  out.reserve(buttons.size());
  std::size_t next = 0;
  // Named slots take the sorted names in turn: buttons a, b, c, d with saved d, b give a, d, c, b.
  // Saved names without a button are ignored.
  for (const auto& b : buttons) out.push_back(rank(b) < saved.size() ? named[next++] : b);
  return out;
}

}  // namespace vx::tools
