/*
 * Walks component paths through nested assemblies by id, and turns picked edges into external edge
 * records. The two walks treat a broken path differently: one gives the last component's name or
 * nothing, the other keeps the names found so far. An edge record takes its label from the first
 * walk and its edge reference from the topology of the feature the pick names.
 */
#include "app/document/in_place_edges.hpp"

#include <algorithm>

#include "pennox/i18n/text.hpp"

namespace vx::app {

std::string in_place_component_name(std::span<const doc::Assembly> assemblies, std::size_t assembly,
                                    std::span<const doc::ComponentId> path) {
  std::string name;
  // Each assembly is entered at most once: a cyclic document cannot make the walk go on forever.
  std::vector<bool> entered(assemblies.size(), false);
  std::size_t current = assembly;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (current >= assemblies.size() || entered[current]) return {};
    entered[current] = true;
    const auto& components = assemblies[current].components;
    const auto it =
        std::find_if(components.begin(), components.end(), [&](const doc::Component& c) { return c.id == path[i]; });
    if (it == components.end()) return {};
    name = it->name;
    // Only a step with another after it must lead into an assembly, so a path may end on a part or
    // on a sub-assembly.
    if (i + 1 < path.size()) {
      const auto* sub = std::get_if<doc::component_source::Assembly>(&it->source);
      if (sub == nullptr) return {};
      current = sub->value;
    }
  }
  return name;
}

std::string component_path_text(std::span<const doc::Assembly> assemblies, std::size_t top,
                                std::span<const doc::ComponentId> path) {
  return ComponentPathNamer(assemblies).text(top, path);
}

ComponentPathNamer::ComponentPathNamer(std::span<const doc::Assembly> assemblies)
    : assemblies_(assemblies), ids_(assemblies.size()) {}

std::string ComponentPathNamer::text(std::size_t top, std::span<const doc::ComponentId> path) {
  std::string out;
  std::size_t current = top;
  for (const doc::ComponentId& id : path) {
    // A cyclic document needs no guard here: the loop takes one step per id, so it ends with the
    // path.
    if (current >= assemblies_.size()) break;
    const auto& components = assemblies_[current].components;
    auto& ids = ids_[current];
    // The index is built once and holds positions in the component list, so the assemblies must
    // stay unchanged while the namer is in use.
    if (!ids) {
      ids.emplace();
      ids->reserve(components.size());
      for (std::size_t i = 0; i < components.size(); ++i) ids->emplace(components[i].id.value, i);  // the first kept
    }
    const auto it = ids->find(id.value);
    if (it == ids->end()) break;
    const doc::Component& c = components[it->second];
    if (!out.empty()) out += " / ";
    out += c.name;
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&c.source)) current = sub->value;
  }
  return out;
}

std::vector<std::optional<doc::ExternalEdge>> in_place_edge_refs(std::span<const PickedEdge> picks,
                                                                 const InPlaceContext& context) {
  std::vector<std::optional<doc::ExternalEdge>> refs;
  refs.reserve(picks.size());
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const PickedEdge& pick = picks[i];
    const features::BodyTopology* topology =
        pick.feature < context.topologies.size() ? context.topologies[pick.feature] : nullptr;
    std::optional<doc::EdgeRef> edge = topology ? features::edge_ref_of(*topology, pick.edge) : std::nullopt;
    // The empty entry keeps refs[i] in step with picks[i].
    if (!edge) {
      refs.emplace_back();
      continue;
    }
    doc::ExternalEdge e;
    e.assembly = std::string(context.text);
    e.host.assign(context.edited_path.begin(), context.edited_path.end());
    e.source = doc::MateRef{pick.path, doc::mate_element::Edge{std::move(*edge)}};
    e.label = in_place_component_name(context.assemblies, context.assembly, pick.path) + " · " +
              std::string(i18n::ui("arete", "edge"));
    // There may be fewer projections than picks: an edge past their end keeps the default points
    // and circle.
    if (i < context.projections.size()) {
      e.points = context.projections[i].points;
      e.circle = context.projections[i].circle;
    }
    refs.push_back(std::move(e));
  }
  return refs;
}

}  // namespace vx::app
