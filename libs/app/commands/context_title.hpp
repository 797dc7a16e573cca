#pragma once
// The title of what the user is working on: "{name} - {label}", the category of the operation log's
// entries and of job texts.
#include <string>

#include "app/state/app_state.hpp"

namespace vx::app {

// "Part1 - Solide", "Asm - Assemblage", "Sketch1 - Esquisse", ... in the interface language.
std::string context_title(const AppState& app);

}  // namespace vx::app
