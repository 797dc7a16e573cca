/*
 * Builds the export entries of the components that show a part, taking name and colour from that
 * part.
 */
#include "app/document/record_builders.hpp"

#include <algorithm>
#include <variant>

namespace vx::app {

std::vector<ExportComponentEntry> export_component_entries(std::span<const doc::Component> components,
                                                           std::span<const doc::Part> parts) {
  std::vector<ExportComponentEntry> entries;
  for (const doc::Component& c : components) {
    const auto* source = std::get_if<doc::component_source::Part>(&c.source);
    if (source == nullptr || source->value >= parts.size()) continue;
    const doc::Part& part = parts[source->value];
    // The entry points into the caller's component list, which must outlive the entries and not be
    // reallocated meanwhile.
    ExportComponentEntry e{.name = part.name, .color = {0.72, 0.75, 0.80}, .component = &c};
    if (part.color) e.color = {(*part.color)[0], (*part.color)[1], (*part.color)[2]};
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace vx::app
