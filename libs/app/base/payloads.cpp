/*
 * Compares placement tools through the variant's own equality, alternative first.
 */
#include "app/base/payloads.hpp"

namespace vx::app {

bool drawing_tool_eq(const PlacementMode& a, const PlacementMode& b) { return a == b; }

}  // namespace vx::app
