#pragma once
// The display mode's names: its variant name is what session files store and what tools report.
#include <optional>
#include <string_view>

#include "record/describe.hpp"
#include "render/viewport.hpp"

namespace vx::app {

// "Shaded", "ShadedEdges", "Wireframe", "HiddenLine" or "Realistic".
std::string_view display_mode_name(render::DisplayMode mode);
// The mode of one of those names; none for another text.
std::optional<render::DisplayMode> parse_display_mode(std::string_view name);

}  // namespace vx::app

VX_UNIT_ENUM(vx::render::DisplayMode, Shaded, ShadedEdges, Wireframe, HiddenLine, Realistic)
