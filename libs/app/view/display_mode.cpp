/*
 * Converts display modes to and from text through one described entry list, so both directions
 * agree.
 */
#include "app/view/display_mode.hpp"

namespace vx::app {

std::string_view display_mode_name(render::DisplayMode mode) {
  const auto& entries = record::UnitEnumOf<render::DisplayMode>::desc.entries;
  const auto i = static_cast<std::size_t>(mode);
  // A value beyond the list, such as 9, falls back to the first name, Shaded.
  return i < entries.size() ? entries[i].name : entries[0].name;
}

std::optional<render::DisplayMode> parse_display_mode(std::string_view name) {
  for (const auto& entry : record::UnitEnumOf<render::DisplayMode>::desc.entries) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

}  // namespace vx::app
