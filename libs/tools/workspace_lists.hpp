#pragma once
// Small list builders of the workspaces: the ribbon's saved button order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::tools {

// The buttons named in `saved` trade places among themselves in that order (a name listed twice counts
// at its first place); the others keep theirs.
std::vector<std::string> reorder_by_saved_order(std::span<const std::string> buttons,
                                                std::span<const std::string> saved);

}  // namespace vx::tools
