#pragma once
// A 64-bit stamp of what outside clients watch: it changes when the document is edited, documents are
// opened or closed, the active part, assembly or drawing changes, the workspace changes or the document
// gets another path; equal inputs give equal stamps.
#include <cstdint>

#include "app/state/app_state.hpp"

namespace vx::app {

std::uint64_t state_stamp(const AppState& app);

}  // namespace vx::app
