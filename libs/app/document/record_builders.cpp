#include "app/document/record_builders.hpp"

#include <algorithm>
#include <variant>

#include "pennox/i18n/text.hpp"

namespace vx::app {

std::vector<ExportComponentEntry> export_component_entries(std::span<const doc::Component> components,
                                                           std::span<const doc::Part> parts) {
  std::vector<ExportComponentEntry> entries;
  for (const doc::Component& c : components) {
    const auto* source = std::get_if<doc::component_source::Part>(&c.source);
    if (source == nullptr || source->value >= parts.size()) continue;
    const doc::Part& part = parts[source->value];
    ExportComponentEntry e{.name = part.name, .color = {0.72, 0.75, 0.80}, .component = &c};
    if (part.color) e.color = {(*part.color)[0], (*part.color)[1], (*part.color)[2]};
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<ViewProjectionResult> view_projection_records(std::span<const io::ViewProjectionSetup> views,
                                                          std::span<const std::optional<ViewCurves>> outcomes) {
  std::vector<ViewProjectionResult> out;
  const std::size_t n = std::min(views.size(), outcomes.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    ViewProjectionResult r{io::projection_setup_key(views[i]), std::string()};
    if (outcomes[i]) r.projection = *outcomes[i];
    else r.projection = std::string(i18n::ui("projection impossible", "projection failed"));
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace vx::app
